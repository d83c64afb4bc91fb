// What remote relationships ask of the record that the linked-document registry keeps for an
// open project. The registry's record class implements it.
#pragma once

#include "base/zARNPLError.h"
#include "model/ReferenceKey.h"

namespace zarn {

class CInstance;

// One open project as the remote relationships pointing into it see it. The relationships
// own their references: a relationship takes one when it takes the record and gives it back
// exactly once when it lets go, so callers never count for it.
class ILinkRecord {
 public:
  virtual ~ILinkRecord() = default;
  virtual const CReferenceKey& GetKey() const = 0;
  // Set for records of documents this program created or opened; a key of version 0 then
  // matches the record.
  virtual bool IsFlagSet() const = 0;
  // The project's root document; null once the project was released.
  virtual CInstance* GetTargetDocument() const = 0;
  virtual void AddReference() = 0;
  // Gives one reference back; when none is left the registry closes the project. The
  // registry's result.
  virtual error_t ReleaseReference() = 0;
};

}  // namespace zarn
