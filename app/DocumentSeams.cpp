// The registration slots of the project document's seams and their defaults.
#include "app/DocumentSeams.h"

#include <utility>

#include "model/MetaKind.h"
#include "platform/ProgramFolder.h"

namespace zarn {
namespace {

// Shows nothing but keeps the root, so that GetRoot answers what SetRoot was last given even
// before a Navigator is registered.
class SilentNavigator final : public IDocumentNavigator {
 public:
  void SetRoot(CInstance* root) override { root_ = root; }
  CInstance* GetRoot() const override { return root_; }
  void RefreshInstance(CInstance&) override {}
  void RefreshAll() override {}

 private:
  CInstance* root_ = nullptr;
};

// Nothing can listen before the services bring their sockets.
class UnconnectedServer final : public IMessageServer {
 public:
  bool Start(const char*) override { return false; }
  void Stop() override {}
  bool IsListening() const override { return false; }
  // The text is emptied as well, so a caller that reuses its string does not see an earlier
  // message again.
  bool PopMessage(std::string& text) override {
    text.clear();
    return false;
  }
};

// No repository connection is ever open: nothing can be chosen.
class NoProjectChooser final : public IProjectChooser {
 public:
  bool ChooseNewProject(std::string&, std::string&, std::string&, const std::string&) override {
    return false;
  }
  bool ChooseProjectToLink(std::uint32_t&, std::string&, std::string&, std::string&,
                           std::uint32_t&) override {
    return false;
  }
};

// Without a window layer no view is active and nothing can wait for the user.
class NoFrames final : public IDocumentFrames {
 public:
  IDocumentView* GetActiveView() override { return nullptr; }
  void MaximiseFrame(IDocumentView&) override {}
  bool RunLocalLoop(const std::function<bool()>&, const std::function<void()>&) override {
    return false;
  }
};


// A client that never connected has no session to end.
class SessionlessClient final : public IRepositoryClient {
 public:
  void SignOff() override {}
};

// A plain function, because the factory slot holds a function pointer; each call hands a new
// client to the caller, who owns it.
std::unique_ptr<IRepositoryClient> MakeSessionlessClient() {
  return std::make_unique<SessionlessClient>();
}

std::unique_ptr<IMessageServer> MakeUnconnectedServer() {
  return std::make_unique<UnconnectedServer>();
}

SilentNavigator g_silentNavigator;
// The navigator, chooser and frames slots start at a default object and their setters turn null
// into that default, so their accessors can dereference without a test.
IDocumentNavigator* g_navigator = &g_silentNavigator;
MessageServerFactory g_serverFactory = &MakeUnconnectedServer;
RepositoryClientFactory g_clientFactory = &MakeSessionlessClient;
// Null is a legal state here: ChangeRepositoryPermissions answers it with an error number instead
// of a default object.
PermissionsChanger g_permissionsChanger = nullptr;
NoProjectChooser g_noProjectChooser;
IProjectChooser* g_projectChooser = &g_noProjectChooser;
IDocumentTemplate* g_diagramTemplate = nullptr;
IDocumentTemplate* g_textBoxTemplate = nullptr;
NoFrames g_noFrames;
IDocumentFrames* g_frames = &g_noFrames;

// Gives the address of the slot, so that reading and registering share one choice of kinds; null
// means that the kind has no slot.
IDocumentTemplate** TemplateSlot(int kind) {
  if (kind == DIAGRAM) return &g_diagramTemplate;
  if (kind == TEXTBOX) return &g_textBoxTemplate;
  return nullptr;
}

}  // namespace

std::string IProjectApplication::GetHelpFolder() const {
  return JoinPath(ProgramFolder(), "help");
}

IDocumentNavigator& DocumentNavigator() { return *g_navigator; }

// The silent default is reported as null, which this function takes as "restore the default". A
// caller can therefore hand the returned value back later without knowing which case it was:
// registering A first returns null, and passing that null puts the silent one back.
IDocumentNavigator* SetDocumentNavigator(IDocumentNavigator* navigator) {
  IDocumentNavigator* previous = g_navigator == &g_silentNavigator ? nullptr : g_navigator;
  g_navigator = navigator ? navigator : &g_silentNavigator;
  return previous;
}

std::unique_ptr<IRepositoryClient> MakeRepositoryClient() { return g_clientFactory(); }

// Here the previous factory is returned even when it is the default; handing it back restores it
// just as null does.
RepositoryClientFactory SetRepositoryClientFactory(RepositoryClientFactory factory) {
  const RepositoryClientFactory previous = g_clientFactory;
  g_clientFactory = factory ? factory : &MakeSessionlessClient;
  return previous;
}

std::unique_ptr<IMessageServer> MakeMessageServer() { return g_serverFactory(); }

MessageServerFactory SetMessageServerFactory(MessageServerFactory factory) {
  const MessageServerFactory previous = g_serverFactory;
  g_serverFactory = factory ? factory : &MakeUnconnectedServer;
  return previous;
}

// Without a registered changer the record stays untouched and the closed-connection error is the
// answer.
error_t ChangeRepositoryPermissions(CLinkRecord& record) {
  return g_permissionsChanger ? g_permissionsChanger(record) : ERR_REMOTE_CONNECTION_CLOSED;
}

PermissionsChanger SetPermissionsChanger(PermissionsChanger changer) {
  const PermissionsChanger previous = g_permissionsChanger;
  g_permissionsChanger = changer;
  return previous;
}

IProjectChooser& ProjectChooser() { return *g_projectChooser; }

// As with the navigator, the default chooser is returned as null, so that handing the result back
// restores it.
IProjectChooser* SetProjectChooser(IProjectChooser* chooser) {
  IProjectChooser* previous =
      g_projectChooser == &g_noProjectChooser ? nullptr : g_projectChooser;
  g_projectChooser = chooser ? chooser : &g_noProjectChooser;
  return previous;
}

IDocumentTemplate* DocumentTemplate(int kind) {
  IDocumentTemplate** slot = TemplateSlot(kind);
  return slot ? *slot : nullptr;
}

// For a kind without a slot nothing is stored, and the null returned looks the same as that of an
// empty slot.
IDocumentTemplate* SetDocumentTemplate(int kind, IDocumentTemplate* documentTemplate) {
  IDocumentTemplate** slot = TemplateSlot(kind);
  if (slot == nullptr) return nullptr;
  IDocumentTemplate* previous = *slot;
  *slot = documentTemplate;
  return previous;
}

IDocumentFrames& DocumentFrames() { return *g_frames; }

// The default frames are returned as null too, for the same round trip.
IDocumentFrames* SetDocumentFrames(IDocumentFrames* frames) {
  IDocumentFrames* previous = g_frames == &g_noFrames ? nullptr : g_frames;
  g_frames = frames ? frames : &g_noFrames;
  return previous;
}

namespace {
IReportWindow* g_reportWindow = nullptr;
}  // namespace

IReportWindow* ReportWindow() { return g_reportWindow; }

// Null is stored as it is, with no default behind it, so callers of ReportWindow must test its
// answer.
IReportWindow* SetReportWindow(IReportWindow* window) {
  return std::exchange(g_reportWindow, window);
}

}  // namespace zarn
