// The registry's record of an open project reduced to its document, for tests whose remote
// relationships only need their project open.
#pragma once

#include "base/zARNPLError.h"
#include "model/LinkRecordPort.h"
#include "model/ReferenceKey.h"

namespace zarn::testing {

class OpenRecord final : public ILinkRecord {
 public:
  explicit OpenRecord(CInstance* document) : document_(document) {}
  const CReferenceKey& GetKey() const override { return key_; }
  bool IsFlagSet() const override { return true; }
  CInstance* GetTargetDocument() const override { return document_; }
  void AddReference() override {}
  error_t ReleaseReference() override { return ERR_NONE; }

 private:
  CReferenceKey key_;
  CInstance* document_;
};

}  // namespace zarn::testing
