// CDocumentCommandScope: the document's command view and command instance while a menu or
// toolbar option runs, with the caller's put back afterwards, so that a nested run (a palette
// option run from a modal form of another option) leaves the outer handler's check_selection
// working.
#pragma once

#include <cstdint>

namespace zarn {

class CInstance;
class CzARNWin32Doc;
class IDocumentView;

class CDocumentCommandScope {
 public:
  // Sets view and instance as the document's (null document: nothing).
  CDocumentCommandScope(CzARNWin32Doc* document, IDocumentView* view, CInstance* instance);
  // Puts the caller's back; a view that the option closed meanwhile is not put back, nor is its
  // instance, nor an instance that an inner run deleted (and perhaps purged) meanwhile.
  ~CDocumentCommandScope();
  CDocumentCommandScope(const CDocumentCommandScope&) = delete;
  CDocumentCommandScope& operator=(const CDocumentCommandScope&) = delete;

 private:
  CzARNWin32Doc* document_;
  IDocumentView* savedView_ = nullptr;
  CInstance* savedInstance_ = nullptr;
  std::uint32_t savedOid_ = 0;
};

}  // namespace zarn
