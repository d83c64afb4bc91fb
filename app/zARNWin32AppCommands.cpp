// The application's command table: the project commands with the rules that enable them.
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "platform/Mailer.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// Stays silent on ERR_NONE, so a command can pass the result of its store call straight in; action
// is the text naming what could not be done.
void ShowIfFailed(error_t result, const char* action) {
  if (result != ERR_NONE) ShowErrorWithMessage(result, action);
}

// When a command of the table may run.
enum class Rule { kAlways, kUserProject, kSave, kMail, kUndo, kRedo, kBar };

// One row ties an id to its handler and to the rule that greys or checks it. The handlers are
// lambdas without captures, which convert to plain function pointers, so the application comes in
// as an argument.
struct CommandEntry {
  unsigned id;
  void (*run)(CzARNWin32App& app);
  Rule rule;
  // It closes the open project, which a waiting script still holds: it does nothing then.
  bool closes = false;
};

// The single source for routing, running and enabling: a new command needs a row here and nothing
// in the three methods that look it up, unless it brings a new rule. Row order has no effect as
// long as each id appears once, since the first match wins.
const CommandEntry kCommands[] = {
    {ID_FILE_NEW, [](CzARNWin32App& app) { app.NewProject(nullptr, false); }, Rule::kAlways, true},
    {ID_FILE_OPEN, [](CzARNWin32App& app) { app.OnOpenProject(); }, Rule::kAlways, true},
    {ID_CLOSE_PROJECT, [](CzARNWin32App& app) { app.OnCloseProject(); }, Rule::kUserProject,
     true},
    {ID_SAVE_PROJECT, [](CzARNWin32App& app) { app.OnSaveProject(); }, Rule::kSave},
    {ID_SAVE_PROJECT_AS, [](CzARNWin32App& app) { app.OnSaveProjectAs(); }, Rule::kUserProject},
    {ID_FILE_SEND_MAIL, [](CzARNWin32App& app) { app.OnMailProject(); }, Rule::kMail},
    {ID_EXPORT_PROJECT, [](CzARNWin32App& app) { app.OnExportProject(); }, Rule::kUserProject},
    {ID_IMPORT_PROJECT, [](CzARNWin32App& app) { app.OnImportProject(); }, Rule::kAlways, true},
    {ID_FILE_PRINT_SETUP, [](CzARNWin32App& app) { app.OnPrintSetup(); }, Rule::kAlways},
    {ID_EDIT_UNDO, [](CzARNWin32App& app) { app.OnUndo(); }, Rule::kUndo},
    {ID_EDIT_REDO, [](CzARNWin32App& app) { app.OnRedo(); }, Rule::kRedo},
    {ID_VIEW_NAVIGATOR, [](CzARNWin32App& app) { app.ToggleBar(BAR_NAVIGATOR); }, Rule::kBar},
    {ID_VIEW_MESSAGE_WINDOW, [](CzARNWin32App& app) { app.ToggleBar(BAR_MESSAGE_WINDOW); },
     Rule::kBar},
    {ID_CONTEXT_HELP, [](CzARNWin32App& app) { app.OnContextSensitiveHelp(); },
     Rule::kUserProject},
    {ID_TOOL_HELP, [](CzARNWin32App& app) { app.OnToolSpecificHelp(); }, Rule::kUserProject},
    {ID_GENERAL_HELP, [](CzARNWin32App& app) { app.OnGeneralHelp(); }, Rule::kAlways},
    {ID_HOME_PAGE, [](CzARNWin32App& app) { app.OpenWebPage(WEB_HOME); }, Rule::kAlways},
    {ID_NEWS_PAGE, [](CzARNWin32App& app) { app.OpenWebPage(WEB_NEWS); }, Rule::kAlways},
    {ID_FAQ_PAGE, [](CzARNWin32App& app) { app.OpenWebPage(WEB_FAQ); }, Rule::kAlways},
    {ID_FREE_STUFF_PAGE, [](CzARNWin32App& app) { app.OpenWebPage(WEB_FREE_STUFF); },
     Rule::kAlways},
    {ID_APP_ABOUT, [](CzARNWin32App& app) { app.OnAppAbout(); }, Rule::kAlways},
    {ID_COMMS_MESSAGE, [](CzARNWin32App& app) { app.DispatchServerMessages(); }, Rule::kAlways},
    // Routed, though no menu, tool bar or key sends them.
    {ID_PUBLISH_PROJECT, [](CzARNWin32App& app) { app.OnPublishProject(); }, Rule::kUserProject},
    {ID_DELETE_PROJECT, [](CzARNWin32App& app) { app.OnDeleteProject(); }, Rule::kUserProject,
     true},
    {ID_CHANGE_PERMISSIONS, [](CzARNWin32App& app) { app.OnChangePermissions(); },
     Rule::kUserProject},
    {ID_EXPORT_XMI, [](CzARNWin32App& app) { app.OnExportXmi(); }, Rule::kUserProject},
};

// The pointer refers into the constant table, so it stays valid for the whole run and callers may
// keep it without owning it.
const CommandEntry* FindCommand(unsigned id) {
  for (const CommandEntry& entry : kCommands)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace

bool CzARNWin32App::HandlesCommand(unsigned id) const { return FindCommand(id) != nullptr; }

// The row's rule is not evaluated here, only the closing condition. A command that arrives without
// a preceding update, such as a posted one, reaches its handler even when its menu item would be
// grey, which is why handlers like OnUndo and OnSaveProject test their own preconditions again.
void CzARNWin32App::OnCommand(unsigned id) {
  const CommandEntry* entry = FindCommand(id);
  if (entry != nullptr && !(entry->closes && CzARNWin32Doc::IsScriptWaiting()))
    entry->run(*this);
}

bool CzARNWin32App::OnUpdateCommand(CCmdUI& ui) {
  const CommandEntry* entry = FindCommand(ui.GetID());
  if (entry == nullptr) return false;
  // This has to come before the rule: New, Open and Import are kAlways and would otherwise be
  // enabled while a script waits. It mirrors the test in OnCommand, so what is greyed here is also
  // what would do nothing there.
  if (entry->closes && CzARNWin32Doc::IsScriptWaiting()) {
    ui.Enable(false);
    return true;
  }
  switch (entry->rule) {
    case Rule::kAlways: ui.Enable(true); break;
    case Rule::kUserProject: ui.Enable(HasUserProject()); break;
    case Rule::kSave: ui.Enable(CanSaveProject()); break;
    case Rule::kMail:
      if (IsMailAvailable()) {
        ui.Enable(HasUserProject());
      } else {
        ui.Remove();
      }
      break;
    case Rule::kUndo: ui.Enable(CanUndo()); break;
    case Rule::kRedo: ui.Enable(CanRedo()); break;
    // Both bar commands share this case, and any id other than ID_VIEW_NAVIGATOR is taken for the
    // Message Window. A third bar would need its own mapping here.
    case Rule::kBar:
      ui.Enable(true);
      ui.SetCheck(windows_.IsBarVisible(ui.GetID() == ID_VIEW_NAVIGATOR ? BAR_NAVIGATOR
                                                                         : BAR_MESSAGE_WINDOW));
      break;
  }
  return true;
}

// Null also when the project has no root or the store has no record for it. The start-up project
// counts as no user project. A non-null result therefore guarantees that document_ and its root
// exist, and the save, mail and export commands use both without asking again.
CLinkRecord* CzARNWin32App::UserRootRecord() const {
  if (!HasUserProject()) return nullptr;
  CInstance* root = document_->GetProjectRoot();
  return root != nullptr ? document_->GetStore().FindByTarget(root) : nullptr;
}

// If the close is refused, the open project stays and the start-up project is not made over it.
void CzARNWin32App::OnCloseProject() {
  if (CloseCurrentProject()) NewProject(kStartupProjectName, true);
}

void CzARNWin32App::OnSaveProject(const char* failureText) {
  CLinkRecord* record = UserRootRecord();
  if (record == nullptr) return;
  const error_t result = document_->GetStore().SaveDocument(*record);
  // A project without a file asked for one; written, the title follows it, also when a
  // later step of the save failed.
  if (record->HasFile()) FollowRootFile();
  // Reported last, so the title is already right when the error box appears.
  ShowIfFailed(result, failureText);
}

// Unlike OnSaveProject, the title and the modified flag change only on full success; after a
// failure the document keeps its former path name.
void CzARNWin32App::OnSaveProjectAs(const char* failureText) {
  CLinkRecord* record = UserRootRecord();
  if (record == nullptr) return;
  const error_t result = document_->GetStore().SaveDocumentAs(*record);
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, failureText);
    return;
  }
  document_->SetModifiedFlag(false);
  document_->SetPathName(document_->GetProjectRoot()->GetName());
}

// Needs an open document with a root, which callers have from UserRootRecord. Comparing first
// avoids setting the path name again on every ordinary save.
void CzARNWin32App::FollowRootFile() {
  // The root carries its file's path as its name once saved.
  const std::string& name = document_->GetProjectRoot()->GetName();
  if (name != document_->GetPathName()) document_->SetPathName(name);
}

void CzARNWin32App::OnMailProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().MailDocument(*record), kMailFailure);
}

void CzARNWin32App::OnExportProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().ExportDocumentXml(*record), kExportFailure);
}

void CzARNWin32App::OnPublishProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().PublishDocument(*record), kPublishFailure);
}

// The project is closed only after the deletion succeeded, so answering anything but Yes, or a
// failed deletion, leaves it open.
void CzARNWin32App::OnDeleteProject() {
  if (!HasUserProject()) return;
  CInstance* root = document_->GetProjectRoot();
  if (root == nullptr) return;
  const std::string question =
      "Are you sure you want to permanently delete the '" + root->GetName() + "' project ?";
  if (UserInterface().MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION,
                                 BoxOwner::MainWindow) != IDYES) {
    return;
  }
  const error_t result = document_->DeleteProjectRoot(root);
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, kDeleteFailure);
    return;
  }
  CloseCurrentProject();
}

void CzARNWin32App::OnChangePermissions() {
  if (HasUserProject())
    ShowIfFailed(document_->ChangeRootPermissions(document_->GetProjectRoot()),
                 kPermissionsFailure);
}

void CzARNWin32App::OnExportXmi() {
  if (CLinkRecord* record = UserRootRecord()) document_->GetStore().ExportDocumentXmi(*record);
}

void CzARNWin32App::OnUndo() {
  if (CanUndo()) document_->UndoRedo(false);
}

void CzARNWin32App::OnRedo() {
  if (CanRedo()) document_->UndoRedo(true);
}

// The printer or paper may have changed in the dialog, so the page size is read again; the views
// are told only if it differs.
void CzARNWin32App::OnPrintSetup() {
  windows_.RunPrintSetup();
  UpdatePageSize();
}

void CzARNWin32App::ToggleBar(int bar) { windows_.ShowBar(bar, !windows_.IsBarVisible(bar)); }

void CzARNWin32App::ShowBar(int bar) {
  if (!windows_.IsBarVisible(bar)) windows_.ShowBar(bar, true);
}

// A read-only root does not rule out saving: one editable linked document is enough. With no
// record there is nothing to save.
bool CzARNWin32App::CanSaveProject() {
  CLinkRecord* record = UserRootRecord();
  if (record == nullptr) return false;
  return !document_->GetProjectRoot()->IsDocumentReadOnly() ||
         document_->HasEditableLinkedDocument(record, false);
}

// Changes that idle work has not stored yet count as the state an undo takes back, and leave
// nothing to redo (the undo stores them first).
bool CzARNWin32App::CanUndo() const {
  if (document_ == nullptr) return false;
  const int states = document_->GetUndoHistory().GetCount();
  // With one state and no pending changes there is nothing earlier to return to. With one state
  // and pending changes, storing them makes two, and the undo steps back to the first. With no
  // state at all the answer is false, pending changes or not.
  return states > 1 || (states == 1 && document_->HasChangesSinceState());
}

bool CzARNWin32App::CanRedo() const {
  return document_ != nullptr && document_->GetUndoHistory().CanRedo() &&
         !document_->HasChangesSinceState();
}

// Asked afresh on each call, not remembered, so the Mail item follows the mailer's current answer.
bool CzARNWin32App::IsMailAvailable() { return Mailer().IsAvailable(); }

}  // namespace zarn
