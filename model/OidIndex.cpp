// The oid index of a document and the resolution passes that look targets up in it.
#include "model/OidIndex.h"

#include <algorithm>

#include "model/Instance.h"
#include "model/MetaType.h"

namespace zarn {
namespace {

// The innermost open pass of this thread.
thread_local CResolvePassScope* currentPass = nullptr;

bool ByOid(const COidIndex::Entry& a, const COidIndex::Entry& b) { return a.oid < b.oid; }

}  // namespace

// A file written in oid order reads back in it: the walk itself is then the index. Else oids,
// which come from a counter, mostly lie below a small multiple of their number: a place for
// each possible oid then costs less than a sort and answers in one step. Only sparse oids out
// of order pay for a sorted copy, stable, so that of equal oids the first in the walk stays
// first.
COidIndex::COidIndex(const std::vector<Entry>& walkOrder) : entries_(&walkOrder) {
  std::uint32_t highest = 0;
  bool ascending = true;
  for (const Entry& entry : walkOrder) {
    if (entry.oid < highest) ascending = false;
    highest = std::max(highest, entry.oid);
  }
  if (ascending) return;
  if (highest / 4 <= walkOrder.size()) {
    entries_ = nullptr;
    byOid_.assign(std::size_t{highest} + 1, nullptr);
    // Backwards, so that of repeated oids the first in the walk is written last.
    for (auto entry = walkOrder.rbegin(); entry != walkOrder.rend(); ++entry)
      byOid_[entry->oid] = entry->instance;
    return;
  }
  sorted_ = walkOrder;
  std::stable_sort(sorted_.begin(), sorted_.end(), ByOid);
  entries_ = &sorted_;
}

COidIndex::Entry COidIndex::Entry::Of(CInstance& instance) {
  return Entry(instance.GetOid(), &instance, instance.GetMetaType()->ResolvesAfterRead(instance));
}

CInstance* COidIndex::Find(std::uint32_t oid) const {
  if (entries_ == nullptr) return oid < byOid_.size() ? byOid_[oid] : nullptr;
  const std::vector<Entry>& entries = *entries_;
  if (entries.empty()) return nullptr;
  // Oids come from a counter, so they mostly run without gaps: an oid's place is then its
  // distance from the first, and only a miss pays the binary search.
  const std::uint32_t guess = oid - entries.front().oid;
  if (oid >= entries.front().oid && guess < entries.size() && entries[guess].oid == oid &&
      (guess == 0 || entries[guess - 1].oid != oid)) {
    return entries[guess].instance;
  }
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), oid,
                       [](const Entry& entry, std::uint32_t key) { return entry.oid < key; });
  return found != entries.end() && found->oid == oid ? found->instance : nullptr;
}

CResolvePassScope::CResolvePassScope(CInstance& document,
                                     const std::vector<COidIndex::Entry>& walkOrder)
    : document_(&document), walkOrder_(&walkOrder), outer_(currentPass) {
  currentPass = this;
}

CResolvePassScope::~CResolvePassScope() { currentPass = outer_; }

CInstance* FindByOidIn(CInstance& document, std::uint32_t oid) {
  for (CResolvePassScope* pass = currentPass; pass != nullptr; pass = pass->outer_) {
    if (pass->document_ != &document) continue;
    if (pass->index_ == nullptr) pass->index_ = std::make_unique<COidIndex>(*pass->walkOrder_);
    return pass->index_->Find(oid);
  }
  return document.FindByOid(oid);
}

bool HasResolvePass(const CInstance& document) {
  for (const CResolvePassScope* pass = currentPass; pass != nullptr; pass = pass->outer_) {
    if (pass->document_ == &document) return true;
  }
  return false;
}

}  // namespace zarn
