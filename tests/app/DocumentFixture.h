// A project document for core tests: a meta-model "Plan" read from plain scripts in a
// temporary folder, an application that holds the registry, stand-in meta types of the kinds
// that later layers bring, and fakes of the views, form windows, Navigator, Message Window,
// message server, shell and mailer that keep what they were told.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageLines.h"
#include "app/zARNWin32Doc.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "platform/Mailer.h"
#include "platform/Shell.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"
#include "support/RecordingSinks.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {

struct Told {
  std::string who;
  long hint;
  CObject* object;
};

// A view or form window that notes each update in a log shared by all of them.
class FakeForm final : public IFormView {
 public:
  FakeForm(std::string name, std::vector<Told>& log) : name_(std::move(name)), log_(log) {}
  void OnUpdate(IDocumentView*, long hint, CObject* object) override {
    log_.push_back({name_, hint, object});
  }
  bool DestroyIfClosed() override {
    if (!closed) return false;
    ++destroyed;
    return true;
  }
  void ForgetDocument() override { ++forgotten; }
  bool closed = false;
  int destroyed = 0;
  int forgotten = 0;

 private:
  std::string name_;
  std::vector<Told>& log_;
};

class FakeNavigator final : public IDocumentNavigator {
 public:
  FakeNavigator() : previous_(SetDocumentNavigator(this)) {}
  ~FakeNavigator() override { SetDocumentNavigator(previous_); }
  void SetRoot(CInstance* newRoot) override {
    root = newRoot;
    ++rebuilds;
  }
  CInstance* GetRoot() const override { return root; }
  void RefreshInstance(CInstance& instance) override { refreshed.push_back(&instance); }
  void RefreshAll() override { ++refreshAlls; }
  CInstance* root = nullptr;
  int rebuilds = 0;
  int refreshAlls = 0;
  std::vector<CInstance*> refreshed;

 private:
  IDocumentNavigator* previous_;
};

// The Message Window's lines, registered as the main window registers its own.
class RegisteredMessageLines final {
 public:
  RegisteredMessageLines() : previous_(SetMessageWindowLines(&lines)) {}
  ~RegisteredMessageLines() { SetMessageWindowLines(previous_); }
  CMessageLines lines;

 private:
  CMessageLines* previous_;
};

// A server whose listening the test switches and whose queue it fills.
class FakeServer final : public IMessageServer {
 public:
  bool Start(const char*) override { return listening = canListen; }
  void Stop() override { listening = false; }
  bool IsListening() const override { return listening; }
  bool PopMessage(std::string& text) override {
    if (queue.empty()) return false;
    text = queue.front();
    queue.pop_front();
    return true;
  }
  bool canListen = true;
  bool listening = false;
  std::deque<std::string> queue;
};

// Keeps the targets opened and answers with result.
class FakeShell final : public IShell {
 public:
  FakeShell() : previous_(SetShell(this)) {}
  ~FakeShell() override { SetShell(previous_); }
  int Open(const std::string& target) override {
    opened.push_back(target);
    return result;
  }
  int result = SHELL_OPENED;
  std::vector<std::string> opened;

 private:
  IShell* previous_;
};

class FakeMailer final : public IMailer {
 public:
  FakeMailer() : previous_(SetMailer(this)) {}
  ~FakeMailer() override { SetMailer(previous_); }
  MailResult Send(const MailMessage& message) override {
    sent.push_back(message);
    std::ifstream in(message.attachment, std::ios::binary);
    attachments.emplace_back(std::istreambuf_iterator<char>(in),
                             std::istreambuf_iterator<char>());
    return result;
  }
  bool IsAvailable() const override { return available; }
  MailResult result = MailResult::Sent;
  bool available = true;
  std::vector<MailMessage> sent;
  std::vector<std::string> attachments;

 private:
  IMailer* previous_;
};

class FakeApplication final : public IProjectApplication {
 public:
  explicit FakeApplication(CMetaModelRegistry& registry) : registry_(registry) {}
  CMetaModelRegistry& GetMetaModelRegistry() override { return registry_; }
  std::string GetDefaultFolder() const override { return defaultFolder; }
  void ClearDefaultFolder() override { defaultFolder.clear(); }
  std::string GetHelpFolder() const override { return helpFolder; }
  std::string defaultFolder;
  std::string helpFolder;

 private:
  CMetaModelRegistry& registry_;
};

// The meta type of a kind whose own class a later layer brings: its instances are documents for
// a document kind, else those of the kind's factory slot or plain instances.
template <int Kind>
class StandInType final : public CMetaType {
 public:
  StandInType(const std::string& name, CMetaType* parent, IMetaModel* model,
              CPropertyTable* table)
      : CMetaType(name, parent, model, table, Kind) {}
  CInstance* CreateInstance(CInstance* parent, CInstance* home) override {
    if (GetInstanceFactory(Kind) != nullptr) return MakeKindInstance(*this, parent, home);
    if (!IsDocumentKind(Kind)) return CMetaType::CreateInstance(parent, home);
    try {
      return new CDocumentInstance(this, parent, home, home ? home->GetOwner() : nullptr);
    } catch (const CzARNPLError&) {
      return nullptr;
    }
  }
};

class DocumentFixture : public ::testing::Test {
 protected:
  DocumentFixture() : previousInterpreter_(SetEventInterpreter(&interpreter)) {
    for (int kind = 0; kind < 30; ++kind) factories_.push_back(GetInstanceFactory(kind));
    RegisterDocumentInstanceFactories();
    RegisterContentInstanceFactories();
    RegisterRelationshipInstanceFactories();
    previousServerFactory_ = SetMessageServerFactory(&MakeFakeServer);
    EXPECT_TRUE(RegisterGeneralBuiltins(interpreter));
    char pattern[] = "/tmp/zarn-document-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    Write("MetaModels/Plan/Def.tdl", "BEGIN\nEND;\n");
    Write("MetaModels/Plan/OnInit.tml", "BEGIN\nEND;\n");
    Write("MetaModels/Plan/OnLoad.tml", "BEGIN\nEND;\n");
    registry.SetMetaModelsFolder(folder + "/MetaModels");
    registry.RegisterTypeFactory(DIAGRAM, MakeMetaType<StandInType<DIAGRAM>>);
    registry.RegisterTypeFactory(NODE, MakeMetaType<StandInType<NODE>>);
    registry.RegisterTypeFactory(LINK, MakeMetaType<StandInType<LINK>>);
    registry.RegisterTypeFactory(LISTBOX, MakeMetaType<StandInType<LISTBOX>>);
    document = std::make_unique<CzARNWin32Doc>(application);
    server = lastServer_;
  }
  ~DocumentFixture() override {
    document.reset();
    SetMessageServerFactory(previousServerFactory_);
    for (int kind = 0; kind < 30; ++kind) SetInstanceFactory(kind, factories_[kind]);
    SetEventInterpreter(previousInterpreter_);
    std::filesystem::remove_all(folder);
  }

  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = folder + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // The meta-model with the use that the application takes for a project.
  CMetaModel* Plan() {
    bool created = false;
    CMetaModel* metaModel = registry.CreateMetaModel("Plan", created);
    EXPECT_NE(metaModel, nullptr);
    if (created && metaModel) metaModel->GetScriptProgram().SetModel(document.get());
    return metaModel;
  }

  // A new project as the application makes one; its root, or null.
  CInstance* NewProject(const char* name = "Orders") {
    plan = Plan();
    if (plan == nullptr) return nullptr;
    const error_t result = document->InitNewProject(name, plan, "Project", 0, true);
    EXPECT_EQ(result, ERR_NONE);
    if (result != ERR_NONE) {
      plan->Release();
      plan = nullptr;
    }
    return document->GetProjectRoot();
  }

  CLinkRecord* RootRecord() {
    return document->GetProjectRoot() ? document->GetStore().FindByTarget(document->GetProjectRoot())
                                      : nullptr;
  }

  CInstance* AddThing(CInstance* parent, const std::string& name) {
    CMetaType* thing = plan->FindType("Thing");
    if (thing == nullptr) {
      EXPECT_EQ(plan->CreateType("OBJECT", "Thing", thing), ERR_NONE);
    }
    return Add("Thing", parent, name);
  }

  // A type of the meta-model, made of base (a kind keyword or a type name) when it is new.
  CMetaType* Type(const char* base, const char* name) {
    CMetaType* type = plan->FindType(name);
    if (type == nullptr) {
      EXPECT_EQ(plan->CreateType(base, name, type), ERR_NONE) << name;
    }
    return type;
  }

  // An instance of typeName made through the document, with that name.
  CInstance* Add(const char* typeName, CInstance* parent, const std::string& name) {
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateInstance(typeName, parent, made, true, false), ERR_NONE)
        << typeName;
    if (made) made->SetName(name);
    return made;
  }

  std::vector<std::string> ChildNames(CInstance* parent) {
    std::vector<std::string> names;
    for (POSITION position = parent->GetHeadPosition(); position;)
      names.push_back(parent->GetNextChild(position)->GetName());
    return names;
  }

  // Form windows and views leave the document when they go, as the real ones do.
  void Forget(IDocumentView* view, IDocumentView* other = nullptr) {
    document->RemoveView(view);
    document->RemoveView(other);
    document->GetScriptFormViews().clear();
    document->GetDrawableFormViews().clear();
  }

  RecordingUserInterface ui;
  RecordingMessageSink sink;
  RecordingStandardOutput out;
  FakeNavigator navigator;
  RegisteredMessageLines messageWindow;
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  FakeApplication application{registry};
  std::string folder;
  std::unique_ptr<CzARNWin32Doc> document;
  FakeServer* server = nullptr;
  CMetaModel* plan = nullptr;

 private:
  static inline FakeServer* lastServer_ = nullptr;
  static std::unique_ptr<IMessageServer> MakeFakeServer() {
    auto made = std::make_unique<FakeServer>();
    lastServer_ = made.get();
    return made;
  }

  std::vector<InstanceFactory> factories_;
  MessageServerFactory previousServerFactory_ = nullptr;
  CScriptInterpreter* previousInterpreter_;
};

}  // namespace zarn::testing
