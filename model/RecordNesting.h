// Bounds how deeply the writers and readers of stored instances nest: a file chooses the
// nesting it holds, and neither a reader's stack nor a writer's goes past CInstance::kMaxDepth.
#pragma once

#include <utility>

#include "base/zARNPLError.h"
#include "model/Instance.h"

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

}  // namespace zarn
