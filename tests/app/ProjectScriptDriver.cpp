// The project mode of the script test driver: a registry, an application and a project
// document as the program builds them, and the model driver's transcript and file runs.
#include "ProjectScriptDriver.h"

#include <algorithm>
#include <deque>
#include <iomanip>
#include <sstream>

#include "app/DocumentSeams.h"
#include "app/TmlBuiltins.h"
#include "app/zARNWin32Doc.h"
#include "diagram/DrawableTypeFactories.h"
#include "forms/FormDefinitions.h"
#include "forms/FormDocument.h"
#include "forms/Report.h"
#include "forms/StandardDialogs.h"
#include "model/Instance.h"
#include "model/InstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/TdlBuiltins.h"
#include "script/ScriptInterpreter.h"
#include "services/DbInstance.h"
#include "support/RecordingDC.h"

namespace zarn::testing {
namespace {

// Matches only `option=value`, because the equals sign is part of the prefix: "--root=Plan" gives
// "Plan", "--root=" gives an empty value, and a bare "--root" does not match. On a mismatch value
// keeps what it held, which lets the caller pass its option fields directly and chain the calls
// with ||.
bool TakeValue(const std::string& argument, const char* option, std::string& value) {
  const std::string prefix = std::string(option) + "=";
  if (argument.rfind(prefix, 0) != 0) return false;
  value = argument.substr(prefix.size());
  return true;
}

// Lends the document the registry that the run owns. The registry is held by reference, so it has
// to be declared before this object and outlive it.
class DriverApplication final : public IProjectApplication {
 public:
  explicit DriverApplication(CMetaModelRegistry& registry) : registry_(registry) {}
  CMetaModelRegistry& GetMetaModelRegistry() override { return registry_; }
  std::string GetDefaultFolder() const override { return {}; }
  void ClearDefaultFolder() override {}

 private:
  CMetaModelRegistry& registry_;
};

// Notes every hint the document broadcasts to its views.
class HintLog final : public IDocumentView {
 public:
  explicit HintLog(ScriptTranscript& transcript) : transcript_(transcript) {}
  void OnUpdate(IDocumentView*, long hint, CObject* object) override {
    std::string line = "[hint] " + std::to_string(hint);
    // The cast below rests on this check. A hint with no object, or with one that is not a valid
    // instance, is noted by its number alone.
    if (object != nullptr && CInstance::IsValidPointer(object))
      line += " " + static_cast<CInstance*>(object)->GetName();
    transcript_.Line(line);
  }

 private:
  ScriptTranscript& transcript_;
};

// Answers the boxes with the buttons the options give, after the transcript has noted them.
class AnsweringUserInterface final : public IUserInterface {
 public:
  // Registers itself only if there is at least one answer; with none, the interface already in
  // place keeps handling the boxes. The answers are copied before the registration, since members
  // are initialised in the order they are declared.
  AnsweringUserInterface(ScriptTranscript& transcript, const std::vector<int>& answers)
      : transcript_(transcript),
        answers_(answers.begin(), answers.end()),
        previous_(answers.empty() ? nullptr : SetUserInterface(this)),
        active_(!answers.empty()) {}
  ~AnsweringUserInterface() override {
    // The flag is needed because a null previous_ can mean two things: that this object was not
    // registered, or that no interface was there before it. Only in the second case may null be
    // put back.
    if (active_) SetUserInterface(previous_);
  }
  AnsweringUserInterface(const AnsweringUserInterface&) = delete;
  AnsweringUserInterface& operator=(const AnsweringUserInterface&) = delete;

  int MessageBox(const std::string& text, const std::string& caption, unsigned style,
                 BoxOwner owner) override {
    transcript_.MessageBox(text, caption, style, owner);
    // Stays the reply when the queue has run dry: with the answers yes,no a third box gets IDOK.
    int button = IDOK;
    if (!answers_.empty()) {
      button = answers_.front();
      answers_.pop_front();
    }
    std::ostringstream line;
    // The style is written in hex and the button in decimal, so std::dec has to come before the
    // button. An MB_YESNO box answered with yes gives "[answer] 0x4 6".
    line << "[answer] 0x" << std::hex << style << std::dec << " " << button;
    transcript_.Line(line.str());
    return button;
  }

 private:
  ScriptTranscript& transcript_;
  std::deque<int> answers_;
  IUserInterface* previous_;
  bool active_;
};

// Appends to answers and stops at the first unknown name, so on failure the buttons before it are
// already in the list. Names are matched exactly, in lower case. An empty list adds nothing and
// succeeds, "yes,,no" fails on the empty name in the middle, and a trailing comma is accepted
// because getline finds nothing after it.
bool ParseAnswers(const std::string& list, std::vector<int>& answers, std::string& error) {
  static const std::pair<const char*, int> kButtons[] = {
      {"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
      {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    const auto* found = std::find_if(std::begin(kButtons), std::end(kButtons),
                                     [&](const auto& button) { return name == button.first; });
    if (found == std::end(kButtons)) {
      error = "no button named " + name;
      return false;
    }
    answers.push_back(found->second);
  }
  return true;
}

// Splits the list as ParseAnswers does, with the same results for empty names and a trailing
// comma, but stores true for ok and false for cancel.
bool ParseDialogAnswers(const std::string& list, std::vector<bool>& answers, std::string& error) {
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    if (name != "ok" && name != "cancel") {
      error = "a dialog ends with ok or cancel, not " + name;
      return false;
    }
    answers.push_back(name == "ok");
  }
  return true;
}

// Pads to six digits so that colours line up and compare as text. A COLORREF holds red in its
// lowest byte, so pure red, RGB(255, 0, 0), is written as 0x0000ff. The width applies to the
// number alone, as the "0x" is already out.
std::string Hex(COLORREF colour) {
  std::ostringstream text;
  text << "0x" << std::hex << std::setw(6) << std::setfill('0') << colour;
  return text.str();
}

// The forms layer's form items and reports, and the forms' way to the document of the object
// a form or a report shows, as start-up registers them.
class FormDefinitionsScope {
 public:
  // Swaps in three process-wide registrations and keeps the old ones, which the destructor puts
  // back. Because this is a scope object, the early returns of a run restore them too.
  FormDefinitionsScope()
      : previous_(SetFormDefinitions(&FormItemDefinitions())),
        previousReports_(SetReportDefinitions(&ReportItemDefinitions())),
        previousFinder_(SetFormDocumentFinder(&CzARNWin32Doc::OfFormObject)) {}
  ~FormDefinitionsScope() {
    SetFormDefinitions(previous_);
    SetReportDefinitions(previousReports_);
    SetFormDocumentFinder(previousFinder_);
  }
  FormDefinitionsScope(const FormDefinitionsScope&) = delete;
  FormDefinitionsScope& operator=(const FormDefinitionsScope&) = delete;

 private:
  IFormDefinitions* previous_;
  IReportDefinitions* previousReports_;
  FormDocumentFinder previousFinder_;
};

// The standard dialogs as a user who ends each with the next answer (cancel once they are used
// up, as without dialogs), choosing nothing: each notes what it opened with.
class AnsweringDialogs final : public IStandardDialogs {
 public:
  // Unlike the message boxes, the dialogs are taken over even when there are no answers, so a
  // dialog that a script opens is still noted and then cancelled.
  AnsweringDialogs(ScriptTranscript& transcript, const std::vector<bool>& answers)
      : transcript_(transcript),
        answers_(answers.begin(), answers.end()),
        previous_(SetStandardDialogs(this)) {}
  ~AnsweringDialogs() override { SetStandardDialogs(previous_); }
  AnsweringDialogs(const AnsweringDialogs&) = delete;
  AnsweringDialogs& operator=(const AnsweringDialogs&) = delete;

  bool RunColour(CColourDialog& dialog) override {
    return Answer("colour " + Hex(dialog.GetColor()));
  }
  bool RunFont(CFontDialog& dialog) override {
    const LOGFONT& font = dialog.Font();
    return Answer(std::string("font ") + font.lfFaceName + " weight " +
                  std::to_string(font.lfWeight) + " colour " + Hex(dialog.GetColor()));
  }
  bool RunUrl(CUrlDialog& dialog) override { return Answer("url " + dialog.GetUrl()); }
  bool RunListing(CListingDialog& dialog) override {
    // Row texts are put behind the title, each after a space: rows A and B under the title Types
    // are noted as "listing Types: A B". The rows are collected first because Answer writes the
    // transcript line.
    std::string rows;
    for (const CListingDialog::Item& item : dialog.GetItems()) rows += " " + item.text;
    const bool ok = Answer("listing " + dialog.GetTitle() + ":" + rows);
    // The first row is the one chosen.
    if (ok && !dialog.GetItems().empty()) dialog.SetSelection(0);
    return ok;
  }

 private:
  // Uses up one answer per dialog, whatever its kind, and notes the outcome in the same line. The
  // emptiness tests matter, since front and pop_front on an empty deque are undefined.
  bool Answer(const std::string& opened) {
    const bool ok = !answers_.empty() && answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    transcript_.Line("[dialog] " + opened + (ok ? ": ok" : ": cancel"));
    return ok;
  }

  ScriptTranscript& transcript_;
  std::deque<bool> answers_;
  IStandardDialogs* previous_;
};

// The report view as a printer of A4 pages (0.1 mm) with fixed font measures: each page's
// texts in the order drawn.
class TranscriptReportWindow final : public IReportWindow {
 public:
  explicit TranscriptReportWindow(ScriptTranscript& transcript)
      : transcript_(transcript), previous_(SetReportWindow(this)) {}
  ~TranscriptReportWindow() override { SetReportWindow(previous_); }
  TranscriptReportWindow(const TranscriptReportWindow&) = delete;
  TranscriptReportWindow& operator=(const TranscriptReportWindow&) = delete;

  // Draws page by page into a recording device, with PrintReportPage telling whether another page
  // follows. Preview and print differ only in the word noted; their pages are drawn alike.
  void PrintReport(CReport& report, CInstance& object, bool preview) override {
    transcript_.Line(std::string("[report] ") + (preview ? "preview " : "print ") +
                     report.GetName());
    // A bound against a report that never ends.
    constexpr int kMostPages = 100;
    // Starts as true so that page 1 is drawn without knowing yet whether the report has more. At
    // page 100 the loop ends even if it is still true.
    bool more = true;
    for (int page = 1; more && page <= kMostPages; ++page) {
      // A new device for each page keeps its recorded texts to that page.
      RecordingDC dc;
      dc.SetMapMode(MM_LOMETRIC);
      // In MM_LOMETRIC a unit is 0.1 mm, so the rectangle is 200 by 280 mm, a printable area
      // within an A4 sheet of 210 by 297 mm.
      more = PrintReportPage(dc, CRect{0, 0, 2000, 2800}, report, &object, page);
      std::string line = "[report] page " + std::to_string(page) + ":";
      // The first text follows a space and later ones a bar, as in "[report] page 1: a | b". A
      // page without texts ends at its colon.
      const char* separator = " ";
      for (const RecordedText& text : dc.texts) {
        line += separator + text.text;
        separator = " | ";
      }
      transcript_.Line(line);
    }
  }

 private:
  ScriptTranscript& transcript_;
  IReportWindow* previous_;
};

// Makes or opens the project; its root, or null after noting why not.
CInstance* StartProject(const ProjectScriptDriverOptions& options, CzARNWin32Doc& document,
                        CMetaModel& metaModel, ScriptTranscript& transcript) {
  error_t result;
  if (options.projectFile.empty()) {
    result = document.InitNewProject(options.projectName.c_str(), &metaModel,
                                     options.rootType.c_str(), 0, true);
    transcript.Line("[project] new " + options.projectName + ": " + std::to_string(result));
  } else {
    // Reported beside the error code, so that the transcript can tell a missing file from one that
    // failed to load.
    bool notFound = false;
    result = document.LoadProject(0, options.projectFile.c_str(), &metaModel,
                                  options.rootType.c_str(), 0, true, notFound);
    transcript.Line("[project] open: " + std::to_string(result) +
                    (notFound ? " (not found)" : ""));
  }
  // After a failed start the meta-model is released here, so the caller must not use it, or the
  // program it got from it, once this returns null.
  if (result != ERR_NONE) metaModel.Release();
  return result == ERR_NONE ? document.GetProjectRoot() : nullptr;
}

}  // namespace

// Takes out the project mode's own options and hands everything else, in its order, to the model
// driver's parser. Options are filled in as they are met, so after a failure they may be partly
// set.
bool ParseProjectScriptDriverArguments(const std::vector<std::string>& arguments,
                                       ProjectScriptDriverOptions& options, std::string& error) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (std::string answers; TakeValue(argument, "--answers", answers)) {
      if (!ParseAnswers(answers, options.answers, error)) return false;
      continue;
    }
    if (std::string answers; TakeValue(argument, "--dialogs", answers)) {
      if (!ParseDialogAnswers(answers, options.dialogAnswers, error)) return false;
      continue;
    }
    // Written straight into the options: a field whose option is absent keeps its default, and a
    // repeated option replaces the earlier value. Repeated --answers and --dialogs add to their
    // lists instead.
    if (TakeValue(argument, "--root", options.rootType) ||
        TakeValue(argument, "--name", options.projectName) ||
        TakeValue(argument, "--create", options.thisType)) {
      continue;
    }
    if (argument == "--open") {
      if (i + 1 == arguments.size()) {
        error = "--open needs a project file";
        return false;
      }
      // Takes the next argument as the file, whatever it looks like, and steps over it so that it
      // does not reach the other parser. The form "--open=FILE" is not recognised here.
      options.projectFile = arguments[++i];
      continue;
    }
    rest.push_back(argument);
  }
  if (!ParseScriptDriverArguments(rest, options.script, error)) return false;
  // Can be tested only now, since the folder is filled in by the parser just called.
  if (options.script.metaModel.empty()) {
    error = "the project mode needs --metamodel";
    return false;
  }
  // Set after parsing, so it holds whatever the arguments said.
  options.script.tml = true;
  return true;
}

std::string RunProjectScriptDriver(const ProjectScriptDriverOptions& options) {
  // The order of these locals matters, as they are destroyed in reverse. The transcript comes
  // first because the user interface, dialogs, report window and hint log keep references to it;
  // the registry and the application come before the document.
  ScriptTranscript transcript;
  AnsweringUserInterface answering(transcript, options.answers);
  CScriptInterpreter interpreter;
  interpreter.SetTraceLevel(options.script.traceLevel);
  CEventInterpreterScope events(interpreter);
  CMetaModelRegistry registry(&interpreter);
  RegisterTdlBuiltins(interpreter);
  RegisterTmlBuiltins(interpreter);
  RegisterDrawableTypeFactories(registry);
  RegisterDbInstanceFactories();
  FormDefinitionsScope forms;
  AnsweringDialogs dialogs(transcript, options.dialogAnswers);
  TranscriptReportWindow reports(transcript);
  DriverApplication application(registry);
  CzARNWin32Doc document(application);
  HintLog hints(transcript);

  // Opening the project runs the start-up scripts.
  CMetaModel* metaModel =
      LoadDriverMetaModel(options.script.metaModel, registry, interpreter, transcript, false);
  if (metaModel == nullptr) return transcript.Finish();
  CScriptProgram& program = metaModel->GetScriptProgram();
  // Has to come before StartProject, so that the program knows its document when the start-up
  // scripts run.
  program.SetModel(&document);
  CInstance* root = StartProject(options, document, *metaModel, transcript);
  if (root == nullptr) return transcript.Finish();
  // Added only now, so hints from making or opening the project stay out of the transcript, while
  // those from --create are noted.
  document.AddView(&hints);
  // `this` is the root unless the creation below replaces it through its output parameter.
  CInstance* self = root;
  if (!options.thisType.empty()) {
    const error_t made = document.CreateInstance(options.thisType, root, self, true, false);
    transcript.Line("[project] create " + options.thisType + ": " + std::to_string(made));
    if (made != ERR_NONE) {
      // The hint log is declared after the document and so dies before it. Each return after
      // AddView must therefore take it off first.
      document.RemoveView(&hints);
      return transcript.Finish();
    }
  }
  interpreter.SetContextVariables(program, root, self, root);
  RunScriptFiles(options.script.files, interpreter, program, transcript);
  document.RemoveView(&hints);
  return transcript.Finish();
}

}  // namespace zarn::testing
