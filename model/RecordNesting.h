// Bounds how deeply the writers and readers of stored instances nest: a file chooses the
// nesting it holds, and neither a reader's stack nor a writer's goes past CInstance::kMaxDepth.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/zARNPLError.h"
#include "model/Instance.h"
#include "model/OidIndex.h"

namespace zarn {

// Counts one level of `depth` while it lives; at the limit it throws `error` instead.
class CRecordNestingScope {
 public:
  CRecordNestingScope(int& depth, error_t error) : depth_(depth) {
    if (depth_ >= CInstance::kMaxDepth) throw CzARNPLError(error);
    ++depth_;
  }
  ~CRecordNestingScope() { --depth_; }
  CRecordNestingScope(const CRecordNestingScope&) = delete;
  CRecordNestingScope& operator=(const CRecordNestingScope&) = delete;

 private:
  int& depth_;
};

// Where the instances a reader makes under one parent draw their oids from: CInstance's
// AllocateOid fills it for the first of them and takes it for the rest, in place of walking up
// to the top again for each, while it is the one `current` names (on this thread). A parent's
// place in its tree cannot change while its children are read.
struct CChildOidSource {
  const CInstance* parent = nullptr;
  IDocumentRole* document = nullptr;  // null until found
  static thread_local CChildOidSource* current;
};

// Names source as the current one while it lives.
class CChildOidSourceScope {
 public:
  explicit CChildOidSourceScope(CChildOidSource& source)
      : outer_(std::exchange(CChildOidSource::current, &source)) {}
  ~CChildOidSourceScope() { CChildOidSource::current = outer_; }
  CChildOidSourceScope(const CChildOidSourceScope&) = delete;
  CChildOidSourceScope& operator=(const CChildOidSourceScope&) = delete;

 private:
  CChildOidSource* outer_;
};

// The instances a whole read keeps, each with its oid, in the order their records come: a record
// before its children, the children in order, which is the read tree's pre-order. Listed
// while a scope names the list (on this thread), so that the passes after a read need not
// walk the tree again; each child says whether its type has references of it to resolve.
struct CReadOrder {
  using Entry = COidIndex::Entry;
  // Reads root's record from stream with the tree it holds, listed into entries, root first.
  // bytes: how many the records may take at most (0 when not known), for the list's room.
  static void ReadListed(CInstance& root, CDataStream& stream, std::vector<Entry>& entries,
                         std::uint64_t bytes);
  // For a read that reorders the children below subtree once they are read: lists them again
  // in their new order. subtree's descendants must be the last entries listed.
  static void Relist(CInstance& subtree);

  static thread_local std::vector<Entry>* current;
  // The largest oid of the children read and kept on this thread since the innermost
  // CLargestKeptOidScope began (any value outside one).
  static thread_local std::uint32_t largestKept;
};

// Names entries as the list the reads on this thread add to while it lives.
class CReadOrderScope {
 public:
  explicit CReadOrderScope(std::vector<CReadOrder::Entry>& entries)
      : outer_(std::exchange(CReadOrder::current, &entries)) {}
  ~CReadOrderScope() { CReadOrder::current = outer_; }
  CReadOrderScope(const CReadOrderScope&) = delete;
  CReadOrderScope& operator=(const CReadOrderScope&) = delete;

 private:
  std::vector<CReadOrder::Entry>* outer_;
};

// Gathers the largest oid of the children kept while it lives, so that a document read knows
// the largest oid of its tree without walking it; the value outside is back as it was after.
class CLargestKeptOidScope {
 public:
  CLargestKeptOidScope() : outer_(std::exchange(CReadOrder::largestKept, 0)) {}
  ~CLargestKeptOidScope() { CReadOrder::largestKept = outer_; }
  CLargestKeptOidScope(const CLargestKeptOidScope&) = delete;
  CLargestKeptOidScope& operator=(const CLargestKeptOidScope&) = delete;

  std::uint32_t Largest() const { return CReadOrder::largestKept; }

 private:
  std::uint32_t outer_;
};

}  // namespace zarn
