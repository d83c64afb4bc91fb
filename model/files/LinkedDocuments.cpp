// The linked-document registry: its records, binding everything after a load, releasing
// projects, the check of instance handles, and the walks into linked documents.
#include "model/files/LinkedDocuments.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/Relationship.h"
#include "model/PreorderWalk.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

void KeepFirst(error_t& first, error_t result) {
  if (first == ERR_NONE) first = result;
}

CLinkRecord* RecordOf(const CInstance* instance) {
  if (!instance->IsRemoteRelationship()) return nullptr;
  const auto* remote = dynamic_cast<const CRemoteRelationship*>(instance);
  return remote ? dynamic_cast<CLinkRecord*>(remote->GetTargetRecord()) : nullptr;
}

}  // namespace

// Counts the walks over the records in progress: records purged meanwhile are kept until the
// outermost walk ends.
class CLinkedDocuments::WalkScope {
 public:
  explicit WalkScope(CLinkedDocuments& registry) : registry_(registry) { ++registry_.walks_; }
  ~WalkScope() {
    if (--registry_.walks_ == 0) registry_.retired_.clear();
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;

 private:
  CLinkedDocuments& registry_;
};

// The records are deleted here, not by the tree, so that a purge during a walk can keep them.
CLinkedDocuments::CLinkedDocuments() : CTree(false, false, true) {}

CLinkedDocuments::~CLinkedDocuments() {
  orphans_.clear();
  const std::vector<CLinkRecord*> records = std::move(order_);
  RemoveAll();
  for (CLinkRecord* record : records) delete record;
  retired_.clear();
}

int CLinkedDocuments::Compare(const CObject* a, const CObject* b) const {
  return CLinkRecord::Compare(*static_cast<const CLinkRecord*>(a),
                              *static_cast<const CLinkRecord*>(b));
}

// --- Records ---------------------------------------------------------------------------------

CLinkRecord* CLinkedDocuments::AddRecord(const CReferenceKey& key, CInstance* root,
                                         std::uint32_t projectVersion, bool flag,
                                         const std::string& file) {
  PurgeUnused();
  CReferenceKey recordKey(key);
  recordKey.SetProjectVersion(projectVersion);
  try {
    order_.reserve(order_.size() + 1);
    auto record = std::make_unique<CLinkRecord>(*this, recordKey, root, flag);
    record->file_ = file;
    if (Insert(record.get(), true) == nullptr) {
      record->ClearTarget();  // a refused root stays the caller's
      return nullptr;
    }
    order_.push_back(record.get());
    return record.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CLinkRecord* CLinkedDocuments::FindByKey(const CReferenceKey& key) const {
  // Records of a project without repository number are ordered by file as well: a probe
  // without file does not find them.
  if (key.GetProjectVersion() != 0 && !CLinkRecord::IsFileProject(key)) {
    const CLinkRecord probe(CLinkRecord::ProbeTag{}, key);
    CTreeNode* node = Find(&probe);
    auto* record = node ? static_cast<CLinkRecord*>(node->item) : nullptr;
    return record && record->GetTargetDocument() ? record : nullptr;
  }
  // Any version: the first open record of the project id in the tree's order.
  for (CTreeNode* position = GetMinNode(); position;) {
    auto* record = static_cast<CLinkRecord*>(NextInOrder(position));
    if (record->GetTargetDocument() && record->MatchesKey(key)) return record;
  }
  return nullptr;
}

CLinkRecord* CLinkedDocuments::FindForFile(const CReferenceKey& key, const std::string& path,
                                           bool fileOnly) const {
  if (!CLinkRecord::IsFileProject(key)) return FindByKey(key);
  for (CLinkRecord* record : order_) {
    if (record->GetTargetDocument() && !record->file_.empty() && record->file_ == path &&
        record->MatchesKey(key)) {
      return record;
    }
  }
  if (fileOnly) return nullptr;
  for (CTreeNode* position = GetMinNode(); position;) {
    auto* record = static_cast<CLinkRecord*>(NextInOrder(position));
    if (record->GetTargetDocument() && record->file_.empty() && record->MatchesKey(key))
      return record;
  }
  return nullptr;
}

bool CLinkedDocuments::ChangeFile(CLinkRecord& record, const std::string& path) {
  if (record.file_ == path) return true;
  CTreeNode* node = Find(&record);
  if (node == nullptr || node->item != &record) return false;
  std::string file;
  try {
    file = path;
  } catch (const std::bad_alloc&) {
    return false;
  }
  RemoveNode(node);
  std::swap(record.file_, file);
  if (Insert(&record, true) != nullptr) return true;
  std::swap(record.file_, file);
  // The old place was just freed, so the record fits there again.
  Insert(&record, true);
  return false;
}

CLinkRecord* CLinkedDocuments::FindByTarget(const CInstance* root) const {
  if (root == nullptr) return nullptr;
  for (CLinkRecord* record : order_) {
    if (record->GetTargetDocument() == root) return record;
  }
  return nullptr;
}

std::string CLinkedDocuments::ProjectFileOf(const CInstance& instance) const {
  CInstance* top = instance.GetTopDocument();
  const CLinkRecord* record = FindByTarget(top);
  // A project read from or saved to a file is named after it.
  return record && record->HasFile() ? top->GetName() : std::string();
}

void CLinkedDocuments::ClearMarks() {
  for (CLinkRecord* record : order_) record->SetMarked(false);
}

void CLinkedDocuments::PurgeUnused() {
  // A record that relationships still hold stays, even without its document: they give their
  // references back to it later.
  std::vector<CLinkRecord*> kept;
  kept.reserve(order_.size());
  for (CLinkRecord* record : order_) {
    if (record->GetTargetDocument() != nullptr || record->GetReferenceCount() > 0) {
      kept.push_back(record);
      continue;
    }
    if (record == justRead_) justRead_ = nullptr;
    if (CTreeNode* node = Find(record)) RemoveNode(node);
    if (walks_ > 0)
      retired_.emplace_back(record);
    else
      delete record;
  }
  order_ = std::move(kept);
}

bool CLinkedDocuments::ChangeProjectVersion(CLinkRecord& record, std::uint32_t version) {
  CTreeNode* node = Find(&record);
  if (node == nullptr || node->item != &record) return false;
  const std::uint32_t old = record.key_.GetProjectVersion();
  RemoveNode(node);
  record.key_.SetProjectVersion(version);
  if (Insert(&record, true) != nullptr) return true;
  record.key_.SetProjectVersion(old);
  // The old place was just freed, so the record fits there again.
  Insert(&record, true);
  return false;
}

// --- Binding ---------------------------------------------------------------------------------

void CLinkedDocuments::TakeAsBound(const CLinkRecord& record) {
  justRead_ = &record;
  justReadRoot_ = record.GetTargetDocument();
}

int CLinkedDocuments::ResolveAll() {
  {
    WalkScope walk(*this);
    CRemoteHeteroRel* link = owner_ ? owner_->GetRootLink() : nullptr;
    if (link && link->GetTargetRecord() == nullptr) {
      if (CLinkRecord* record = FindForFile(link->GetKey(), link->GetName())) {
        link->SetLinkRecord(record);
        link->ResolveInRecord();
      }
    }
    // Each binding walk also gives what its record's check would collect: binding runs no
    // handler, and until the first handler runs the trees stay as the walks left them.
    std::vector<std::pair<CLinkRecord*, std::vector<CInstance*>>> bound;
    const CLinkRecord* justRead = std::exchange(justRead_, nullptr);
    for (CLinkRecord* record : Snapshot()) {
      if (record->GetTargetDocument() == nullptr) continue;
      bound.emplace_back(record, std::vector<CInstance*>());
      if (record == justRead && record->GetTargetDocument() == justReadRoot_) continue;
      record->BindRelationships(nullptr, &bound.back().second);
    }
    // Handlers run from here on and may open or close projects.
    bool handled = false;
    for (CLinkRecord* record : Snapshot()) {
      const auto walked = std::find_if(bound.begin(), bound.end(),
                                       [&](const auto& entry) { return entry.first == record; });
      if (handled || walked == bound.end())
        record->CheckTargets();
      else
        handled = record->CheckTargets(walked->second);
    }
  }
  PurgeUnused();
  if (owner_) owner_->RefreshNavigator();
  return 0;
}

// --- Releasing -------------------------------------------------------------------------------

error_t CLinkedDocuments::ReleaseRecord(CLinkRecord& record) {
  if (record.references_ > 0) --record.references_;
  if (record.references_ > 0 || record.target_ == nullptr || record.closing_) return ERR_NONE;
  return CloseRecord(record);
}

error_t CLinkedDocuments::CloseRecord(CLinkRecord& record) {
  WalkScope walk(*this);
  CInstance* root = record.target_;
  record.closing_ = 1;
  if (owner_) {
    owner_->BroadcastRootDeleted(*root);
    owner_->RefreshNavigator();
  }
  // Closing goes on after a failure: a half-closed project would never close.
  const error_t result = record.DetachRelationships();
  LinkRepository().CloseDocument(record);
  if (auto* metaModel = dynamic_cast<CMetaModel*>(root->GetMetaType()->GetMetaModel()))
    metaModel->Release();
  record.target_ = nullptr;
  record.closing_ = 0;
  ParkRoot(root);
  return result;
}

error_t CLinkedDocuments::ReplaceDocument(CLinkRecord& record, CInstance* restored) {
  CInstance* old = record.target_;
  if (old == nullptr || restored == nullptr || record.closing_) return ERR_ILLEGAL_INSTANCE;
  error_t first = ERR_NONE;
  {
    WalkScope walk(*this);
    // Closing keeps the references given back meanwhile from closing the record itself.
    record.closing_ = 1;
    if (owner_) owner_->BroadcastRootDeleted(*old);
    KeepFirst(first, record.DetachRelationships());
    for (CLinkRecord* other : Snapshot()) {
      if (other != &record && other->GetTargetDocument())
        KeepFirst(first, other->DetachRelationshipsTo(old));
    }
    record.target_ = restored;
    record.closing_ = 0;
    ParkRoot(old);
  }
  PurgeUnused();
  return first;
}

void CLinkedDocuments::ParkRoot(CInstance* root) {
  if (owner_) {
    owner_->ParkDeletedInstance(root);
    return;
  }
  // Walks in progress may still hold it: it goes with the registry.
  try {
    orphans_.emplace_back(root);
  } catch (const std::bad_alloc&) {
    // Leaking one closed project is better than freeing what a walk still reads.
  }
}

error_t CLinkedDocuments::LetGoOf(CInstance* root) {
  error_t first = ERR_NONE;
  CRemoteHeteroRel* link = owner_ ? owner_->GetRootLink() : nullptr;
  if (link && link->GetLinkedDocument() == root) KeepFirst(first, link->DetachLinkRecord());
  // A relationship leads into root only through a record of root, which counts it among its
  // references: with none left, a walk of every open project would find nothing to let go.
  const bool held = std::any_of(order_.begin(), order_.end(), [&](const CLinkRecord* record) {
    return record->GetTargetDocument() == root && record->GetReferenceCount() > 0;
  });
  for (CLinkRecord* record : held ? Snapshot() : std::vector<CLinkRecord*>()) {
    if (record->GetTargetDocument()) KeepFirst(first, record->DetachRelationshipsTo(root));
  }
  // A project that nothing ever held would otherwise never close.
  CLinkRecord* record = FindByTarget(root);
  if (record && record->GetReferenceCount() == 0 && !record->closing_)
    KeepFirst(first, CloseRecord(*record));
  return first;
}

error_t CLinkedDocuments::ReleaseDocument(CInstance* root) {
  error_t first = ERR_NONE;
  {
    WalkScope walk(*this);
    KeepFirst(first, LetGoOf(root));
    KeepFirst(first, ReleaseUnreachable());
  }
  PurgeUnused();
  return first;
}

error_t CLinkedDocuments::FindUnreachable(const std::vector<const CInstance*>& tried,
                                          CInstance*& out) const {
  out = nullptr;
  CRemoteHeteroRel* link = owner_ ? owner_->GetRootLink() : nullptr;
  const bool held = link != nullptr && link->GetTargetRecord() != nullptr;
  for (CLinkRecord* record : order_) {
    CInstance* document = record->GetTargetDocument();
    if (document == nullptr || std::find(tried.begin(), tried.end(), document) != tried.end())
      continue;
    if (!held) {
      out = document;
      return ERR_NONE;
    }
    try {
      CObList path;
      if (!link->Reaches(document, path)) {
        out = document;
        return ERR_NONE;
      }
    } catch (const std::bad_alloc&) {
      return ERR_CREATION;
    }
  }
  return ERR_NONE;
}

error_t CLinkedDocuments::ReleaseUnreachable() {
  error_t first = ERR_NONE;
  {
    WalkScope walk(*this);
    // Each document is let go of once: one that still stays open cannot stop the others.
    std::vector<const CInstance*> tried;
    for (;;) {
      CInstance* document = nullptr;
      if (const error_t failed = FindUnreachable(tried, document); failed != ERR_NONE)
        return failed;
      if (document == nullptr) break;
      try {
        tried.push_back(document);
      } catch (const std::bad_alloc&) {
        return ERR_CREATION;
      }
      KeepFirst(first, LetGoOf(document));
    }
  }
  PurgeUnused();
  return first;
}

// --- Handles that scripts pass ---------------------------------------------------------------

error_t ValidateInstance(const CLinkedDocuments& registry, const void* pointer,
                         int expectedKind) {
  if (!CInstance::IsValidPointer(pointer)) return ERR_ILLEGAL_INSTANCE;
  const CScriptInterpreter* interpreter = EventInterpreter();
  const bool strict = interpreter != nullptr && interpreter->GetTraceLevel() >= 1;
  bool contained = false;
  for (CLinkRecord* record : registry.GetRecords()) {
    if (record->ContainsInstance(pointer, strict)) {
      contained = true;
      break;
    }
  }
  if (!contained) return ERR_ILLEGAL_INSTANCE;
  const auto* instance = static_cast<const CInstance*>(pointer);
  if (expectedKind != 255 && instance->GetKind() != expectedKind) return ERR_ILLEGAL_TYPE;
  return ERR_NONE;
}

error_t ValidateAttachableInstance(const CLinkedDocuments& registry, const void* pointer,
                                   int expectedKind) {
  const error_t result = ValidateInstance(registry, pointer, expectedKind);
  if (result != ERR_NONE) return result;
  // The purge of a deleted instance would leave whatever is made under it or points at it
  // dangling.
  for (const auto* i = static_cast<const CInstance*>(pointer); i; i = i->GetParent()) {
    if (!CInstance::IsValidPointer(i) || i->IsDeleted()) return ERR_ILLEGAL_INSTANCE;
  }
  return ERR_NONE;
}

// --- Walks into linked documents -------------------------------------------------------------

namespace {

enum class LinkedStep { kSearchOn, kStop };

// Depth first from start, each instance before its children, children in order; at each
// remote relationship whose record is unmarked, the record is marked and at decides whether to
// stop or to search on inside its document, which is searched before the relationship's
// children. Neither decision changes a tree. Each record is entered once, so the recursion is
// no deeper than the open records are many.
template <class AtLinked>
bool WalkLinkedDocuments(CInstance& start, AtLinked& at) {
  const auto stopsAt = [&](CInstance* instance) {
    CLinkRecord* record = RecordOf(instance);
    if (record == nullptr || record->IsMarked() || record->GetTargetDocument() == nullptr)
      return false;
    record->SetMarked(true);
    return at(*record) == LinkedStep::kStop ||
           WalkLinkedDocuments(*record->GetTargetDocument(), at);
  };
  return FindPreorder(start, stopsAt);
}

bool IsEditable(const CLinkRecord& record) { return !record.IsDocumentReadOnly(); }

// Whether the search for an editable linked document ends at record, which has a document.
bool EndsSearch(const CLinkRecord& record, bool modifiedOnly) {
  return IsEditable(record) &&
         (!modifiedOnly || record.GetTargetDocument()->IsDocumentModified());
}

}  // namespace

bool ReachesEditableLinkedDocument(CInstance& start, bool modifiedOnly) {
  auto at = [&](CLinkRecord& record) {
    return EndsSearch(record, modifiedOnly) ? LinkedStep::kStop : LinkedStep::kSearchOn;
  };
  return WalkLinkedDocuments(start, at);
}

bool CLinkedDocuments::ReachesEditableFrom(CLinkRecord& record, bool modifiedOnly) {
  CInstance* document = record.GetTargetDocument();
  if (document == nullptr) return false;
  // The walk ends only at another open record that ends the search: without one the answer
  // is no, whatever the document holds, and the walk of a whole project is spared.
  const bool endable = std::any_of(order_.begin(), order_.end(), [&](const CLinkRecord* other) {
    return other != &record && other->GetTargetDocument() != nullptr &&
           EndsSearch(*other, modifiedOnly);
  });
  ClearMarks();
  record.SetMarked(true);
  if (!endable) return false;
  return ReachesEditableLinkedDocument(*document, modifiedOnly);
}

error_t PublishLinkedDocuments(CInstance& start) {
  error_t result = ERR_NONE;
  auto at = [&](CLinkRecord& record) {
    if (!IsEditable(record)) return LinkedStep::kSearchOn;
    result = LinkRepository().SendDocument(record, false);
    if (result != ERR_NONE) return LinkedStep::kStop;
    if (CInstance* document = record.GetTargetDocument()) document->SetDocumentModified(false);
    return LinkedStep::kSearchOn;
  };
  WalkLinkedDocuments(start, at);
  return result;
}

}  // namespace zarn
