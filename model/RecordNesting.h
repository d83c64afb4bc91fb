// Bounds how deeply the writers and readers of stored instances nest: a file chooses the
// nesting it holds, and neither a reader's stack nor a writer's goes past CInstance::kMaxDepth.
#pragma once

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

}  // namespace zarn
