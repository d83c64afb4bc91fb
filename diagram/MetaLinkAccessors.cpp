// The accessors of the LINK rows: the end flags and line width of the link or the type's
// defaults, and the link's read-only points, ends and label anchors.
#include "diagram/Drawable.h"
#include "diagram/MetaLink.h"

namespace zarn {

// Built-in rows are looked up in the table and run through a member pointer on this type. A null
// instance means the call is about the type's own defaults, otherwise about that one link.
error_t CMetaLink::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                  CInstance* instance, bool set) {
  using A = PropertyAccessor;
  using M = CMetaLink;
  // Pairs each LINK row's accessor id with its member function. An id left out of this table is
  // not an error here: the call falls through to CMetaDrawable, so a new LINK row needs an entry.
  static constexpr KindAccessor<M> kRows[] = {
      {A::kLinkSStick, &M::AccessSStick},       {A::kLinkDStick, &M::AccessDStick},
      {A::kLinkSRestrict, &M::AccessSRestrict}, {A::kLinkDRestrict, &M::AccessDRestrict},
      {A::kLinkPoints, &M::AccessPoints},       {A::kLinkSource, &M::AccessSource},
      {A::kLinkDest, &M::AccessDest},           {A::kLinkXEnd, &M::AccessXEnd},
      {A::kLinkYEnd, &M::AccessYEnd},           {A::kLinkXStart, &M::AccessXStart},
      {A::kLinkYStart, &M::AccessYStart},       {A::kLinkXLabStart, &M::AccessXLabStart},
      {A::kLinkYLabStart, &M::AccessYLabStart}, {A::kLinkXLabEnd, &M::AccessXLabEnd},
      {A::kLinkYLabEnd, &M::AccessYLabEnd},     {A::kLinkXLabMid, &M::AccessXLabMid},
      {A::kLinkYLabMid, &M::AccessYLabMid},     {A::kLinkRecursive, &M::AccessRecursive},
      {A::kLinkLineWidth, &M::AccessLineWidth},
  };
  // Definitions that are not built in skip the table and go straight to the inherited accessor.
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  // Also reached by built-in rows that have no entry above, such as those a link shares with other
  // drawables.
  return CMetaDrawable::InvokeAccessor(definition, value, instance, set);
}

namespace {

// A read-only row of the link instance; its type-level write does nothing. 87 for an instance
// that is no link.
template <typename Read>
error_t ReadFromLink(bool set, CInstance* instance, Read read) {
  // This test comes first, so both a read and a write on the type end with ERR_NONE and leave
  // value as it was.
  if (instance == nullptr) return ERR_NONE;
  // Tested before the cast: a write to an instance that is no link reports the constant property,
  // not the illegal type.
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  auto* link = dynamic_cast<ILinkInstance*>(instance);
  if (link == nullptr) return ERR_ILLEGAL_TYPE;
  return read(*link);
}

}  // namespace

// Serves the four stick and restrict rows. On the type, a write changes the default that
// EndDefault picks, while a read returns ERR_NONE without filling value. On a link, the flag is
// read or written on the link itself and the type's default stays as it is.
error_t CMetaLink::AccessEndFlag(LinkEnd end, LinkEndFlag flag, CScriptValue& value, bool set,
                                 CInstance* instance) {
  // Any nonzero number switches the flag on, so writing 5 is stored as 1 in the type and a link's
  // flag reads back as 0 or 1.
  const bool on = value.GetInteger() != 0;
  if (instance == nullptr) {
    if (set) EndDefault(end, flag) = on ? 1 : 0;
    return ERR_NONE;
  }
  ILinkInstance* link = LinkOf(instance);
  if (link == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutInteger(value, link->GetEndFlag(end, flag) ? 1 : 0);
  link->SetEndFlag(end, flag, on);
  return ERR_NONE;
}

error_t CMetaLink::AccessSStick(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndFlag(LinkEnd::kSource, LinkEndFlag::kStick, value, set, instance);
}
error_t CMetaLink::AccessDStick(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndFlag(LinkEnd::kDestination, LinkEndFlag::kStick, value, set, instance);
}
error_t CMetaLink::AccessSRestrict(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndFlag(LinkEnd::kSource, LinkEndFlag::kRestrict, value, set, instance);
}
error_t CMetaLink::AccessDRestrict(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndFlag(LinkEnd::kDestination, LinkEndFlag::kRestrict, value, set, instance);
}

error_t CMetaLink::AccessPoints(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromLink(set, instance,
                      [&](ILinkInstance& link) { return PutInteger(value, link.GetPointCount()); });
}

// The link passed to the lambda goes unused because the source is kept by the drawable side of the
// instance. ReadFromLink still does the null, write and type checks first.
error_t CMetaLink::AccessSource(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromLink(set, instance, [&](ILinkInstance&) {
    const CDrawable* link = DrawableOf(instance);
    // An instance that is a link but has no drawable gets the same error as one that is no link.
    return link ? PutInstance(value, link->GetLinkSource()) : ERR_ILLEGAL_TYPE;
  });
}

error_t CMetaLink::AccessDest(CScriptValue& value, bool set, CInstance* instance) {
  return ReadFromLink(set, instance, [&](ILinkInstance&) {
    const CDrawable* link = DrawableOf(instance);
    return link ? PutInstance(value, link->GetLinkDestination()) : ERR_ILLEGAL_TYPE;
  });
}

// Both coordinates are fetched in one call and wantX picks the one to return, so the four start
// and end rows share this body.
error_t CMetaLink::AccessEndPoint(LinkEnd end, bool wantX, CScriptValue& value, bool set,
                                  CInstance* instance) {
  return ReadFromLink(set, instance, [&](ILinkInstance& link) {
    // Starting from zero gives a defined result even if GetEndPoint leaves a coordinate untouched.
    std::int32_t x = 0;
    std::int32_t y = 0;
    link.GetEndPoint(end, x, y);
    return PutInteger(value, wantX ? x : y);
  });
}

// The start of a link is its source end and the end its destination end; the four wrappers below
// differ only in that end and in the axis.
error_t CMetaLink::AccessXStart(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndPoint(LinkEnd::kSource, true, value, set, instance);
}
error_t CMetaLink::AccessYStart(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndPoint(LinkEnd::kSource, false, value, set, instance);
}
error_t CMetaLink::AccessXEnd(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndPoint(LinkEnd::kDestination, true, value, set, instance);
}
error_t CMetaLink::AccessYEnd(CScriptValue& value, bool set, CInstance* instance) {
  return AccessEndPoint(LinkEnd::kDestination, false, value, set, instance);
}

// Works like AccessEndPoint, but for the three places where a label can sit: start, end and
// middle. Being read through ReadFromLink, an anchor cannot be moved by a script.
error_t CMetaLink::AccessAnchor(LinkLabelAnchor anchor, bool wantX, CScriptValue& value,
                                bool set, CInstance* instance) {
  return ReadFromLink(set, instance, [&](ILinkInstance& link) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    link.GetLabelAnchor(anchor, x, y);
    return PutInteger(value, wantX ? x : y);
  });
}

error_t CMetaLink::AccessXLabStart(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAnchor(LinkLabelAnchor::kStart, true, value, set, instance);
}
error_t CMetaLink::AccessYLabStart(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAnchor(LinkLabelAnchor::kStart, false, value, set, instance);
}
error_t CMetaLink::AccessXLabEnd(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAnchor(LinkLabelAnchor::kEnd, true, value, set, instance);
}
error_t CMetaLink::AccessYLabEnd(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAnchor(LinkLabelAnchor::kEnd, false, value, set, instance);
}
// The middle anchor comes from the link itself; it is not worked out here from the start and end
// anchors.
error_t CMetaLink::AccessXLabMid(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAnchor(LinkLabelAnchor::kMiddle, true, value, set, instance);
}
error_t CMetaLink::AccessYLabMid(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAnchor(LinkLabelAnchor::kMiddle, false, value, set, instance);
}

// Hands over the type's own field by reference, so a write through the inherited helper changes
// what IsRecursive answers. Unlike the end flags, no link is looked up here.
error_t CMetaLink::AccessRecursive(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(link_.recursive, value, set, instance);
}

// Follows the pattern of AccessEndFlag with a number in place of a flag. The width is passed on as
// given, with no range check at this level, both for the type's default and for a single link.
error_t CMetaLink::AccessLineWidth(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    if (set) link_.lineWidth = value.GetInteger();
    return ERR_NONE;
  }
  ILinkInstance* link = LinkOf(instance);
  if (link == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutInteger(value, link->GetLineWidth());
  link->SetLineWidth(value.GetInteger());
  return ERR_NONE;
}

}  // namespace zarn
