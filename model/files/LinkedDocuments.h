// CLinkedDocuments: the registry of open project documents (opening, creating, binding, saving,
// publishing, releasing; LinkedDocuments*.cpp), the check of instance handles that scripts
// pass, and the walks from an instance into the linked documents it reaches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Tree.h"
#include "base/zARNPLError.h"
#include "model/ReferenceKey.h"
#include "model/files/LinkRecord.h"
#include "model/files/LinkedDocumentsSeams.h"

namespace zarn {

class CArchive;
class CInstance;
class CMetaModel;
class CMetaType;
class CRemoteRelationship;

// The open project documents, one record each, ordered by (project id, project version) for
// look-ups; every walk goes in the order the records were added. The registry owns its
// records and deletes what remains when it is destroyed with the project document.
class CLinkedDocuments : public CTree {
 public:
  CLinkedDocuments();
  ~CLinkedDocuments() override;

  int Compare(const CObject* a, const CObject* b) const override;

  void SetOwner(ILinkedDocumentsOwner* owner) { owner_ = owner; }
  ILinkedDocumentsOwner* GetOwner() const { return owner_; }

  // --- Records

  // Purges the records without document, then adds one for root (owned by the record from
  // now on) under key with projectVersion in place of the key's version and no references;
  // null, root still the caller's, when that id and version are taken or memory runs out.
  // file is the one root was read from, empty for a new project.
  CLinkRecord* AddRecord(const CReferenceKey& key, CInstance* root, std::uint32_t projectVersion,
                         bool flag, const std::string& file = {});
  // The record that key names and that has a document; null otherwise.
  CLinkRecord* FindByKey(const CReferenceKey& key) const;
  // The record that a relationship with key into the file path stands for. Projects without a
  // repository number share their keys, so of those a record with a file is found only under
  // its own path; one without file, unless fileOnly, by the key as FindByKey finds it.
  CLinkRecord* FindForFile(const CReferenceKey& key, const std::string& path,
                           bool fileOnly = false) const;
  // The record whose document is root; null when none.
  CLinkRecord* FindByTarget(const CInstance* root) const;
  // The file of the open project that instance lies in; empty while that project has none.
  std::string ProjectFileOf(const CInstance& instance) const;
  void ClearMarks();
  // Removes the records that have neither a document nor a reference.
  void PurgeUnused();
  // The records in the order they were added.
  const std::vector<CLinkRecord*>& GetRecords() const { return order_; }
  // Re-keys record with that project version; false when another record has it.
  bool ChangeProjectVersion(CLinkRecord& record, std::uint32_t version);

  // --- Opening and creating

  // Opens the project file at path under key, typed by the named meta-model, editable or not:
  // the record of an open project of that key without reading, else a new record whose
  // document was read from the file. 92, 89, 93, 85, 38, the file's errors, or the result of
  // opening the linked projects that load automatically. A failure leaves no record or root
  // and releases the meta-model. ResolveAll is to follow before anything changes the tree read.
  error_t OpenDocumentFile(const CReferenceKey& key, const std::string& metaModelName, bool edit,
                           CLinkRecord*& out, const std::string& path);
  // Creates the editable, modified root of a new project for relationship, which then holds
  // its record and points at the root: 193 (with the open record) when its key names an open
  // project, 92, 89, 93, or 85 when the root or its record cannot be made.
  error_t CreateRemoteDocument(CRemoteRelationship& relationship, CLinkRecord*& out);
  // The meta-model's start-up scripts, before a document of it is created or read.
  void RunMetaModelScripts(CMetaModel& metaModel);
  // Binds the entry link and every relationship to the open records, checks the remote
  // targets, purges and refreshes the Navigator; after a project was opened, created,
  // imported or restored. 0.
  int ResolveAll();
  // record's document was just read whole and its reference pass (which enters every target's
  // referrers) met no remote relationship: the next ResolveAll has nothing to bind or check in
  // it, as long as that document stays the record's.
  void TakeAsBound(const CLinkRecord& record);

  // --- Saving

  // Writes record's project to path (the root named after it); on success the document is
  // no longer modified and has a file. 38, the file's errors; a failure keeps the old file,
  // the root's old name and its modified byte.
  error_t SaveToFile(CLinkRecord& record, const std::string& path);
  // Asks for a path in the save dialog and saves there; 0 when cancelled.
  error_t SaveDocumentAs(CLinkRecord& record);
  // Saves to the root's name when the record has a file, else through the dialog; then
  // publishes the editable linked projects the document reaches (whose error is the result).
  error_t SaveDocument(CLinkRecord& record);
  // The project file into the caller's archive, for a mail attachment. The archive's and the
  // records' exceptions pass through; a record without document throws CzARNPLError 86.
  void WriteToArchive(CLinkRecord& record, CArchive& archive);

  // --- Releasing

  // Lets the entry link and every relationship go of root's project, then releases what the
  // entry link no longer reaches, and purges. The first error.
  error_t ReleaseDocument(CInstance* root);
  // Releases, one after another, the documents the entry link does not reach (all of them
  // when it holds none). 0, the releases' first error, or 85 when memory runs out.
  error_t ReleaseUnreachable();
  // One reference less; at none the project closes: its views let go, its relationships let
  // go of their records, its meta-model is released and its root is handed to the owner's
  // deleted instances. The first error of letting go.
  error_t ReleaseRecord(CLinkRecord& record);
  // Puts restored (owned from now on) in place of record's document, as an undo or redo does:
  // the record keeps its key, references, flag and file. The old document's views let go of
  // it, its relationships let go of their records, the relationships of the other open
  // projects let go of it, and it is handed to the owner's deleted instances. Nothing here can
  // fail halfway: the swap is made whatever letting go answers, and its first error is
  // returned. 86, with nothing changed, when record has no document or restored is null.
  error_t ReplaceDocument(CLinkRecord& record, CInstance* restored);

  // --- Linked documents reached

  // From record's document, ReachesEditableLinkedDocument with only record marked at the
  // start. False when record has no document.
  bool ReachesEditableFrom(CLinkRecord& record, bool modifiedOnly);

  // --- Edit mode, through the repository's locks

  error_t UpgradeToEdit(CLinkRecord& record, bool& done);
  error_t DowngradeToView(CLinkRecord& record, bool& done);

  // --- Further operations on a record's project

  error_t PublishDocument(CLinkRecord& record);
  error_t DeleteDocument(CLinkRecord& record);
  error_t MailDocument(CLinkRecord& record);
  error_t ExportDocumentXml(CLinkRecord& record);
  // There is no XMI form: nothing is written. 0.
  error_t ExportDocumentXmi(CLinkRecord& record);

 private:
  class WalkScope;
  friend class WalkScope;

  // A copy of the records for walks during which records may be added or purged.
  std::vector<CLinkRecord*> Snapshot() const { return order_; }
  error_t CloseRecord(CLinkRecord& record);
  error_t LetGoOf(CInstance* root);
  error_t FindUnreachable(const std::vector<const CInstance*>& tried, CInstance*& out) const;
  void ParkRoot(CInstance* root);
  error_t AcquireMetaModel(const std::string& name, CMetaModel*& out);
  // Takes path as record's file, in its place in the order; false, with nothing changed, when
  // memory runs out.
  bool ChangeFile(CLinkRecord& record, const std::string& path);
  // Releases record's document and reads it again from its file in view mode; the entry link
  // holding it takes the new record. 38, with nothing released, when the file cannot be read.
  error_t ReopenInViewMode(CLinkRecord& record, CLinkRecord*& out);

  ILinkedDocumentsOwner* owner_ = nullptr;
  std::vector<CLinkRecord*> order_;  // every record in the tree, in the order added
  // The record that TakeAsBound named last, with its document then; the next ResolveAll
  // forgets it.
  const CLinkRecord* justRead_ = nullptr;
  const CInstance* justReadRoot_ = nullptr;
  // While walks run, purged records wait here, so that the walks' lists of records stay valid.
  int walks_ = 0;
  std::vector<std::unique_ptr<CLinkRecord>> retired_;
  // Roots released while no owner document takes them.
  std::vector<std::unique_ptr<CInstance>> orphans_;
};

// 86 when pointer names no live instance or none inside an open project (the downward search
// while the interpreter traces, trace level 1 or more), 87 when expectedKind is not 255 and
// is not the instance's meta kind, else 0.
error_t ValidateInstance(const CLinkedDocuments& registry, const void* pointer, int expectedKind);
// ValidateInstance, and also 86 for an instance that is being deleted or lies below one: what
// the create and link operations may take as a parent or a target.
error_t ValidateAttachableInstance(const CLinkedDocuments& registry, const void* pointer,
                                   int expectedKind);

// From start through its children and, once per record not yet marked (marking it), into the
// linked documents of its remote relationships: whether an editable linked document (with
// modifiedOnly, an editable and modified one) is reached.
bool ReachesEditableLinkedDocument(CInstance& start, bool modifiedOnly);
// The same walk sends every editable linked document to the repository and clears its
// modified byte once sent; the first error ends it.
error_t PublishLinkedDocuments(CInstance& start);

}  // namespace zarn
