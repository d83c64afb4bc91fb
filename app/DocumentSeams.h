// The seams through which the project document reaches what later parts of the program own:
// the application that holds it and its repository client, the form windows it keeps, the
// Navigator, the script message server, the repository's permissions and project choices, and
// the windows: the document templates, the main window's frames and what the document asks of a
// diagram's view.
// Each later part implements or registers its side; until then the defaults below answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/zARNPLError.h"
#include "platform/Document.h"

namespace zarn {

class CInstance;
class CLinkRecord;
class CReport;
class CMetaModelRegistry;
class CMetaType;
class CzARNWin32Doc;

// The application object as its project document sees it.
class IProjectApplication {
 public:
  virtual ~IProjectApplication() = default;
  virtual CMetaModelRegistry& GetMetaModelRegistry() = 0;
  // The folder the file dialogs open in; empty when none is set.
  virtual std::string GetDefaultFolder() const = 0;
  virtual void ClearDefaultFolder() = 0;
  // The program's help pages: the program's folder followed by "help".
  virtual std::string GetHelpFolder() const;
  // The repository client's user name; empty while nobody is signed on.
  virtual std::string GetUserName() const { return {}; }
};

class CFormContainerNode;
class CFormItem;
class CFormNode;

// A form window that the document keeps: opened by a script, or shown inside a diagram. It
// leaves the document's lists itself when its window is destroyed.
class IFormView : public IDocumentView {
 public:
  // When the form was closed, destroys its window (and with it this object, once the event
  // loop is back) and answers true; the view no longer reaches the document afterwards.
  virtual bool DestroyIfClosed() = 0;
  // Whether the form fired its DELETE; a closed form fires nothing more.
  virtual bool IsClosed() const { return false; }
  // Closes the form, writing its controls back only with exchange.
  virtual bool CloseForm(bool /*exchange*/) { return true; }
  // The document goes first: the view forgets it and its object (closing without exchange).
  virtual void ForgetDocument() {}
  // The node tree of the loaded form; null before loading.
  virtual CFormContainerNode* GetRoot() const { return nullptr; }
  // The node's item when the node is in this form's tree; null otherwise.
  virtual CFormItem* GetNodeItem(CFormNode* /*node*/) const { return nullptr; }
  virtual CFormNode* FindNodeByName(const std::string& /*name*/) const { return nullptr; }
  // False when the node is not in the form.
  virtual bool FocusNode(CFormNode* /*node*/) { return false; }
  virtual bool ShowNode(CFormNode* /*node*/, bool /*show*/) { return false; }
};

// The Navigator's tree of the open project. The Navigator bar registers itself; until then
// nothing is shown.
class IDocumentNavigator {
 public:
  virtual ~IDocumentNavigator() = default;
  // Rebuilds the whole tree below root (the project's entry link); null empties it.
  virtual void SetRoot(CInstance* root) = 0;
  // As SetRoot, for a root whose tree was read back in place of the one shown (undo, redo):
  // the items expanded before stay expanded where the new tree has them.
  virtual void ReloadRoot(CInstance* root) { SetRoot(root); }
  virtual CInstance* GetRoot() const = 0;
  // Relabels and re-lists the item of instance and those below it.
  virtual void RefreshInstance(CInstance& instance) = 0;
  virtual void RefreshAll() = 0;
  // The instance was parked: no item may keep it (or anything below it) until the purge
  // frees it.
  virtual void ForgetInstance(CInstance& /*instance*/) {}
  // While held (the holds are counted), the refreshes, relabels and forgets asked for wait
  // and are done together when the last hold ends or at a flush: a script that changes many
  // instances then costs one pass over the items, not one per change.
  virtual void HoldRefreshes() {}
  virtual void ReleaseRefreshes() {}
  // Does what waits now; the holds stay.
  virtual void FlushRefreshes() {}
};

IDocumentNavigator& DocumentNavigator();
// Registers navigator (not owned; null restores the silent default); returns the previous one.
IDocumentNavigator* SetDocumentNavigator(IDocumentNavigator* navigator);

// The script message server: a listener on a TCP port whose clients' texts wait in a queue
// until the user-interface thread takes them.
class IMessageServer {
 public:
  virtual ~IMessageServer() = default;
  // Starts listening on port (null or empty: the default port); true when listening.
  virtual bool Start(const char* port) = 0;
  virtual void Stop() = 0;
  virtual bool IsListening() const = 0;
  // Takes the oldest queued text; false when the queue is empty.
  virtual bool PopMessage(std::string& text) = 0;
};

// The remote repository client that the application holds while it lives.
class IRepositoryClient {
 public:
  virtual ~IRepositoryClient() = default;
  // Ends the client's session; called once, when the application ends.
  virtual void SignOff() = 0;
  // The name the session was signed on with; empty without a session.
  virtual std::string GetUserName() const { return {}; }
};

// Makes the application's client. The repository client registers its own; until then a
// client that holds no session is made.
using RepositoryClientFactory = std::unique_ptr<IRepositoryClient> (*)();
std::unique_ptr<IRepositoryClient> MakeRepositoryClient();
RepositoryClientFactory SetRepositoryClientFactory(RepositoryClientFactory factory);

// Makes the server a new document holds. The services register theirs; until then a server
// that can never listen is made.
using MessageServerFactory = std::unique_ptr<IMessageServer> (*)();
std::unique_ptr<IMessageServer> MakeMessageServer();
MessageServerFactory SetMessageServerFactory(MessageServerFactory factory);

// The repository's dialog and request that change a project's permissions: its error number.
// Until the repository client registers, no connection is open: 201.
using PermissionsChanger = error_t (*)(CLinkRecord& record);
error_t ChangeRepositoryPermissions(CLinkRecord& record);
PermissionsChanger SetPermissionsChanger(PermissionsChanger changer);

// The repository client's choices of a project to create or to link. The repository client
// registers itself; until then nothing is chosen.
class IProjectChooser {
 public:
  virtual ~IProjectChooser() = default;
  // A new project: its name, meta-model name and root type; typeFilter passed on.
  virtual bool ChooseNewProject(std::string& name, std::string& metaModelName,
                                std::string& rootTypeName, const std::string& typeFilter) = 0;
  // An existing project of the repository.
  virtual bool ChooseProjectToLink(std::uint32_t& projectId, std::string& name,
                                   std::string& metaModelName, std::string& rootTypeName,
                                   std::uint32_t& version) = 0;
};

IProjectChooser& ProjectChooser();
// Registers chooser (not owned; null restores the default that chooses nothing); returns the
// previous one.
IProjectChooser* SetProjectChooser(IProjectChooser* chooser);

// --- Windows

// A document template: makes the windows of one kind of document instance.
class IDocumentTemplate {
 public:
  virtual ~IDocumentTemplate() = default;
  // A new child frame of the main window on instance, with its view of document: styled from
  // the instance's type, captioned with its name, maximised on request, its initial update run
  // and the instance given to the view. The view; null when the frame or view cannot be made.
  virtual IDocumentView* OpenWindow(CzARNWin32Doc& document, CInstance& instance,
                                    bool maximise) = 0;
};

// The template of DIAGRAM instances (the first) or of TEXTBOX instances (the second); null for
// every other kind, and until the window layer registers one, so that no window opens.
IDocumentTemplate* DocumentTemplate(int kind);
// Registers the template of kind (not owned; null empties the slot); returns the previous one.
IDocumentTemplate* SetDocumentTemplate(int kind, IDocumentTemplate* documentTemplate);

// The main window's document windows as the document sees them. The window layer registers
// them; until then no view is active and no local loop can run.
class IDocumentFrames {
 public:
  virtual ~IDocumentFrames() = default;
  // The active view of the main window's active child frame; null for none.
  virtual IDocumentView* GetActiveView() = 0;
  virtual void MaximiseFrame(IDocumentView& view) = 0;
  // Handles the waiting events, running idle whenever none waits, until done answers true.
  // False, with nothing run, when no loop can run.
  virtual bool RunLocalLoop(const std::function<bool()>& done,
                            const std::function<void()>& idle) = 0;
  // Whether the main window is in its modal state (a modal form's loop runs).
  virtual bool IsModalState() const { return false; }
  // Puts the main window into its modal state and handles events until done answers true,
  // looking again each time EndModalLoop wakes the loop; then leaves the modal state. False,
  // with nothing run, when no loop can run.
  virtual bool RunModalLoop(const std::function<bool()>& /*done*/) { return false; }
  // Wakes the innermost modal loop, which ends when its form is done (result kept for the
  // caller's record).
  virtual void EndModalLoop(int /*result*/) {}
};

IDocumentFrames& DocumentFrames();
// Registers frames (not owned; null restores the default); returns the previous one.
IDocumentFrames* SetDocumentFrames(IDocumentFrames* frames);

// What the document asks of a view that shows a diagram, beside IDocumentView. The diagram
// view implements it; a view that has no interactive placement declines every one.
class IDiagramWindow {
 public:
  virtual ~IDiagramWindow() = default;
  // The diagram shown; null once it is lost.
  virtual CInstance* GetShownDiagram() const = 0;
  // Scrolls a drawable of the shown diagram into sight.
  virtual void ShowInstance(CInstance* instance) = 0;
  // Starts placing a new drawable of type (with source for a link's first end, flag passed on);
  // the view reports the end through the document's SetPlacementResult. False when declined.
  virtual bool StartPlacement(CMetaType& /*type*/, CInstance* /*source*/, int /*flag*/) {
    return false;
  }
  // The selected instance of type (null: any), the last of the selection first; with unique,
  // null when more than one is.
  virtual CInstance* GetSelectedOfType(CMetaType* /*type*/, bool /*unique*/) { return nullptr; }
  // The idle work of a placement: scrolling while the pointer is outside the window.
  virtual void CheckAutoScroll() {}
  // The idle state and the default status prompt.
  virtual void ShowDefaultPrompt() = 0;
  // Everything painted again at the next pass.
  virtual void Repaint() = 0;
};

// The main window's hidden report view, as the document hands it a report to print or to
// preview. The windows register it with the main frame; until then nothing is printed.
class IReportWindow {
 public:
  virtual ~IReportWindow() = default;
  // Gives the view report and object, then runs its print (preview: print preview) command.
  virtual void PrintReport(CReport& report, CInstance& object, bool preview) = 0;
};
// Null while none is registered.
IReportWindow* ReportWindow();
// Registers window (not owned; null for none); returns the previous one.
IReportWindow* SetReportWindow(IReportWindow* window);

}  // namespace zarn
