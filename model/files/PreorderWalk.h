// The walk of a document's tree that the passes after a read make: each instance before its
// children, children in order, through the child lists' own nodes.
#pragma once

#include <vector>

#include "model/Instance.h"

namespace zarn {

// Calls visit for start and every instance below it, in pre-order, until visit gives true;
// whether it did. visit must not change the tree: the walk reads a node's successor after
// visiting its instance. A position handed out by the list itself needs none of the checks
// that GetNextChild makes of a caller's one.
template <class Visit>
bool FindPreorder(CInstance& start, Visit&& visit) {
  if (visit(&start)) return true;
  // The node after each instance whose children are being walked.
  std::vector<POSITION> way;
  for (POSITION pos = start.GetHeadPosition();;) {
    if (pos == nullptr) {
      if (way.empty()) return false;
      pos = way.back();
      way.pop_back();
      continue;
    }
    auto* instance = static_cast<CInstance*>(pos->data);
    if (visit(instance)) return true;
    if (POSITION below = instance->GetHeadPosition()) {
      way.push_back(pos->next);
      pos = below;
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

}  // namespace zarn
