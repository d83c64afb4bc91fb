// The oid index of a document and the resolution passes that look targets up in it.
#include "model/OidIndex.h"

#include <algorithm>

#include "model/Instance.h"

namespace zarn {
namespace {

// The innermost open pass of this thread.
thread_local CResolvePassScope* currentPass = nullptr;

}  // namespace

COidIndex::COidIndex(CInstance& document) {
  // The walk of CInstance::FindByOid: each instance before its children, children in order.
  std::vector<std::pair<CInstance*, POSITION>> stack;
  entries_.emplace_back(document.GetOid(), &document);
  stack.emplace_back(&document, document.GetHeadPosition());
  while (!stack.empty()) {
    POSITION& position = stack.back().second;
    if (position == nullptr) {
      stack.pop_back();
      continue;
    }
    CInstance* child = stack.back().first->GetNextChild(position);
    entries_.emplace_back(child->GetOid(), child);
    stack.emplace_back(child, child->GetHeadPosition());
  }
  // Stable: of equal oids the first in the walk stays first. A file written in oid order
  // reads back in it, so the sort is mostly skipped.
  const auto byOid = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(entries_.begin(), entries_.end(), byOid))
    std::stable_sort(entries_.begin(), entries_.end(), byOid);
}

CInstance* COidIndex::Find(std::uint32_t oid) const {
  const auto found = std::lower_bound(
      entries_.begin(), entries_.end(), oid,
      [](const std::pair<std::uint32_t, CInstance*>& entry, std::uint32_t key) {
        return entry.first < key;
      });
  return found != entries_.end() && found->first == oid ? found->second : nullptr;
}

CResolvePassScope::CResolvePassScope(CInstance& document)
    : document_(&document), outer_(currentPass) {
  currentPass = this;
}

CResolvePassScope::~CResolvePassScope() { currentPass = outer_; }

CInstance* FindByOidIn(CInstance& document, std::uint32_t oid) {
  for (CResolvePassScope* pass = currentPass; pass != nullptr; pass = pass->outer_) {
    if (pass->document_ != &document) continue;
    if (pass->index_ == nullptr) pass->index_ = std::make_unique<COidIndex>(document);
    return pass->index_->Find(oid);
  }
  return document.FindByOid(oid);
}

}  // namespace zarn
