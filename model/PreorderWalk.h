// The walk of a document's tree that the passes after a read make: each instance before its
// children, children in order, through the child lists' own nodes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/Instance.h"

namespace zarn {

// Calls visit for start and every instance below it, in pre-order, until visit gives true;
// whether it did. visit must not change the tree: the walk reads a node's successor after
// visiting its instance, and reads ahead along each list. A position handed out by the list
// itself needs none of the checks that GetNextChild makes of a caller's one.
template <class Visit>
bool FindPreorder(CInstance& start, Visit&& visit) {
  if (visit(&start)) return true;
  // A large tree's instances are mostly out of the cache and reached through their list nodes
  // one after another: the walk asks for the instance this many siblings ahead of the one
  // visited, and for the node after it, whose contents are then at hand a sibling later.
  constexpr int kAhead = 8;
  const auto ask = [](POSITION node) {
    const auto* instance = reinterpret_cast<const char*>(node->data);
    __builtin_prefetch(node->next);
    __builtin_prefetch(instance);
    __builtin_prefetch(instance + 64);
  };
  const auto askFirst = [&](POSITION head) {
    POSITION ahead = head;
    for (int i = 0; ahead != nullptr && i < kAhead; ++i, ahead = ahead->next) ask(ahead);
    return ahead;
  };
  // For each instance whose children are being walked, the node after it and the node its
  // list is read ahead to.
  std::vector<std::pair<POSITION, POSITION>> way;
  POSITION pos = start.GetHeadPosition();
  POSITION ahead = askFirst(pos);
  for (;;) {
    if (pos == nullptr) {
      if (way.empty()) return false;
      pos = way.back().first;
      ahead = way.back().second;
      way.pop_back();
      continue;
    }
    if (ahead != nullptr) {
      ask(ahead);
      ahead = ahead->next;
    }
    auto* instance = static_cast<CInstance*>(pos->data);
    if (visit(instance)) return true;
    if (POSITION below = instance->GetHeadPosition()) {
      way.emplace_back(pos->next, ahead);
      pos = below;
      ahead = askFirst(below);
    } else {
      pos = pos->next;
    }
  }
}

// FindPreorder over the whole subtree.
template <class Visit>
void VisitPreorder(CInstance& start, Visit&& visit) {
  FindPreorder(start, [&](CInstance* instance) {
    visit(instance);
    return false;
  });
}

// The largest oid in root's subtree, root included.
inline std::uint32_t LargestOidInSubtree(CInstance& root) {
  std::uint32_t largest = 0;
  VisitPreorder(root, [&](CInstance* instance) {
    if (instance->GetOid() > largest) largest = instance->GetOid();
  });
  return largest;
}

}  // namespace zarn
