// CLinkRecord: one open project document of the linked-document registry, and the walks over
// its document that resolve, bind, check and detach the relationships in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/zARNPLError.h"
#include "model/LinkRecordPort.h"
#include "model/OidIndex.h"
#include "model/ReferenceKey.h"
#include "platform/Object.h"

namespace zarn {

class CInstance;
class CLinkedDocuments;

// An open project: the key that remote relationships name it by, the references that they
// and the project document's entry link hold, and the project's root document, which the
// record owns while it is set. At no reference left the registry closes the project.
class CLinkRecord : public CObject, public ILinkRecord {
 public:
  // A record of registry for root, which it owns from now on (null for none). A new GUID.
  CLinkRecord(CLinkedDocuments& registry, const CReferenceKey& key, CInstance* root, bool flag);
  // Deletes the document it still holds.
  ~CLinkRecord() override;
  CLinkRecord(const CLinkRecord&) = delete;
  CLinkRecord& operator=(const CLinkRecord&) = delete;

  // --- What remote relationships see

  const CReferenceKey& GetKey() const override { return key_; }
  bool IsFlagSet() const override { return flag_ != 0; }
  CInstance* GetTargetDocument() const override { return target_; }
  void AddReference() override { ++references_; }
  // The registry's ReleaseRecord.
  error_t ReleaseReference() override;

  // --- State

  int GetReferenceCount() const { return references_; }
  CLinkedDocuments& GetRegistry() const { return *registry_; }
  // The visit mark of the save and publish walks.
  bool IsMarked() const { return mark_ != 0; }
  void SetMarked(bool marked) { mark_ = marked ? 1 : 0; }
  // Read from or saved to a file: saving goes to the root's name without a dialog.
  bool HasFile() const { return hasFile_ != 0; }
  void SetHasFile(bool hasFile) { hasFile_ = hasFile ? 1 : 0; }
  // The file the project was last read from or saved to, whatever its root has been renamed
  // to since; empty while it has none.
  const std::string& GetFile() const { return file_; }
  // The GUID's standard text form (36 characters).
  const std::string& GetGuidString() const { return guid_; }
  // The root's read-only byte; true without a root.
  bool IsDocumentReadOnly() const;
  // The key's project version (the repository raises it on publishing); the registry's order
  // follows. False, with nothing changed, when another record has that id and version.
  bool SetProjectVersion(std::uint32_t version);

  // Whether key names a project without a repository number (0, or the 1 of every project
  // made or opened here): such a project is known by its file, not by its key alone.
  static bool IsFileProject(const CReferenceKey& key) { return key.GetProjectId() <= 1; }

  // The registry's order: by project id, then by project version, both unsigned; projects
  // without a repository number then by file (none first) and records of one file by GUID.
  static int Compare(const CLinkRecord& a, const CLinkRecord& b);
  // Whether a relationship's key names this record: the same project id, and the same
  // version, or version 0 (any) when this record's flag is set.
  bool MatchesKey(const CReferenceKey& key) const;

  // --- Walks over the document, each instance before its children, children in order

  // Each instance's stored references, through its meta type, by plain oid. Gives the remote
  // relationships met, in walk order.
  std::vector<CInstance*> ResolveReferences();
  // The same over walkOrder, the document's instances with their oids in the walk's order
  // (as ReadProject gives them; nothing may have changed the tree since). Gives the remote
  // relationships met, in that order, for AutoLoadLinkedDocuments.
  std::vector<CInstance*> ResolveReferences(const std::vector<COidIndex::Entry>& walkOrder);
  // Asks the owner document to open the project of every remote relationship without record
  // whose type loads automatically; the first error.
  error_t AutoLoadLinkedDocuments();
  // The same for the remote relationships ResolveReferences gave, the tree unchanged since.
  error_t AutoLoadLinkedDocuments(const std::vector<CInstance*>& remote);
  // Gives every remote relationship below start (the whole document for null) without record
  // the open record its key finds, with its target in it; then enters every relationship that
  // has a target among its target's referrers. With bound, also gives the remote
  // relationships that have a record afterwards, in walk order, for CheckTargets.
  void BindRelationships(CInstance* start, std::vector<CInstance*>* bound = nullptr);
  // Every remote relationship with a record: a lost target or a changed target version runs
  // the relationship's handler.
  void CheckTargets();
  // The same for the relationships BindRelationships gave as bound, where nothing has run
  // since that could have changed the tree. Whether a handler may have run.
  bool CheckTargets(const std::vector<CInstance*>& bound);
  // Every remote relationship whose record's document is root gives its record back; the
  // first error.
  error_t DetachRelationshipsTo(const CInstance* root);
  // Every remote relationship leaves its target's referrers and gives its record back; the
  // first error.
  error_t DetachRelationships();
  // pointer is the document or lies in it: strict searches the document downward, else
  // pointer's parents are followed upward (pointer must name a live instance then).
  bool ContainsInstance(const void* pointer, bool strict) const;
  // Forgets the document without deleting it.
  void ClearTarget() { target_ = nullptr; }

 private:
  friend class CLinkedDocuments;
  struct ProbeTag {};
  // A search key of the registry: no document, no GUID, flag clear.
  CLinkRecord(ProbeTag, const CReferenceKey& key);
  // CheckTargets over bound, collected from root: whether a handler may have run.
  bool CheckCollected(CInstance* root, const std::vector<CInstance*>& bound);

  CReferenceKey key_;
  int references_ = 0;
  CInstance* target_ = nullptr;
  unsigned char flag_ = 0;
  unsigned char mark_ = 0;
  unsigned char hasFile_ = 0;
  unsigned char closing_ = 0;  // set while the registry closes the document
  std::string guid_;
  std::string file_;  // part of the registry's order: changed by the registry only
  CLinkedDocuments* registry_ = nullptr;
};

}  // namespace zarn
