// The accessors of the drawable rows, which every drawable kind has: scripts and flags kept on
// the type, the instance's colours, flags, limits, side, menus and tool tip, its position
// through the document, and the attachment names.
#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"
#include "diagram/MetaDrawable.h"

namespace zarn {

// Carries out reads and writes of the built-in drawable properties: the accessor id in the
// definition picks a member function from a table, and whatever finds no row goes on to CMetaType.
// Each of those functions either does the work itself or hands its type field to a shared helper.
// For the tool tip, menus, colours, flags, side, limits and position, a null instance means the
// type's own value in f_; otherwise the instance must be a drawable, or the call ends with
// ERR_ILLEGAL_TYPE. A position write on an instance goes through the drawable's owner instead of
// changing the drawable here.
error_t CMetaDrawable::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                      CInstance* instance, bool set) {
  using A = PropertyAccessor;
  using M = CMetaDrawable;
  // A new drawable property needs a row here as well as its method; without the row the request
  // falls through to CMetaType.
  static constexpr KindAccessor<M> kRows[] = {
      {A::kDrawableOnMove, &M::AccessOnMove},
      {A::kDrawableOnResize, &M::AccessOnResize},
      {A::kDrawableOnRescale, &M::AccessOnRescale},
      {A::kDrawableOnClick, &M::AccessOnClick},
      {A::kDrawableOnDblClick, &M::AccessOnDblClick},
      {A::kDrawableToolTip, &M::AccessToolTip},
      {A::kDrawableDiagramMenu, &M::AccessDiagramMenu},
      {A::kDrawableSelectionMenu, &M::AccessSelectionMenu},
      {A::kDrawableAboveParent, &M::AccessAboveParent},
      {A::kDrawableControlParent, &M::AccessControlParent},
      {A::kDrawableRestrict, &M::AccessRestrict},
      {A::kDrawableFg, &M::AccessFg},
      {A::kDrawableBg, &M::AccessBg},
      {A::kDrawableKeepRatio, &M::AccessKeepRatio},
      {A::kDrawableResizeable, &M::AccessResizeable},
      {A::kDrawableMoveable, &M::AccessMoveable},
      {A::kDrawableSelectable, &M::AccessSelectable},
      {A::kDrawableVisible, &M::AccessVisible},
      {A::kDrawableSide, &M::AccessSide},
      {A::kDrawableMaxHeight, &M::AccessMaxHeight},
      {A::kDrawableMinHeight, &M::AccessMinHeight},
      {A::kDrawableMaxWidth, &M::AccessMaxWidth},
      {A::kDrawableMinWidth, &M::AccessMinWidth},
      {A::kDrawableWidth, &M::AccessWidth},
      {A::kDrawableHeight, &M::AccessHeight},
      {A::kDrawableX, &M::AccessX},
      {A::kDrawableY, &M::AccessY},
      {A::kDrawableZ, &M::AccessZ},
      {A::kDrawableAttachTop, &M::AccessAttachTop},
      {A::kDrawableAbsX, &M::AccessAbsX},
      {A::kDrawableAbsY, &M::AccessAbsY},
      {A::kDrawableAttachBottom, &M::AccessAttachBottom},
      {A::kDrawableAttachLeft, &M::AccessAttachLeft},
      {A::kDrawableAttachRight, &M::AccessAttachRight},
      {A::kDrawableCentreX, &M::AccessCentreX},
      {A::kDrawableCentreY, &M::AccessCentreY},
  };
  // The table is consulted for built-in definitions only, so a property that is not built in goes
  // straight to the base class, whatever its accessor id.
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<M>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

// --- Kept on the type ----------------------------------------------------------------------

error_t CMetaDrawable::AccessOnMove(CScriptValue& value, bool set, CInstance* instance) {
  // The field of the type is passed whether or not there is an instance. Unlike the tool tip, no
  // value of the drawable's own is looked up for the scripts, nor for the AccessTypeFlag
  // properties below.
  return AccessTypeText(f_.onMove, value, set, instance);
}
error_t CMetaDrawable::AccessOnResize(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(f_.onResize, value, set, instance);
}
error_t CMetaDrawable::AccessOnRescale(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(f_.onRescale, value, set, instance);
}
error_t CMetaDrawable::AccessOnClick(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(f_.onClick, value, set, instance);
}
error_t CMetaDrawable::AccessOnDblClick(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeText(f_.onDblClick, value, set, instance);
}
error_t CMetaDrawable::AccessAboveParent(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(f_.aboveParent, value, set, instance);
}
error_t CMetaDrawable::AccessControlParent(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(f_.controlParent, value, set, instance);
}
error_t CMetaDrawable::AccessRestrict(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(f_.restrict, value, set, instance);
}
error_t CMetaDrawable::AccessCentreX(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(f_.centreX, value, set, instance);
}
error_t CMetaDrawable::AccessCentreY(CScriptValue& value, bool set, CInstance* instance) {
  return AccessTypeFlag(f_.centreY, value, set, instance);
}

// --- Tool tip and menus --------------------------------------------------------------------

error_t CMetaDrawable::AccessToolTip(CScriptValue& value, bool set, CInstance* instance) {
  // Without an instance a set changes the type's text, while a read succeeds and leaves value as
  // it came in.
  if (instance == nullptr) {
    if (set) f_.toolTip = value.GetString();
    return ERR_NONE;
  }
  CDrawable* drawable = DrawableOf(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutText(value, drawable->GetToolTip());
  drawable->SetToolTip(value.GetString());
  return ERR_NONE;
}

// One body serves both menus: typeMenu is the field used without an instance, and get and put are
// the matching CDrawable members used with one. The three must belong to the same menu, or a read
// would show something other than what a set stored.
error_t CMetaDrawable::AccessMenu(CMenuDef*& typeMenu, CMenuDef* (CDrawable::*get)() const,
                                  void (CDrawable::*put)(CMenuDef*), CScriptValue& value,
                                  bool set, CInstance* instance) {
  CDrawable* drawable = nullptr;
  // After this line a null drawable can only mean that no instance was given, and the rest of the
  // method relies on that to choose between drawable and type.
  if (instance != nullptr && (drawable = DrawableOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  // Here a read without an instance does answer, with the name of the type's menu.
  if (!set) return PutMenuName(value, drawable ? (drawable->*get)() : typeMenu);
  CMenuDef* menu = nullptr;
  // The name is resolved before anything is stored, so a failed lookup keeps the menu that was
  // there.
  if (const error_t error = FindMenuByName(value, menu)) return error;
  if (drawable)
    (drawable->*put)(menu);
  else
    typeMenu = menu;
  return ERR_NONE;
}

error_t CMetaDrawable::AccessDiagramMenu(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMenu(f_.diagramMenu, &CDrawable::GetDiagramMenu, &CDrawable::SetDiagramMenu,
                    value, set, instance);
}
error_t CMetaDrawable::AccessSelectionMenu(CScriptValue& value, bool set, CInstance* instance) {
  return AccessMenu(f_.selectionMenu, &CDrawable::GetSelectionMenu,
                    &CDrawable::SetSelectionMenu, value, set, instance);
}

// --- Colours, flags, side and limits -------------------------------------------------------

error_t CMetaDrawable::AccessColour(std::uint32_t& typeColour, bool foreground,
                                    CScriptValue& value, bool set, CInstance* instance) {
  // Script integers are signed and colours unsigned, so the bits are carried over unchanged: -1 is
  // stored as 0xFFFFFFFF, and the cast back on a read gives -1 again.
  const auto colour = static_cast<std::uint32_t>(value.GetInteger());
  if (instance == nullptr) {
    if (set) typeColour = colour;
    return ERR_NONE;
  }
  CDrawable* drawable = DrawableOf(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) {
    const std::uint32_t current = foreground ? drawable->GetFg() : drawable->GetBg();
    return PutInteger(value, static_cast<std::int32_t>(current));
  }
  if (foreground)
    drawable->SetFg(colour);
  else
    drawable->SetBg(colour);
  return ERR_NONE;
}

error_t CMetaDrawable::AccessFg(CScriptValue& value, bool set, CInstance* instance) {
  // The boolean chooses GetFg and SetFg over GetBg and SetBg, so it has to agree with the field
  // passed beside it.
  return AccessColour(f_.fg, true, value, set, instance);
}
error_t CMetaDrawable::AccessBg(CScriptValue& value, bool set, CInstance* instance) {
  return AccessColour(f_.bg, false, value, set, instance);
}

// The type keeps a whole byte for each flag while a drawable is asked by bit, hence the two
// parameters for one property. They must name the same flag, because nothing here checks one
// against the other.
error_t CMetaDrawable::AccessFlagBit(unsigned char& typeFlag, std::uint8_t bit,
                                     CScriptValue& value, bool set, CInstance* instance) {
  // Any nonzero number switches the flag on, so a script that sets 5 reads back 1 from the
  // drawable.
  const bool on = value.GetInteger() != 0;
  if (instance == nullptr) {
    if (set) typeFlag = on ? 1 : 0;
    return ERR_NONE;
  }
  CDrawable* drawable = DrawableOf(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutInteger(value, drawable->HasFlag(bit) ? 1 : 0);
  drawable->SetFlag(bit, on);
  return ERR_NONE;
}

error_t CMetaDrawable::AccessSelectable(CScriptValue& value, bool set, CInstance* instance) {
  return AccessFlagBit(f_.selectable, kDrawableSelectable, value, set, instance);
}
error_t CMetaDrawable::AccessVisible(CScriptValue& value, bool set, CInstance* instance) {
  return AccessFlagBit(f_.visible, kDrawableVisible, value, set, instance);
}
error_t CMetaDrawable::AccessMoveable(CScriptValue& value, bool set, CInstance* instance) {
  return AccessFlagBit(f_.moveable, kDrawableMoveable, value, set, instance);
}
error_t CMetaDrawable::AccessKeepRatio(CScriptValue& value, bool set, CInstance* instance) {
  return AccessFlagBit(f_.keepRatio, kDrawableKeepRatio, value, set, instance);
}
error_t CMetaDrawable::AccessResizeable(CScriptValue& value, bool set, CInstance* instance) {
  return AccessFlagBit(f_.resizeable, kDrawableResizeable, value, set, instance);
}

namespace {

// The index of a letter is the number stored for it: 's' is 0, 'd' is 1 and 'm' is 2. Reordering
// the letters would change the meaning of sides already stored.
constexpr char kSideLetters[] = {'s', 'd', 'm'};

}  // namespace

error_t CMetaDrawable::AccessSide(CScriptValue& value, bool set, CInstance* instance) {
  CDrawable* drawable = nullptr;
  if (instance != nullptr && (drawable = DrawableOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) {
    // On a drawable the side is what GetLinkMove and SetLinkMove hold; f_.side is used only when
    // there is no instance.
    const std::int32_t side = drawable ? drawable->GetLinkMove() : f_.side;
    // Stored files may hold any number; all but the source and destination read as middle.
    const char letter = side == 0 || side == 1 ? kSideLetters[side] : 'm';
    return static_cast<error_t>(value.SetChar(letter));
  }
  const char letter = value.GetChar();
  // -1 marks a letter not found. The comparison is exact, so 'd' gives 1 but 'D' stays at -1 and
  // is refused below before anything is stored.
  std::int32_t side = -1;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (kSideLetters[i] == letter) side = i;
  }
  if (side < 0) return ERR_INVALID_SIDE;
  if (drawable)
    drawable->SetLinkMove(side);
  else
    f_.side = side;
  return ERR_NONE;
}

namespace {

// These values index the limits array in AccessLimit, so their order must stay that of its
// initialiser.
enum Limit { kMinWidth, kMinHeight, kMaxWidth, kMaxHeight };

}  // namespace

error_t CMetaDrawable::AccessLimit(std::int32_t& typeLimit, int which, CScriptValue& value,
                                   bool set, CInstance* instance) {
  if (instance == nullptr) {
    // The type takes the number as given; no check is made here against the opposite limit.
    if (set) typeLimit = value.GetInteger();
    return ERR_NONE;
  }
  CDrawable* drawable = DrawableOf(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_TYPE;
  // SetLimits takes all four limits at once, so the current ones are fetched first and only the
  // requested one is replaced. With limits 10, 10, 500, 400, setting the maximum width to 300
  // passes 10, 10, 300, 400.
  std::int32_t limits[] = {drawable->GetMinWidth(), drawable->GetMinHeight(),
                           drawable->GetMaxWidth(), drawable->GetMaxHeight()};
  if (!set) return PutInteger(value, limits[which]);
  limits[which] = value.GetInteger();
  drawable->SetLimits(limits[kMinWidth], limits[kMinHeight], limits[kMaxWidth],
                      limits[kMaxHeight]);
  return ERR_NONE;
}

error_t CMetaDrawable::AccessMinWidth(CScriptValue& value, bool set, CInstance* instance) {
  return AccessLimit(f_.minWidth, kMinWidth, value, set, instance);
}
error_t CMetaDrawable::AccessMinHeight(CScriptValue& value, bool set, CInstance* instance) {
  return AccessLimit(f_.minHeight, kMinHeight, value, set, instance);
}
error_t CMetaDrawable::AccessMaxWidth(CScriptValue& value, bool set, CInstance* instance) {
  return AccessLimit(f_.maxWidth, kMaxWidth, value, set, instance);
}
error_t CMetaDrawable::AccessMaxHeight(CScriptValue& value, bool set, CInstance* instance) {
  return AccessLimit(f_.maxHeight, kMaxHeight, value, set, instance);
}

// --- Position and depth --------------------------------------------------------------------

// A set asks the document, which snaps, refuses read-only documents and links, runs the move
// script and re-attaches links; its error is the set's, so a refused move is not reported as
// done.
error_t CMetaDrawable::AccessPosition(std::int32_t* typeField, Coordinate which,
                                      CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) {
    // The absolute coordinates have no field on the type and pass null, so setting them without an
    // instance succeeds and changes nothing.
    if (set && typeField != nullptr) *typeField = value.GetInteger();
    return ERR_NONE;
  }
  CDrawable* drawable = DrawableOf(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_TYPE;
  const CIntRect rect = drawable->GetRect();
  std::int32_t absX = 0;
  std::int32_t absY = 0;
  drawable->GetAbsoluteOrigin(absX, absY);
  if (!set) {
    std::int64_t current = 0;
    switch (which) {
      case Coordinate::kX: current = rect.left; break;
      case Coordinate::kY: current = rect.top; break;
      // The subtraction is done in 64 bits because extreme edges overflow 32: from -2000000000 to
      // 2000000000 is 4000000000. Saturate is applied before the result goes into value. The
      // height is treated the same way.
      case Coordinate::kWidth: current = std::int64_t{rect.right} - rect.left; break;
      case Coordinate::kHeight: current = std::int64_t{rect.bottom} - rect.top; break;
      case Coordinate::kAbsX: current = absX; break;
      case Coordinate::kAbsY: current = absY; break;
    }
    return PutInteger(value, Saturate(current));
  }
  // The position operation takes the whole placement, so the current left and top are the starting
  // values; otherwise setting only y would also move the drawable sideways.
  std::int32_t x = rect.left;
  std::int32_t y = rect.top;
  // A size that is not being set is passed as -1 instead of the current one, so a plain move
  // carries no width or height.
  std::int32_t width = -1;
  std::int32_t height = -1;
  std::int32_t parentX = 0;
  std::int32_t parentY = 0;
  drawable->GetParentOffset(parentX, parentY);
  const std::int32_t given = value.GetInteger();
  switch (which) {
    case Coordinate::kX: x = given; break;
    case Coordinate::kY: y = given; break;
    case Coordinate::kWidth: width = given; break;
    case Coordinate::kHeight: height = given; break;
    // The operation is given x and y relative to the parent, so the parent's offset is taken off
    // an absolute value: with an offset of 100, setting 250 passes x as 150. The 64-bit difference
    // keeps extreme inputs from overflowing.
    case Coordinate::kAbsX: x = Saturate(std::int64_t{given} - parentX); break;
    case Coordinate::kAbsY: y = Saturate(std::int64_t{given} - parentY); break;
  }
  // The cast also gives null when the drawable has no owner, so a drawable without one is refused
  // just like one whose owner cannot position it.
  auto* positioner = dynamic_cast<IDrawablePositioner*>(drawable->GetOwner());
  if (positioner == nullptr) return ERR_ILLEGAL_INSTANCE;
  return positioner->SetInstancePosition(*drawable, x, y, width, height);
}

error_t CMetaDrawable::AccessX(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(&f_.x, Coordinate::kX, value, set, instance);
}
error_t CMetaDrawable::AccessY(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(&f_.y, Coordinate::kY, value, set, instance);
}
error_t CMetaDrawable::AccessWidth(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(&f_.width, Coordinate::kWidth, value, set, instance);
}
error_t CMetaDrawable::AccessHeight(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(&f_.height, Coordinate::kHeight, value, set, instance);
}
error_t CMetaDrawable::AccessAbsX(CScriptValue& value, bool set, CInstance* instance) {
  // The null field says that an absolute coordinate exists only for an instance.
  return AccessPosition(nullptr, Coordinate::kAbsX, value, set, instance);
}
error_t CMetaDrawable::AccessAbsY(CScriptValue& value, bool set, CInstance* instance) {
  return AccessPosition(nullptr, Coordinate::kAbsY, value, set, instance);
}

error_t CMetaDrawable::AccessZ(CScriptValue& value, bool set, CInstance* instance) {
  // Depth belongs to instances alone: without one, both a read and a set succeed and do nothing.
  if (instance == nullptr) return ERR_NONE;
  // This test comes before the class check, so a set reports the constant property even when the
  // instance is no drawable.
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  CDrawable* drawable = DrawableOf(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_TYPE;
  return PutInteger(value, drawable->GetZ1());
}

// --- Attachment ----------------------------------------------------------------------------

error_t CMetaDrawable::AccessAttach(std::string_view side, std::uint32_t mask,
                                    CScriptValue& value, bool set, CInstance* instance) {
  // The rule is written on the type and read through an instance. A read without an instance
  // returns success with value untouched, and a set with one is refused.
  if (instance == nullptr) {
    if (!set) return ERR_NONE;
    // SetAttach changes nothing when it does not know the name, so the old rule survives the
    // error.
    return SetAttach(side, value.GetString()) ? ERR_NONE : ERR_INVALID_ATTACHMENT_RULE;
  }
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  std::string name;
  // The name comes from this type's attach word, not from the instance, so all instances of one
  // type read the same rule.
  GetAttach(mask, name);
  return PutText(value, name);
}

error_t CMetaDrawable::AccessAttachTop(CScriptValue& value, bool set, CInstance* instance) {
  // Each side has four bits of the attach word: top the lowest, then bottom, left and right. A set
  // finds its side by name and a read by mask, so the two arguments must describe the same side.
  return AccessAttach("top", 0x000F, value, set, instance);
}
error_t CMetaDrawable::AccessAttachBottom(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAttach("bottom", 0x00F0, value, set, instance);
}
error_t CMetaDrawable::AccessAttachLeft(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAttach("left", 0x0F00, value, set, instance);
}
error_t CMetaDrawable::AccessAttachRight(CScriptValue& value, bool set, CInstance* instance) {
  return AccessAttach("right", 0xF000, value, set, instance);
}

}  // namespace zarn
