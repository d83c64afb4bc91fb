// The object base of the model's classes and the exception that out-of-range positions and
// indexes raise. Memory exhaustion is std::bad_alloc throughout.
#pragma once

#include <stdexcept>

namespace zarn {

// Base of every object that containers may own: deleting through a CObject pointer runs the
// most derived destructor.
class CObject {
 public:
  CObject() = default;
  virtual ~CObject() = default;

 protected:
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Raised for a position or index that names no element of a list or array.
class CInvalidArgException : public std::invalid_argument {
 public:
  CInvalidArgException() : std::invalid_argument("Invalid argument") {}
};

}  // namespace zarn
