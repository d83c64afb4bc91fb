// The project document as forms see it: the object's properties by path, the change
// notification, the live properties of an open form's items and the iterators over an
// object's relations. The document implements it; the application registers the finder at
// start-up.
#pragma once

#include <string>

#include "base/zARNPLError.h"
#include "model/Instance.h"

namespace zarn {

class CFormNode;
class CInstance;
class CMetaType;
class CNavQuery;
class CObject;
class CScriptValue;
class IDocumentView;

class IFormDocument {
 public:
  virtual ~IFormDocument() = default;

  // The property at the dotted path from instance, read or (set) written: 86, 44, 112 and the
  // property's own errors.
  virtual error_t AccessPropertyByPath(CInstance* instance, const std::string& path,
                                       CScriptValue& value, bool set) = 0;
  // The views and forms but sender are told that instance changed; 86 for no live instance.
  virtual error_t NotifyInstanceChanged(CInstance* instance, bool refreshNavigator,
                                        IDocumentView* sender) = 0;
  // A property of the node's item on the open form formView, read or (set) written: 123 for
  // a view that is none of the document's form views, 175, 176, 85.
  virtual error_t AccessFormItemProperty(IDocumentView* formView, CFormNode* node,
                                         const char* name, CScriptValue& value,
                                         const CScriptValue* extra, bool set) = 0;
  // An iterator over what step reaches from start (an instance, or a collection the document
  // keeps), of filter's type when one is given, sorted by sortProperty when one is given. The
  // document keeps it until DeleteIterator.
  virtual error_t CreateIterator(CObject* start, const char* step, CMetaType* filter,
                                 const char* sortProperty, bool ascending, CNavQuery*& out) = 0;
  // The iterator's current instance, the iterator moving on; 119 at the end and for an
  // iterator the document does not keep.
  virtual error_t GetNextInstance(CNavQuery* query, CInstance*& out) = 0;
  // 119 for an iterator the document does not keep (also one it already discarded).
  virtual error_t DeleteIterator(CNavQuery* query) = 0;
  // The name the repository client signed on with; empty while nobody is signed on.
  virtual std::string GetUserName() const { return {}; }
};

// Walks what step reaches from object (of elementType when one is given), calling visit for
// each instance until it fails; the iterator goes in every case, and the end of the walk is no
// error. The first error.
template <class Visit>
error_t ForEachStepElement(IFormDocument& document, CInstance& object, const std::string& step,
                           CMetaType* elementType, Visit visit) {
  CNavQuery* query = nullptr;
  error_t error = document.CreateIterator(&object, step.c_str(),
                                          elementType, nullptr, true, query);
  if (error != ERR_NONE) return error;
  for (;;) {
    CInstance* element = nullptr;
    error = document.GetNextInstance(query, element);
    if (error == ERR_ILLEGAL_POSITION_ITERATOR) {
      error = ERR_NONE;
      break;
    }
    if (error != ERR_NONE) break;
    if (element != nullptr && (error = visit(*element)) != ERR_NONE) break;
  }
  // A query that ran out of memory was discarded already; deleting it again only answers 119.
  document.DeleteIterator(query);
  return error;
}

// The document that holds object, which must be live; null when none does.
using FormDocumentFinder = IFormDocument* (*)(CInstance& object);
// Null until the application registers its finder: forms then reach no document.
IFormDocument* FormDocumentOf(CInstance& object);
// Registers finder (null for none); returns the previous one.
FormDocumentFinder SetFormDocumentFinder(FormDocumentFinder finder);

}  // namespace zarn
