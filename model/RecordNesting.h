// Bounds how deeply the readers of stored instances nest: the file chooses the nesting, the
// reader's stack must not follow it past CInstance::kMaxRecordDepth.
#pragma once

#include "base/zARNPLError.h"
#include "model/Instance.h"

namespace zarn {

// Counts one level of `depth` while it lives; at the limit it throws `error` instead.
class CRecordNestingScope {
 public:
  CRecordNestingScope(int& depth, error_t error) : depth_(depth) {
    if (depth_ >= CInstance::kMaxRecordDepth) throw CzARNPLError(error);
    ++depth_;
  }
  ~CRecordNestingScope() { --depth_; }
  CRecordNestingScope(const CRecordNestingScope&) = delete;
  CRecordNestingScope& operator=(const CRecordNestingScope&) = delete;

 private:
  int& depth_;
};

}  // namespace zarn
