// The registered finder of the document that holds an object.
#include "forms/FormDocument.h"

#include <utility>

namespace zarn {
namespace {

FormDocumentFinder gFinder = nullptr;

}  // namespace

IFormDocument* FormDocumentOf(CInstance& object) {
  return gFinder != nullptr ? gFinder(object) : nullptr;
}

FormDocumentFinder SetFormDocumentFinder(FormDocumentFinder finder) {
  return std::exchange(gFinder, finder);
}

}  // namespace zarn
