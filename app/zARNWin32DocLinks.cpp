// The document's link operations: styles, decorators, ends and points of a diagram's links.
#include <algorithm>
#include <limits>

#include "app/zARNWin32Doc.h"
#include "diagram/Link.h"
#include "diagram/LinkDecorator.h"
#include "model/define/MetaModelDefinitionLinks.h"

namespace zarn {

// Reads and changes the links of a diagram, each given as an instance. The operations get their
// CLink from FindLink, which answers with a non-null link exactly when it returns ERR_NONE. Its
// changing argument adds the refusal of read-only documents, so operations that only read pass
// false. Styles, decorators and ends are checked before the link is touched, so a refused argument
// changes nothing, and MarkChanged follows a change that went through.
error_t CzARNWin32Doc::FindLink(CInstance* instance, bool changing, CLink*& link) const {
  link = nullptr;
  if (const error_t invalid = ValidateInstance(store_, instance, LINK); invalid != ERR_NONE)
    return invalid;
  if (changing && instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  link = CLink::From(instance);
  return link != nullptr ? ERR_NONE : ERR_ILLEGAL_TYPE;
}

// --- Styles and decorators -------------------------------------------------------------------

error_t CzARNWin32Doc::SetLinkStyle(CInstance* instance, const std::string& lineStyle,
                                    const std::string& sourceStyle,
                                    const std::string& targetStyle, bool sourceFlag,
                                    bool targetFlag) {
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, true, link); failed != ERR_NONE) return failed;
  int line = 0, source = 0, target = 0;
  // All three names are parsed before the link is touched, so one unknown name leaves the other
  // two styles unapplied as well.
  if (!ParseLineStyle(lineStyle, line) || !ParseLineStyle(sourceStyle, source) ||
      !ParseLineStyle(targetStyle, target)) {
    return ERR_ILLEGAL_STYLE;
  }
  // The filled form of an end is coded as an offset on its style number, so the link gets one
  // number for each end. The line style has no such form.
  if (sourceFlag) source += kFilledLinkEnd;
  if (targetFlag) target += kFilledLinkEnd;
  link->SetStyles(line, source, target);
  MarkChanged(*link);
  return ERR_NONE;
}

error_t CzARNWin32Doc::AddDecorator(CInstance* instance, int flags, const std::string& style,
                                    std::int32_t length, std::int32_t width, std::int32_t gap) {
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, true, link); failed != ERR_NONE) return failed;
  int parsed = DECOR_ANY;
  if (!ParseDecoratorStyle(style, parsed)) return ERR_ILLEGAL_DECORATOR;
  // The style has already parsed here, so a refusal by the link is reported as ERR_MEMORY.
  if (!link->AddDecorator(flags, parsed, length, width, gap)) return ERR_MEMORY;
  MarkChanged(*link);
  return ERR_NONE;
}

error_t CzARNWin32Doc::CountDecorators(CInstance* instance, int flags, const std::string& style,
                                       int& count) {
  count = 0;
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, false, link); failed != ERR_NONE) return failed;
  int parsed = DECOR_ANY;
  if (!ParseDecoratorStyle(style, parsed)) return ERR_ILLEGAL_DECORATOR;
  link->CountDecorators(flags, parsed, count);
  return ERR_NONE;
}

error_t CzARNWin32Doc::RemoveDecorator(CInstance* instance, int flags, const char* style,
                                       bool& removed) {
  removed = false;
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, true, link); failed != ERR_NONE) return failed;
  // A null style means all decorators: both lists are emptied and flags plays no part. An empty
  // string is not null and goes through the parser.
  if (style != nullptr) {
    int parsed = DECOR_ANY;
    if (!ParseDecoratorStyle(style, parsed)) return ERR_ILLEGAL_DECORATOR;
    removed = link->RemoveDecorator(flags, parsed);
  } else {
    // Read before the lists are cleared, as afterwards the answer would be false whatever they had
    // held.
    removed = !link->GetDecorators(true).empty() || !link->GetDecorators(false).empty();
    link->ClearDecorators(true);
    link->ClearDecorators(false);
  }
  // The link is marked even when removed is false.
  MarkChanged(*link);
  return ERR_NONE;
}

// --- Ends and points -------------------------------------------------------------------------

error_t CzARNWin32Doc::SetLinkEnds(CInstance* instance, CInstance* source, CInstance* target) {
  CLink* link = nullptr;
  if (const error_t invalid = FindLink(instance, true, link); invalid != ERR_NONE) return invalid;
  // Each test is made for both ends before the next, so the first failing test names its end.
  const CInstance* diagram = link->GetEnclosingDocument();
  const auto both = [&](auto holds) {
    if (!holds(source)) return ERR_ILLEGAL_SOURCE;
    if (!holds(target)) return ERR_ILLEGAL_DEST;
    return ERR_NONE;
  };
  error_t failed = both([&](CInstance* end) {
    return ValidateAttachableInstance(store_, end, 255) == ERR_NONE;
  });
  // This test dereferences the end, so it may run only after both ends have passed the validation
  // above.
  if (failed == ERR_NONE) failed = both([](CInstance* end) { return IsDiagramOrDrawable(*end); });
  if (failed == ERR_NONE)
    failed = both([&](CInstance* end) { return end->GetEnclosingDocument() == diagram; });
  if (failed != ERR_NONE) return failed;
  // An end that lies inside a link is refused, whichever of the two it is; this error does not
  // tell which.
  if (source->HasAncestorOfKind(LINK, true) || target->HasAncestorOfKind(LINK, true))
    return ERR_LINK_TO_DESCENDANT;
  link->Connect(source, target);
  MarkChanged(*link);
  return ERR_NONE;
}

error_t CzARNWin32Doc::SetLinkPoint(CInstance* instance, int point, std::int32_t x,
                                    std::int32_t y) {
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, true, link); failed != ERR_NONE) return failed;
  if (!link->MovePointTo(point, x, y)) return ERR_INVALID_INDEX;
  MarkChanged(*link);
  return ERR_NONE;
}

error_t CzARNWin32Doc::AddLinkPoint(CInstance* instance, int index, std::int32_t x,
                                    std::int32_t y) {
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, true, link); failed != ERR_NONE) return failed;
  // A script's index past the last segment lands in it, as the link clamps it.
  const int segment = index < 0 ? link->GetPointCount() - 1
                                : (index < std::numeric_limits<int>::max() ? index + 1 : index);
  // Scripts count from 0 and the segment from 1: index 0 gives segment 1. A negative index on a
  // link of 4 points gives 3, its last segment. The largest int is passed as it is, since adding 1
  // would overflow.
  if (!link->InsertPoint(x, y, segment, nullptr)) return ERR_INVALID_INDEX;
  MarkChanged(*link);
  return ERR_NONE;
}

// Works in two ways. With distance 0 the index picks a point; otherwise the position is measured
// along the line, and only the sign of index counts: negative measures from the end. Both
// coordinates are 0 after any failure.
error_t CzARNWin32Doc::GetLinkPoint(CInstance* instance, int index, std::int32_t& x,
                                    std::int32_t& y, std::int32_t distance) {
  x = y = 0;
  CLink* link = nullptr;
  if (const error_t failed = FindLink(instance, false, link); failed != ERR_NONE) return failed;
  if (distance == 0) {
    // Point 0 is the last; an index below it names no point.
    if (index < 0 || !link->GetPoint(index - 1, x, y)) {
      x = y = 0;
      return ERR_INVALID_INDEX;
    }
    return ERR_NONE;
  }
  // Computed in 64 bits so that the subtraction cannot overflow. On a length of 100, distance 30
  // with index -1 gives 70; distance 130 is clamped to 100 from the start and to 0 from the end.
  const std::int64_t length = link->GetLength();
  std::int64_t along = index < 0 ? length - distance : distance;
  along = std::clamp<std::int64_t>(along, 0, length);
  if (link->PointAtDistance(along, x, y) < 0) {
    x = y = 0;
    return ERR_INVALID_INDEX;
  }
  return ERR_NONE;
}

}  // namespace zarn
