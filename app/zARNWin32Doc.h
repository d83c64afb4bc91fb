// CzARNWin32Doc: the project document. It owns the open project (its entry link, the registry
// of open project documents, the undo history, the deleted instances waiting for the purge),
// broadcasts update hints to the views and form windows, and is the interface through which
// scripts, views, forms and services change the project.
// Files: zARNWin32Doc.cpp (members, hints, housekeeping, idle work, undo and redo),
// zARNWin32DocLifecycle.cpp (new, load, import, close, save question, mail, help instance),
// zARNWin32DocRoots.cpp (loaded project roots, sub-projects, the message server),
// zARNWin32DocInstances.cpp (creating instances and reaching their properties),
// zARNWin32DocViews.cpp (windows, views and help pages), zARNWin32DocDiagrams.cpp (hit tests,
// placement, positions, z order, images, refreshing pasted instances), zARNWin32DocLinks.cpp
// (link styles, decorators, ends and points), zARNWin32DocForms.cpp (form views and what
// forms ask).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentSeams.h"
#include "diagram/DrawableKindSeams.h"
#include "forms/FormDocument.h"
#include "model/InstanceSeams.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/UndoHistory.h"
#include "platform/DC.h"
#include "platform/Document.h"
#include "script/ScriptModel.h"

namespace zarn {

class CLink;
class CMetaModel;
class CMetaType;
class CNavQuery;
class CObjectList;
class CRemoteHeteroRel;
class CReport;
class CRemoteRelationship;
class CTree;
class CXmlStream;

// The hints of every broadcast; receivers test hint & ~HINT_VIEWS_ONLY.
enum update_hint_t : long {
  HINT_CHANGED = 0,
  HINT_DELETED = 1,
  HINT_FIND_VIEW = 2,
  HINT_FIND_ACTIVE_VIEW = 4,
  HINT_MODE_CHANGED = 8,
  HINT_PAGE_SIZE = 16,
  HINT_CLIPBOARD = 32,
  HINT_IDLE = 64,
  // Every root instance was replaced: receivers find theirs again by the oid they kept.
  HINT_RELOADED = 128,
  // Keeps the hint from the form windows opened by scripts; the views and the forms shown
  // inside diagrams still receive it.
  HINT_VIEWS_ONLY = 0x100,
};

// State of an interactive placement.
enum placement_state_t : int { PLACEMENT_PENDING = 0, PLACEMENT_PLACED = 1, PLACEMENT_CANCELLED = -1 };

class CzARNWin32Doc : public CDocument,
                      public IScriptModel,
                      public IInstanceOwner,
                      public ILinkedDocumentsOwner,
                      public IDrawablePositioner,
                      public IFormDocument {
 public:
  // The texts of the save question and of the failures of closing.
  static constexpr const char* kClosingAction = "closing ?";
  static constexpr const char* kSaveAndCloseFailure = "Unable to save and close project";
  static constexpr const char* kCloseFailure = "Unable to close project";
  static constexpr const char* kHelpTypeName = "zARN_Help";
  static constexpr const char* kHelpInstanceName = "Help";

  // The document also serves the position setters of the drawables it owns, and answers the
  // navigation's question which objects are live collections (registered while it lives).
  explicit CzARNWin32Doc(IProjectApplication& application);
  // Deletes the entry link, the queries and collections, tells the views HINT_IDLE, destroys
  // the closed forms, has the open ones forget it and purges the deleted instances.
  ~CzARNWin32Doc() override;

  // --- What the document holds

  CRemoteHeteroRel* GetRootLink() const override { return rootLink_.get(); }
  // The project root: the document the entry link's record holds; null without one.
  CInstance* GetProjectRoot() const;
  // The file of the open project that instance lies in; empty while that project has none.
  std::string ProjectFileOf(const CInstance& instance) const;
  CLinkedDocuments& GetStore() { return store_; }
  CUndoHistory& GetUndoHistory() { return undo_; }
  IMessageServer& GetMessageServer() { return *server_; }
  bool IsRestoring() const { return restoring_; }

  // Form windows opened by scripts and those shown inside diagrams; both lists hold, not own.
  std::vector<IFormView*>& GetScriptFormViews() { return scriptForms_; }
  std::vector<IFormView*>& GetDrawableFormViews() { return drawableForms_; }
  // The slots of the find-view protocol and of a running menu or toolbar command.
  IDocumentView* GetFoundView() const { return foundView_; }
  void SetFoundView(IDocumentView* view) { foundView_ = view; }
  // Ends an interactive placement: a null point cancels it (PLACEMENT_CANCELLED); otherwise it
  // is placed at point, and with bend points (x, y pairs) the source and target are kept and the
  // placement points become the bend points followed by the point.
  void SetPlacementResult(const CPoint* point, const std::vector<std::int32_t>* bendPoints,
                          CInstance* source, CInstance* target);
  int GetPlacementState() const { return placementState_; }
  // A placement waits for the user (CreateViaDiagram's loop runs).
  bool IsPlacing() const { return placing_; }
  // More script runs are in progress than the caller's own, so a script is suspended under the
  // work in progress (waiting in a modal form, a dialog or a box). It returns to the project's
  // objects, this document and their meta-models: meanwhile the project does not close and
  // nothing parked or released is freed.
  static bool IsScriptWaiting(int ownRuns = 0);
  IDocumentView* GetCommandView() const { return commandView_; }
  void SetCommandView(IDocumentView* view) { commandView_ = view; }
  CInstance* GetCommandInstance() const { return commandInstance_; }
  void SetCommandInstance(CInstance* instance) { commandInstance_ = instance; }

  // --- Hints and housekeeping

  // The views (sender excepted), then the drawable form views, then, unless the hint carries
  // HINT_VIEWS_ONLY, the script form views, each with (sender, hint, instance).
  void BroadcastHint(IDocumentView* sender, long hint, CInstance* instance);
  // 86 for an instance of no open project; else HINT_CHANGED, and with refreshNavigator the
  // Navigator relabels it when it shows the instance's project. 0.
  error_t NotifyInstanceChanged(CInstance* instance, bool refreshNavigator,
                                IDocumentView* sender) override;
  void NotifyClipboardChanged(IDocumentView* sender);
  // HINT_DELETED for the instance (or each of its children), unless an undo state is being
  // restored.
  void NotifyInstanceDeleted(CInstance* instance);
  void NotifyChildrenDeleted(CInstance* instance);
  // Takes a detached instance until the next purge; the Message Window and the Navigator
  // forget it.
  void ParkDeletedInstance(CInstance* instance) override;
  // Deletes the parked instances, oldest first, and takes every freed instance out of the
  // collections, then purges the meta-models released meanwhile; nothing while a script
  // waits, so that the next purge after the wait frees them.
  void PurgeDeletedInstances();
  CInstance* FindInstanceByOid(std::uint32_t oid) const;
  // Destroys each script form view that reports itself closed, looking again after each.
  void DropClosedForms();
  // Every open form forgets the document and its object; the script forms' frames go (once
  // the event loop is back). Before the document is handed away its meta-model may go, and
  // with it the forms' definitions.
  void LetGoOfForms();
  // The application's idle pass count (1, 2, 3, ...): more idle time wanted.
  bool IdleWork(long count);
  // The project root changed since the last undo state, which idle work has not stored yet.
  bool HasChangesSinceState() const;
  // Brings the state before (or, with redo, after) the current one back into a new project
  // root. Changes not yet stored as a state are stored first, so an undo takes them back and a
  // redo cannot drop them. 0 also when there is no such state; a failure leaves the project as
  // it was and is the result (the history's error).
  error_t UndoRedo(bool redo);

  // --- Project lifecycle

  error_t InitNewProject(const char* projectName, CMetaModel* metaModel,
                         const char* rootTypeName, int ignoredFlag, bool withHelp);
  error_t LoadProject(std::uint32_t projectId, const char* projectName, CMetaModel* metaModel,
                      const char* rootTypeName, std::uint32_t version, bool edit,
                      bool& notFound);
  error_t ImportProject(CXmlStream& stream, const char* projectName, CMetaModel* metaModel,
                        const char* rootTypeName, int ignoredFlag);
  // true when the project was closed; a refused or failed save keeps it open, and so does a
  // placement or any other script waiting for the user.
  bool CloseProject();
  error_t ConfirmSaveBefore(CInstance* rootDocument, const char* action, bool& cancelled,
                            bool& declined);
  error_t ConfirmSaveBefore(CInstance& root, const char* action, bool& cancelled,
                            bool& declined) override {
    return ConfirmSaveBefore(&root, action, cancelled, declined);
  }
  // Hands record's project to the mail composer as an attachment named after its root.
  error_t MailProject(CLinkRecord& record) override;
  // Storing writes the project being mailed; loading reads nothing (LoadProject reads).
  void Serialize(CArchive& archive) override;
  void DeleteContents() override;
  error_t CreateHelpInstance(CInstance* parent, CInstance*& out);
  // The project root's help instance, made when there is none; null without a project.
  CInstance* FindHelpInstance();

  // --- Loaded project roots (86 without a record, 93 for no top-level document)

  error_t SaveProjectRoot(CInstance* root);
  error_t CloseProjectRoot(CInstance* root);
  error_t DeleteProjectRoot(CInstance* root);
  error_t ChangeRootPermissions(CInstance* root);
  error_t SetProjectMode(CInstance* root, bool edit, CInstance*& newRoot);
  error_t UpgradeToEdit(CLinkRecord* record, bool& done);
  error_t DowngradeToView(CLinkRecord* record, bool& done);
  bool HasEditableLinkedDocument(CLinkRecord* record, bool modifiedOnly);
  error_t OpenSubProject(CInstance* relationship, CInstance*& root, bool inheritMode, bool edit);
  error_t LoadSubProject(CInstance* relationship, CInstance*& root, bool edit);

  // --- Windows, views and help pages

  // A new window on a DIAGRAM or TEXTBOX instance through its kind's template; null for every
  // other kind and when none can be made.
  IDocumentView* OpenInstanceWindow(CInstance* documentInstance, bool maximise);
  // The view showing the document instance: the active view when it does, else the first view
  // (or, without viewsOnly, form window) that answers, which activates and restores its frame.
  // Null when none does.
  IDocumentView* FindInstanceView(CInstance* documentInstance, bool viewsOnly);
  // 86, 97 for an instance without enclosing document. Mode 2 opens a new window; other modes
  // take a found view (its frame maximised on request), else mode 1 opens a window and mode 0
  // leaves view null. A view that results scrolls a drawable into sight.
  error_t ShowView(CInstance* instance, IDocumentView*& view, int mode, bool maximise);
  // The diagram view scrolls a drawable of its diagram into sight; nothing for others.
  void BringIntoView(CInstance* instance, IDocumentView* view);
  // A page of the program's help folder ("/..."; it must exist, else 85) or any other address,
  // shown in the project's help instance (85 without one); an empty page does nothing.
  error_t ShowHelp(const std::string& page, bool maximise);
  // As ShowHelp for a page of the instance's meta-model (null: its type's help page): 86.
  error_t ShowMetaModelHelp(CInstance* instance, const char* page, bool maximise);

  // --- Diagrams (coordinates in model units)

  // The topmost drawable hit at the absolute point in the diagram of instance (a DIAGRAM or a
  // drawable: 86 otherwise) that is not instance and, with a filter, of its type or one derived
  // from it; null when none.
  error_t GetInstanceAt(CInstance* instance, CMetaType* filter, std::int32_t x, std::int32_t y,
                        CInstance*& out);
  // The selected instance (of the named type) in the view of the running meta-model command's
  // diagram; null and 0 while none runs. 97, 86, 89 for the type.
  error_t CheckSelection(const char* typeName, bool unique, CInstance*& out);
  // A new drawable of the type placed by the user in parent's diagram: 88, 112, 116 for a bad
  // source, 89, 113 without a view, 115 for a link end in a link, then CreateInstance's error.
  // 0 with a null out when the user cancels, the view declines or the view goes.
  error_t CreateViaDiagram(const std::string& typeName, CInstance* parent, CInstance* source,
                           int flag, CInstance*& out);
  // Moves a drawable (not a link) to (x, y), relative to its parent, as a drag would, its
  // links following; a width or height that is not negative resizes it by its bottom-right
  // handle. 86, 112, 85. No hint is broadcast.
  error_t SetInstancePosition(CInstance* drawable, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height);
  error_t SetInstancePosition(CDrawable& drawable, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height) override;
  // One step or (absolute) all the way to the front or back: 86, 94, 112. No hint.
  error_t ChangeZOrder(CInstance* drawable, bool toFront, bool absolute);

  // --- Links (each: 86 for no live instance, 87 for one that is no LINK; the changing ones 112
  // when read-only, and on success the link's document is marked modified and the link changed)

  // The middle, source-end and destination-end styles by name ("NONE", "SOLID", "DOT", "DASH",
  // "DOT_DASH"), a set flag making that end's zone short: 166 for any other name, nothing
  // changed.
  error_t SetLinkStyle(CInstance* link, const std::string& lineStyle,
                       const std::string& sourceStyle, const std::string& targetStyle,
                       bool sourceFlag, bool targetFlag);
  // flags bit 0 the source end (else the destination end), bit 1 centred: 124 for a style name
  // that no decorator has, 1 when memory runs out.
  error_t AddDecorator(CInstance* link, int flags, const std::string& style, std::int32_t length,
                       std::int32_t width, std::int32_t gap);
  // The decorators of that end and style among the centred or the others: 124. Changes nothing.
  error_t CountDecorators(CInstance* link, int flags, const std::string& style, int& count);
  // The first decorator of that end and style (124 for no such style) or, with a null style,
  // every decorator of both ends; removed says whether any went.
  error_t RemoveDecorator(CInstance* link, int flags, const char* style, bool& removed);
  // Connects the link to two instances of its diagram, its end points put on their shapes:
  // 116 (117) for a source (target) that is not live, is no diagram or drawable, or lies in
  // another diagram, each test made for both before the next; then 115 for an end that is a
  // link or lies inside one.
  error_t SetLinkEnds(CInstance* link, CInstance* source, CInstance* target);
  // Moves point number (from 1, -1 the last) to the absolute (x, y): 121 for no such point.
  error_t SetLinkPoint(CInstance* link, int point, std::int32_t x, std::int32_t y);
  // Inserts (x, y) into segment index + 1, the last segment for a negative index: 121 at the
  // maximum of points.
  error_t AddLinkPoint(CInstance* link, int index, std::int32_t x, std::int32_t y);
  // With distance 0 point number index (from 1, 0 the last); else the point distance along the
  // path, from the end for a negative index, the distance kept within the path. 121 for no such
  // point.
  error_t GetLinkPoint(CInstance* link, int index, std::int32_t& x, std::int32_t& y,
                       std::int32_t distance);

  // --- Images of nodes and pictures (86; 87 for other kinds)

  // 112 read-only; the loader's error. Success marks the document modified, the instance
  // changed and broadcasts HINT_CHANGED for it.
  error_t LoadImage(CInstance* instance, const std::string& file);
  // The writer's error; 108 without an image.
  error_t SaveImage(CInstance* instance, const std::string& file);
  // 86 and 87 before 112; then as LoadImage, whether or not there was an image.
  error_t UnloadImage(CInstance* instance);

  // A BMP file of a diagram or of one drawable of it at scale (0 or less: 1): 86, 87, 1 when
  // the bitmap cannot be made (also when its size passes kMaxDibBytes), 38, the write's error.
  error_t OutputDiagram(CInstance* instance, const std::string& file, float scale);
  // After a paste or copy: the subtree's references resolved, its old oids cleared, its
  // relationships bound again; then HINT_CHANGED and the Navigator's refresh. 86.
  error_t RefreshInstance(CInstance* instance, bool byOldOidThenOid);
  // The meta types' reference resolution over the subtree, depth first: by old oid, then by
  // oid with the flag, else by old oid only.
  static void ResolveReferencesTree(CInstance* instance, bool byOldOidThenOid);

  // --- The script message server

  error_t StartRemoteCommands(const char* port) override;
  void StopRemoteCommands() override;
  // Runs every queued text, oldest first, on the project root while the server listens.
  void ProcessServerMessages();

  // --- Finding types

  // 97 for the entry link, 86 for no live instance, 89 for no type of that exact name in the
  // instance's meta-model.
  error_t FindMetaType(const std::string& typeName, CInstance* instance, CMetaType*& out);
  // FindMetaType, then whether the named type is the instance's type or one of its ancestors.
  error_t IsKindOf(CInstance* instance, const std::string& typeName, bool& out);

  // --- Creating instances

  // The parent is checked in this order: 97 for the entry link, 88 for no live instance (or
  // one being deleted), 112 read-only; 89 for no such type in its meta-model; 88 for a LINK
  // outside a diagram or a drawable outside a diagram or drawable; 85 when it cannot be made;
  // then its property instances' errors. Marks the parent's document modified and the parent
  // changed.
  error_t CreateInstance(const std::string& typeName, CInstance* parent, CInstance*& out,
                         bool fireCreateEvent, bool propertyInstance) override;
  // A relationship from source (its parent) to target: 97, 86 (also for a relationship as
  // source), 112, 89, 95 for a type of the wrong kind; local within one top document
  // ("LOCAL_REL" by default), else remote through the target's record (one more reference).
  error_t CreateRelationship(CInstance* source, CInstance* target, const char* typeName,
                             CInstance*& out);
  // A new "LB_item" under a LISTBOX: 88, 112, 85 (also when the list refuses it).
  error_t AddListBoxItem(const std::string& text, CInstance* list, CInstance*& item);
  // 86, 88 (no live parent, a relationship, or one that cannot hold the instance), 112; then
  // CloneInstance.
  error_t Clone(CInstance* instance, CInstance* newParent, CInstance*& copy);
  // Copies the subtree through its binary record under newParent (null: its own parent); under
  // the same parent the copy is named "Duplicate of " plus the name.
  error_t CloneInstance(CInstance* instance, CInstance* newParent, CInstance*& copy);
  // Embedded relationships are not supported: 0, nothing made, nothing removed.
  error_t CreateEmbedded(const CScriptValue& first, const CScriptValue& second,
                         const CScriptValue& third, CInstance*& out);
  error_t RemoveEmbedded(const CScriptValue& first, const CScriptValue& second);
  // A new project under a remote relationship of parent: 88, 102, 112, then the relationship's
  // and the store's errors, each undoing what was made. metaModelName null: the parent's.
  error_t CreateSubProject(CInstance* parent, const char* projectName, const char* metaModelName,
                           const char* rootTypeName, CInstance*& out);
  // As CreateSubProject for the repository's choice, asking again after each failure; 0 with
  // a null out when nothing is chosen.
  error_t CreateSubProjectViaDialog(CInstance* parent, const char* typeFilter, CInstance*& out);
  // A remote relationship to a project the repository picks, not opened; 0 with a null out
  // when nothing is picked.
  error_t CreateLinkToProject(CInstance* parent, CInstance*& out);
  static constexpr const char* kDuplicatePrefix = "Duplicate of ";
  static constexpr const char* kSubProjectFailure = "Unable to create project";

  // --- Deleting instances

  // 97, 86, 98 for a top-level document, 99 for a property instance, 112; then RemoveInstance
  // and the Navigator refreshes all. With announce, HINT_DELETED goes out once the checks have
  // passed: a refused delete leaves the windows and forms that show the instance open.
  error_t DeleteInstance(CInstance* instance, bool announce = false);
  // 97, 86, 112; RemoveInstance for each child that is not a property instance, in order,
  // until the first error; the instance's document is marked modified and the instance
  // changed. With announce, each child is announced just before it is removed, so children
  // that stay are not.
  error_t DeleteChildren(CInstance* instance, bool announce = false);
  // Runs the delete events, removes the attached links, detaches the instance and parks it.
  // 0 at once for an instance being or already deleted. A failed walk (1, or a link's error)
  // leaves the instance in place as it was before: its marks cleared and its detached local
  // relationships among their targets' referrers again; what the scripts did stays done.
  error_t RemoveInstance(CInstance* instance);
  // Marks the instance and its subtree deleted, has their referrers handle it, detaches the
  // relationships and runs each delete event, depth first; 1 when one fails, which puts the
  // marks and the detached relationships back.
  error_t FireDeleteEvents(CInstance* instance);
  // Removes every link of the instance's diagram whose end is the instance or lies in it,
  // each announced first; the first error.
  error_t RemoveAttachedLinks(CInstance* instance);

  // --- Properties

  CLinkRecord* FindLinkRecord(const CInstance* topDocument) const override;
  // 86 for no live instance; writing: 112 read-only, then the property's own errors; a write
  // marks the instance's document modified and the instance changed.
  error_t AccessProperty(CInstance* instance, const char* name, CScriptValue& value, bool set);
  // The dotted path from instance: each step's value must be a live instance (44 for a value
  // of no object type, 86 for a stale one); the last property is read or written (112 when
  // that last instance is read-only).
  error_t AccessPropertyByPath(CInstance* instance, const std::string& path, CScriptValue& value,
                               bool set) override;
  // As the read of AccessPropertyByPath; only whether it succeeded.
  bool GetPropertyByPath(CInstance* instance, const std::string& path, CScriptValue& out);
  // head := path up to its first "."; path := the rest without its leading dots. Whether a
  // rest remains.
  static bool SplitPropertyPath(std::string& path, std::string& head);

  // --- Forms and iterators (zARNWin32DocForms.cpp)

  // The document whose meta-model program object's type runs in: the forms' way to the
  // document, registered at start-up. Null when none.
  static IFormDocument* OfFormObject(CInstance& object);
  // A new window of the instance's user form of that name: 86, 122, 85 when it cannot be
  // loaded; a standard dialog form runs at once for the instance (out null, 0). Closed forms are
  // destroyed first. With modal, unless the main window is modal already, waits until the
  // form is closed or destroyed. out: the view, null when it went meanwhile or none was made.
  error_t ShowForm(CInstance* instance, const std::string& formName, IFormView*& out, bool modal);
  // 123 unless formView is a script form view; it closes, writing back only with exchange.
  error_t DeleteForm(IDocumentView* formView, bool exchange);
  // 123 unless formView is a script or drawable form view; 172 for no item of that name.
  error_t FindFormItem(IDocumentView* formView, const std::string& name, CFormNode*& out);
  // 123 as FindFormItem; a set "Visible" or "Focus" takes an INTEGER (176) and the view (175
  // for a node not in it); every other name goes to the item: 175 without one, 176 when it
  // refuses, 85.
  error_t AccessFormItemProperty(IDocumentView* formView, CFormNode* node, const char* name,
                                 CScriptValue& value, const CScriptValue* extra,
                                 bool set) override;
  // A form view's window properties (176, 85); a loaded meta-model's standard dialog form
  // answers through its running dialog (123 while none runs); anything else 123.
  error_t AccessFormProperty(void* form, const char* name, CScriptValue& value,
                             const CScriptValue* extra, bool set);
  // 123 as FindFormItem, 175 unless the node's item is a GRID of the view, 85.
  error_t SetGridCell(IDocumentView* formView, CFormNode* node, int row, int column,
                      const std::string& text);
  error_t GetGridCell(IDocumentView* formView, CFormNode* node, int row, int column,
                      std::string& out);
  // The form views' own registration: each joins its list when made and leaves it when
  // destroyed. Adding one already there keeps one entry; false when memory runs out.
  bool AddFormView(IFormView* view);
  bool AddDrawableFormView(IFormView* view);
  // True when the view was there.
  bool RemoveFormView(IFormView* view);
  bool RemoveDrawableFormView(IFormView* view);
  // The script form view (with drawableToo, also the drawable one) that formView is; null for
  // none. formView is compared, never followed.
  IFormView* FindFormView(const void* formView, bool drawableToo) const;

  // --- Collections, iterators and lists (zARNWin32DocCollections.cpp)
  //
  // Scripts hold collections and iterators by pointer: every operation finds the pointer in
  // the document's lists before it reads through it. A collection holds instances without
  // owning them; a collection of collections holds plain collections of the document.

  // A new empty collection (of collections) kept by the document: 85 without memory.
  error_t CreateCollection(CTree*& out, bool allowDuplicates);
  error_t CreateCollectionOfCollections(CObjectList*& out, bool allowDuplicates);
  // 2 for a collection of collections of the document, 1 for a collection, else 0; pointer is
  // compared by address only.
  int GetCollectionKind(const void* pointer) const;
  // Empties the collection; a collection of collections with deleteMembers first deletes its
  // members that are collections of the document. False for no collection of the document.
  bool RemoveAllElements(void* collection, bool deleteMembers);
  // Deletes the collection (and, for a collection of collections with deleteMembers, its
  // member collections); a deleted collection leaves every collection that held it. False
  // for no collection of the document.
  bool DeleteCollection(void* collection, bool deleteMembers);

  // An iterator from start (an instance, or a collection of the document, whose members it
  // walks, step ignored) along step: "child", "parent", "source", a computed relationship of
  // start's type, a relationship type's name or inverse name (118 for none). 97, 86; with
  // sortProperty, SortIterator's errors. The document keeps it until DeleteIterator.
  error_t CreateIterator(CObject* start, const char* step, CMetaType* filter,
                         const char* sortProperty, bool ascending, CNavQuery*& out) override;
  // The iterator's current result (an instance or, over a collection of collections, a
  // collection), the iterator moving on: 119 for an iterator the document does not keep and
  // at the end; 85 without memory, which discards the iterator.
  error_t GetNextInstance(CNavQuery* query, CObject*& out);
  // As above, passing over results that are no instances.
  error_t GetNextInstance(CNavQuery* query, CInstance*& out) override;
  // The results from the current one on (a sorted iterator: all of them), the iterator not
  // moving: 119 for one the document does not keep or without a current result; 85.
  error_t CountInstances(CNavQuery* query, int& count);
  error_t IsPositionValid(CNavQuery* query, bool& valid);
  // 119 for an iterator the document does not keep (also one it already discarded).
  error_t DeleteIterator(CNavQuery* query) override;
  // Freezes the results and orders them by the value at propertyPath, stable, the iterator
  // rewound to the first: 119 for one the document does not keep, 120 for a value that
  // cannot be read or compared with its neighbour, 85.
  error_t SortIterator(CNavQuery* query, const char* propertyPath, bool ascending);
  // The user's choice among what step reaches from start, of the named type, in a list
  // titled title; null when none. 97, 86, 89 (the last two not for a collection start), then
  // CreateIterator's errors.
  error_t ShowList(CObject* start, const char* title, const char* step, const char* typeName,
                   CInstance*& out);

  // --- Scripts, programs and URLs

  // 86, else the text's result run as an event handler of the instance.
  error_t ExecScript(CInstance* instance, const std::string& text);
  // Starts arguments[0] with arguments: 129, 130, 131 or 1 when it cannot start; waiting,
  // 133 when it ends with a non-zero code or by a signal.
  error_t SpawnProgram(const std::vector<std::string>& arguments, bool wait);
  // Has the desktop open a URL instance's URL or a BLOB's file (CBlob::FileLocation): 86, 87
  // for any other kind, 138 for a BLOB path that names no file (refused by the project, or
  // relative while the project has no file), else the shell's result as an error number.
  error_t OpenUrl(CInstance* instance);
  // Only check the instance: 86, 87 unless it is a TEXTBOX.
  error_t ScrollTo(CInstance* instance, const CScriptValue& position);
  error_t CheckSelectionTarget(CInstance* instance, int start, int end);

  // --- What the interpreter asks (handles are checked here)

  error_t AccessProperty(void* instance, const char* name, CScriptValue& value,
                         bool set) override;
  error_t NotifyInstanceChanged(void* instance, bool refreshNavigator) override;

  // --- What the registry of open projects asks

  CMetaModelRegistry* GetMetaModelRegistry() const override;
  IScriptModel* GetScriptModel() override { return this; }
  void BroadcastRootDeleted(CInstance& root) override;
  void RefreshNavigator() override { DocumentNavigator().RefreshAll(); }
  error_t OpenLinkedProject(CInstance& relationship) override;
  std::string GetDefaultFolder() const override { return application_.GetDefaultFolder(); }
  void ClearDefaultFolder() override { application_.ClearDefaultFolder(); }
  // The program's help pages, which the text views trust with the meta-models' own.
  std::string GetHelpFolder() const { return application_.GetHelpFolder(); }

  // --- Reports (zARNWin32DocReports.cpp)

  // 86, 154 for a name that names no report of the instance's meta-model (byte for byte); the
  // report printed or previewed by the main window's report view. 0.
  error_t PrintReport(CInstance* instance, const char* reportName, bool preview);
  // 86, 154 as above; the report written as HTML to path (38 when it cannot be opened).
  error_t GenerateHtml(CInstance* instance, const char* reportName, const std::string& path);
  // The application's repository user, for the reports' %USER%.
  std::string GetUserName() const override { return application_.GetUserName(); }

 private:
  // The report of that name for a live instance: 86, 154.
  error_t FindInstanceReport(CInstance* instance, const char* reportName, CReport*& out);

  // A new entry link of metaModel's hidden type for the named project; null when it cannot be
  // made.
  error_t MakeRootLink(CMetaModel& metaModel, const char* projectName);
  // Lets a partly made project go: its root released, the entry link detached and deleted.
  void DiscardRootLink();
  error_t FindRootRecord(CInstance* root, CLinkRecord*& record) const;
  // Makes restored, just read with walkOrder listing its tree, the project's root.
  error_t RestoreState(CInstance& restored, const std::vector<COidIndex::Entry>& walkOrder);
  // The touched project root as a new undo state (its touched byte then cleared).
  void StoreChangedState();
  void ClearWindowsAfterRelease();
  void ReleaseRootMetaModel();
  // Shared by the two ways of making a sub-project: the relationship, the new root, its
  // property and help instances, its creation event.
  error_t MakeSubProject(CInstance* parent, const std::string& projectName,
                         const std::string& metaModelName, const std::string& rootTypeName,
                         CInstance*& out);
  error_t CheckSubProjectParent(CInstance* parent) const;
  // The remote relationship under parent that names a project: the kind by the meta-model,
  // the creation event run.
  error_t MakeProjectRelationship(CInstance* parent, const std::string& projectName,
                                  const std::string& metaModelName, std::uint32_t version,
                                  const std::string& rootTypeName, CRemoteRelationship*& out);
  // Takes back a relationship that was made halfway: detached from its record, removed.
  void DiscardRelationship(CInstance* relationship);
  struct DeleteJournal;
  error_t WalkDeleteEvents(CInstance* instance, DeleteJournal& journal);
  void UndoDeleteWalk(DeleteJournal& journal);
  bool IsParked(const CInstance* instance) const;
  // Resolves, repaints and re-lists a parent that received a copy (RefreshInstance).
  void RefreshAfterCopy(CInstance* parent);
  // Marks the instance's document modified and the instance changed.
  static void MarkChanged(CInstance& instance);
  // Whether view is still one of this document's views.
  bool HasView(const IDocumentView* view) const;
  // The view that shows the diagram, opened when none does; null when none results.
  IDiagramWindow* DiagramWindowFor(CInstance* diagram, IDocumentView*& view);
  // CreateViaDiagram's wait for the user: the placement's state when the loop ends.
  int WaitForPlacement(IDocumentView* view);
  // The live LINK an operation works on (86, 87); with changing, 112 for a read-only one.
  error_t FindLink(CInstance* instance, bool changing, CLink*& link) const;
  // What links may join and drawables may be placed in: a DIAGRAM or a drawable.
  static bool IsDiagramOrDrawable(const CInstance& instance);
  // CreateViaDiagram's last part, once the placement and what it holds are checked again.
  error_t CreatePlaced(CMetaType& type, CInstance* parent, CInstance*& out);
  // The kept iterator that query names; null for none.
  CNavQuery* KeptQuery(const CNavQuery* query) const;
  void DiscardQuery(CNavQuery* query);
  // Restarts query along step from start (CreateIterator's step 3).
  error_t RestartAlongStep(CNavQuery& query, CInstance* start, const char* step,
                           const CMetaType* filter);
  error_t SortQuery(CNavQuery& query, const char* propertyPath, bool ascending);
  // Takes collection out of every collection that holds it, then out of its own list.
  void ForgetCollection(const CObject* collection);
  void DeleteMemberCollections(CTree& collectionOfCollections);
  // Takes out of every collection each item that is no live instance nor collection.
  void DropFreedMembers();
  // While a document lives, walks over collections of collections ask the live documents
  // whether a member is one of their collections.
  void JoinCollectionCheck();
  void LeaveCollectionCheck();
  // The choice of a temporary LIST form titled title among the iterator's results.
  error_t RunListSelection(const char* title, CNavQuery& query, CInstance*& out);

  // Destroyed in reverse order: the point array first, the store last.
  CLinkedDocuments store_;
  CUndoHistory undo_;
  std::vector<CInstance*> deleted_;  // owned
  std::vector<IFormView*> scriptForms_;
  // Modal forms whose ShowForm still waits: kept when closed, so the caller gets them back.
  std::vector<const IFormView*> modalWaits_;
  std::vector<IFormView*> drawableForms_;
  std::vector<std::unique_ptr<CNavQuery>> queries_;
  std::vector<std::unique_ptr<CObject>> collections_;
  std::vector<std::unique_ptr<CObject>> collectionsOfCollections_;
  std::unique_ptr<IMessageServer> server_;
  // ProcessServerMessages is running: a box of one of its texts must not start the next.
  bool processingServerMessages_ = false;
  std::vector<std::uint32_t> placementPoints_;

  IProjectApplication& application_;
  std::unique_ptr<CRemoteHeteroRel> rootLink_;
  IDocumentView* foundView_ = nullptr;
  IDocumentView* commandView_ = nullptr;
  CInstance* commandInstance_ = nullptr;
  int placementState_ = PLACEMENT_PENDING;
  int placementX_ = 0;
  int placementY_ = 0;
  CInstance* placementSource_ = nullptr;
  CInstance* placementTarget_ = nullptr;
  CLinkRecord* mailing_ = nullptr;
  bool restoring_ = false;
  bool placing_ = false;
  // The root link's meta-model use is given back once, by the first close.
  bool rootMetaModelHeld_ = false;
};

}  // namespace zarn
