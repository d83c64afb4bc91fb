// The Navigator's double click, its context menu (the entries built in for each kind of
// instance, then the instance's tree menu) and the commands of that menu.

#include "app/DocumentCommandScope.h"
#include "app/NavigatorTree.h"
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "model/ContentInstances.h"
#include "model/Instance.h"
#include "model/MenuDef.h"
#include "model/MetaKind.h"
#include "model/Relationship.h"
#include "platform/PopupMenu.h"
#include "platform/UserInterface.h"

namespace zarn {

namespace {

// Null when the instance has no owner or its owner is another kind of document, so callers test
// the answer before using it.
CzARNWin32Doc* DocumentOf(const CInstance& instance) {
  return dynamic_cast<CzARNWin32Doc*>(instance.GetOwner());
}

// Neither a property's value nor of a type whose Delete flag is off.
bool IsInstanceDeletable(const CInstance& instance) {
  return !instance.IsReferenced() && instance.GetMetaType()->IsDeletable();
}

// Stricter than the test above: a root link stays, and so does a relationship in a read-only
// document.
bool IsRelationshipDeletable(const CInstance& relationship) {
  return IsInstanceDeletable(relationship) && !relationship.IsRootLink() &&
         !relationship.IsDocumentReadOnly();
}

bool HasShowEntry(int kind) { return kind != PROJECT && kind != BLOB; }

// When the cast fails the root type name is empty and the entries still appear, reading "Open  to
// Edit" with nothing between the words. Both open entries stay enabled; only the deletion depends
// on the relationship's state.
void AddRemoteRelationshipEntries(CInstance& relationship, std::vector<NavigatorEntry>& out) {
  const auto* remote = dynamic_cast<const CRemoteRelationship*>(&relationship);
  const std::string root = remote ? remote->GetKey().GetRootTypeName() : std::string();
  out.push_back({NavigatorAction::kOpenToEdit, "Open " + root + " to Edit"});
  out.push_back({NavigatorAction::kOpenToView, "Open " + root + " to view"});
  out.push_back({NavigatorAction::kDeleteRelationship, "Delete Relationship",
                 !IsRelationshipDeletable(relationship)});
}

void AddUrlEntries(CInstance& url, CInstance* via, std::vector<NavigatorEntry>& out) {
  // Deleting the reference deletes the URL; when a remote relationship led to it, that
  // relationship's OnRefDelete then runs, so it must be deletable too.
  const bool viaRemote = via && via != &url && CInstance::IsValidPointer(via) &&
                         via->IsRemoteRelationship();
  // With via equal to the URL itself, or no longer valid, viaRemote is false and only the URL's
  // own state decides.
  const bool grayed = !IsInstanceDeletable(url) || url.IsDocumentReadOnly() ||
                      (viaRemote && !IsRelationshipDeletable(*via));
  out.push_back({NavigatorAction::kOpenUrl, "Open URL"});
  out.push_back({NavigatorAction::kDeleteReference, "Delete Reference", grayed});
}

// Saving is grayed for a read-only document, but "Save Project As" is not. A kind without a show
// entry gets three entries instead of four, which moves the command ids of those that follow up by
// one place.
void AddTopDocumentEntries(CInstance& root, std::vector<NavigatorEntry>& out) {
  const std::string& type = root.GetMetaType()->GetTypeName();
  if (HasShowEntry(root.GetKind())) out.push_back({NavigatorAction::kShowDocument, "Show " + type});
  out.push_back({NavigatorAction::kCloseDocument, "Close " + type});
  out.push_back({NavigatorAction::kSaveDocument, "Save " + type, root.IsDocumentReadOnly()});
  out.push_back({NavigatorAction::kSaveProjectAs, "Save Project As"});
}

void AddDocumentEntries(CInstance& document, std::vector<NavigatorEntry>& out) {
  const CMetaType& type = *document.GetMetaType();
  const bool readOnly = document.IsDocumentReadOnly();
  if (HasShowEntry(document.GetKind())) {
    // The pretty name is preferred, and the type name stands in when it is empty.
    const std::string& name =
        type.GetPrettyName().empty() ? type.GetTypeName() : type.GetPrettyName();
    out.push_back({NavigatorAction::kShowDocument, "Show " + name});
  }
  // Duplicating places the copy under the same parent, so it is offered only for a document
  // directly below a top-level one; a document without a parent has it grayed.
  const CInstance* parent = document.GetParent();
  out.push_back({NavigatorAction::kDuplicate, "Duplicate",
                 readOnly || parent == nullptr || !parent->IsTopLevelDocument()});
  out.push_back({NavigatorAction::kDelete, "Delete", readOnly || !IsInstanceDeletable(document)});
}

// Entries that do not apply are grayed, not left out, so the list keeps its length and the tree
// menu's ids behind it do not shift.
void AddInstanceEntries(CInstance& instance, std::vector<NavigatorEntry>& out) {
  out.push_back(
      {NavigatorAction::kLocateAndShow, "Locate and Show", !IsDrawableKind(instance.GetKind())});
  out.push_back({NavigatorAction::kDelete, "Delete",
                 instance.IsDocumentReadOnly() || !IsInstanceDeletable(instance)});
}

}  // namespace

// The first matching test decides the whole list, so the order of the branches matters. A command
// id is a position in this list: BuildContextMenu numbers it and RunCommand builds it again to
// find the action, so both must get the same entries in the same order.
std::vector<NavigatorEntry> CNavigatorTree::ContextEntries(CInstance& instance, CInstance* via) {
  std::vector<NavigatorEntry> entries;
  if (instance.IsRemoteRelationship()) {
    AddRemoteRelationshipEntries(instance, entries);
  } else if (instance.GetKind() == URL) {
    AddUrlEntries(instance, via, entries);
  } else if (instance.IsTopLevelDocument()) {
    AddTopDocumentEntries(instance, entries);
  } else if (instance.IsDocument()) {
    AddDocumentEntries(instance, entries);
  } else {
    AddInstanceEntries(instance, entries);
  }
  return entries;
}

// --- Double click and context menu -----------------------------------------------------------

void CNavigatorTree::ShowItem(NavigatorItem& item) {
  CInstance* shown = item.instance;
  if (!IsLive(shown)) return;
  // Moves shown on to what a relationship leads to. If it is still a relationship afterwards,
  // there is no target to show and the double click does nothing.
  FollowRelationship(shown);
  if (shown->IsRelationship()) return;
  CzARNWin32Doc* document = DocumentOf(*shown);
  if (document == nullptr) return;
  IDocumentView* view = nullptr;
  document->ShowView(shown, view, 1, false);
}

bool CNavigatorTree::PrepareContextMenu(NavigatorItem* item) {
  // Cleared before the tests, so that a refused item leaves no earlier context for a later command
  // to act on.
  context_ = nullptr;
  contextVia_ = nullptr;
  if (item == nullptr || item == &top_ || !IsLive(item->instance)) return false;
  if (view_) view_->SelectItem(*item);
  CInstance* shown = item->instance;
  FollowRelationship(shown);
  context_ = shown;
  // Keeps the item's own instance from before the relationship was followed; the URL entries need
  // it to check the relationship that led there. It equals context_ when nothing was followed.
  contextVia_ = item->instance;
  return true;
}

// Tested at each use, because the instance may be deleted between the building of the menu and the
// choice of a command.
CInstance* CNavigatorTree::GetContextInstance() const {
  return IsLive(context_) ? context_ : nullptr;
}

void CNavigatorTree::BuildContextMenu(IPopupMenu& menu) {
  CInstance* instance = GetContextInstance();
  if (instance == nullptr) return;
  // The built-in entries take the ids from kFirstCommand on, and id is left at the first free one
  // for the tree menu. With two entries these are kFirstCommand and kFirstCommand + 1, and the
  // options start at kFirstCommand + 2.
  unsigned id = kFirstCommand;
  for (const NavigatorEntry& entry : ContextEntries(*instance, contextVia_))
    menu.AppendItem(entry.grayed ? MF_GRAYED : MF_STRING, id++, entry.text, -1);
  menu.AppendSeparator();
  if (CMenuDef* options = instance->GetTreeMenu()) {
    // The pre-conditions, like the options, see the context instance and no view.
    CDocumentCommandScope context(DocumentOf(*instance), nullptr, instance);
    options->BuildPopup(menu, id, kLastCommand, instance);
  }
}

// --- Commands --------------------------------------------------------------------------------

void CNavigatorTree::RunCommand(unsigned id) {
  CInstance* instance = GetContextInstance();
  if (instance == nullptr || id < kFirstCommand || id > kLastCommand) return;
  CzARNWin32Doc* document = DocumentOf(*instance);
  if (document == nullptr) return;
  // Built afresh, so the graying tested below reflects the instance's state now and not when the
  // menu opened.
  const std::vector<NavigatorEntry> entries = ContextEntries(*instance, contextVia_);
  const std::size_t offset = id - kFirstCommand;
  bool purge = true;
  if (offset < entries.size()) {
    // A key or a stale menu reaches here past the graying.
    if (!entries[offset].grayed) RunEntry(entries[offset], *instance, *document, purge);
  } else if (CMenuDef* options = instance->GetTreeMenu()) {
    // Options count from zero behind the built-in entries: for a URL with its two entries, offset
    // 1 is "Delete Reference" and offset 2 becomes option 0.
    int index = static_cast<int>(offset - entries.size());
    CDocumentCommandScope context(document, nullptr, instance);
    options->RunOption(instance, index);
  }
  // The scope above has ended, so the caller's command view and instance are back before instances
  // are freed. When purge is false the document itself may be gone and must not be touched.
  if (purge) document->PurgeDeletedInstances();
}

// Only closing a document changes purge; the other actions leave it as the caller set it.
void CNavigatorTree::RunEntry(const NavigatorEntry& entry, CInstance& instance,
                              CzARNWin32Doc& document, bool& purge) {
  IDocumentView* view = nullptr;
  switch (entry.action) {
    case NavigatorAction::kOpenToEdit:
    case NavigatorAction::kOpenToView:
      OpenLinkedProject(instance, document, entry.action == NavigatorAction::kOpenToEdit);
      break;
    case NavigatorAction::kOpenUrl:
      if (const error_t failed = document.OpenUrl(&instance); failed != ERR_NONE)
        ShowErrorWithMessage(failed, kOpenUrlFailure);
      break;
    case NavigatorAction::kShowDocument:
      document.ShowView(&instance, view, 2, false);
      break;
    case NavigatorAction::kLocateAndShow:
      document.ShowView(&instance, view, 1, false);
      break;
    case NavigatorAction::kCloseDocument:
      purge = CloseDocument(instance, document);
      break;
    case NavigatorAction::kSaveDocument:
    case NavigatorAction::kSaveProjectAs:
      SaveDocument(instance, document, entry.action == NavigatorAction::kSaveProjectAs);
      break;
    case NavigatorAction::kDuplicate: {
      CInstance* copy = nullptr;
      // The copy goes under the original's own parent, and a failure is shown to the user without
      // stopping the purge that follows.
      if (const error_t failed = document.Clone(&instance, instance.GetParent(), copy);
          failed != ERR_NONE) {
        ShowScriptError(failed, nullptr, 0, MB_ICONEXCLAMATION);
      }
      break;
    }
    case NavigatorAction::kDeleteRelationship:
    case NavigatorAction::kDelete:
      DeleteContext(instance, document, false);
      break;
    case NavigatorAction::kDeleteReference:
      DeleteContext(instance, document, true);
      break;
  }
}

void CNavigatorTree::OpenLinkedProject(CInstance& relationship, CzARNWin32Doc& document,
                                       bool edit) {
  CInstance* root = nullptr;
  const error_t result = document.LoadSubProject(&relationship, root, edit);
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, edit ? kOpenForEditFailure : kOpenForViewFailure);
    return;
  }
  // The linked project may load without giving a root, in which case no window is opened.
  IDocumentView* view = nullptr;
  if (root != nullptr) document.ShowView(root, view, 2, false);
}

// Whether the purge may run afterwards: not once the application's project is closed, whose
// document may be gone.
bool CNavigatorTree::CloseDocument(CInstance& root, CzARNWin32Doc& document) {
  CzARNWin32App* application = CzARNWin32App::Current();
  // Both tests are needed: one document can hold further roots beside the project's own, and
  // closing one of those must not close the application's project. They take the path below, after
  // which the document is still there and the purge may run.
  if (application && application->GetCurrentDocument() == &document &&
      document.GetProjectRoot() == &root) {
    application->CloseCurrentProject();
    return false;
  }
  bool cancelled = false;
  bool declined = false;
  const error_t result =
      document.ConfirmSaveBefore(&root, CzARNWin32Doc::kClosingAction, cancelled, declined);
  // A save that failed keeps the project open: closing it would lose the changes.
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, CzARNWin32Doc::kSaveAndCloseFailure);
    return true;
  }
  // Only a cancel stops the closing; declined is not looked at, so the root is closed then too.
  if (cancelled) return true;
  if (const error_t failed = document.CloseProjectRoot(&root); failed != ERR_NONE)
    ShowErrorWithMessage(failed, CzARNWin32Doc::kCloseFailure);
  return true;
}

void CNavigatorTree::SaveDocument(CInstance& root, CzARNWin32Doc& document, bool saveAs) {
  // The application's own project is saved as its File menu saves it, so that its path name
  // follows a new file; a failure keeps the Navigator's text.
  CzARNWin32App* application = CzARNWin32App::Current();
  // All conditions must hold for the application's path; a linked root in the same document, for
  // example, is saved through the store instead.
  if (application && application->GetCurrentDocument() == &document &&
      document.GetProjectRoot() == &root && application->HasUserProject()) {
    if (saveAs) {
      application->OnSaveProjectAs(kSaveFailure);
    } else {
      application->OnSaveProject(kSaveFailure);
    }
    return;
  }
  CLinkRecord* record = document.GetStore().FindByTarget(&root);
  // Stays the result when the store has no link record for root, so the user gets an error instead
  // of a silent return.
  error_t result = ERR_ILLEGAL_INSTANCE;
  if (record != nullptr)
    result = saveAs ? document.GetStore().SaveDocumentAs(*record)
                    : document.GetStore().SaveDocument(*record);
  if (result != ERR_NONE) ShowErrorWithMessage(result, kSaveFailure);
}

// The reference flag changes only the question asked; the deletion after it is the same for both.
void CNavigatorTree::DeleteContext(CInstance& instance, CzARNWin32Doc& document, bool reference) {
  std::string question;
  if (reference) {
    const auto* url = dynamic_cast<const CUrlInstance*>(&instance);
    question = "Are you sure you want to delete reference to '" +
               (url ? url->GetUrl() : std::string()) + "' ?";
  } else {
    question = "Are you sure you want to delete '" + instance.GetName() + "' ?";
  }
  // Any answer but Yes leaves everything as it is.
  if (UserInterface().MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION,
                                 BoxOwner::MainWindow) != IDYES) {
    return;
  }
  // The box ran a loop: the instance may have gone meanwhile.
  if (!IsLive(&instance)) return;
  // Taken before the deletion, after which the instance can no longer be asked. The parent is
  // tested for life below, since the deletion may have taken it along.
  CInstance* parent = instance.GetParent();
  // The document's delete checks again what the graying checked when the menu was built.
  if (document.DeleteInstance(&instance, true) != ERR_NONE) return;
  if (IsLive(parent)) document.NotifyInstanceChanged(parent, true, nullptr);
  // The whole tree is refreshed, not just the parent's item, as the deleted instance may have been
  // listed in other places.
  RefreshAll();
}

}  // namespace zarn
