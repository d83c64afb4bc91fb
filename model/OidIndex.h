// The index by oid of a document's instances that one pass of reference resolution (after a
// read) uses in place of a walk of the whole document for every reference.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zarn {

class CInstance;

// A document's instances by oid. Where oids repeat (a damaged file), an oid names the first
// instance in the walk order of CInstance::FindByOid (each instance before its children,
// children in order), so a look-up finds exactly what that walk would.
class COidIndex {
 public:
  // An instance with its oid, as a walk or a read lists them.
  struct Entry {
    Entry(std::uint32_t oid, CInstance* instance, bool resolves = true)
        : oid(oid), resolves(resolves), instance(instance) {}
    // instance as a walk of its tree lists it, asking its type whether it resolves.
    static Entry Of(CInstance& instance);
    bool operator==(const Entry&) const = default;

    std::uint32_t oid;
    // Whether a pass of resolution has anything to do for the instance: only a list that found
    // out (a read's, the pass's own walk) says it has not.
    bool resolves;
    CInstance* instance;
  };

  // From a document's instances with their oids in that walk order. The index answers from
  // walkOrder itself when the oids ascend in it, so walkOrder must outlive the index then.
  explicit COidIndex(const std::vector<Entry>& walkOrder);
  COidIndex(const COidIndex&) = delete;
  COidIndex& operator=(const COidIndex&) = delete;

  // The first instance with that oid; null when there is none.
  CInstance* Find(std::uint32_t oid) const;

 private:
  // Dense oids out of walk order: the instance of each oid at its place (null where none).
  std::vector<CInstance*> byOid_;
  std::vector<Entry> sorted_;
  // Otherwise, by oid, then walk order: the given walk or sorted_.
  const std::vector<Entry>* entries_ = nullptr;
};

// One pass of resolution over document: while the scope lives, FindByOidIn(document, ...)
// answers from one index of the document, built at the first look-up. The pass must not add,
// remove or renumber instances of the document meanwhile. Scopes nest; the innermost one of a
// document answers.
class CResolvePassScope {
 public:
  // The index is built from walkOrder, the document's instances with their oids in the walk
  // order of CInstance::FindByOid; walkOrder must outlive the scope.
  CResolvePassScope(CInstance& document, const std::vector<COidIndex::Entry>& walkOrder);
  ~CResolvePassScope();
  CResolvePassScope(const CResolvePassScope&) = delete;
  CResolvePassScope& operator=(const CResolvePassScope&) = delete;

 private:
  friend CInstance* FindByOidIn(CInstance& document, std::uint32_t oid);
  friend bool HasResolvePass(const CInstance& document);

  CInstance* document_;
  const std::vector<COidIndex::Entry>* walkOrder_;
  std::unique_ptr<COidIndex> index_;
  CResolvePassScope* outer_;
};

// document.FindByOid(oid): through the index of the pass over document when one is open, else
// by walking the document.
CInstance* FindByOidIn(CInstance& document, std::uint32_t oid);
// A pass over document is open: FindByOidIn(document, ...) answers from its index.
bool HasResolvePass(const CInstance& document);

}  // namespace zarn
