// The form item: its defaults, geometry, attachment, handlers, data-exchange specifications
// and the styles its control shares with every leaf kind's.
#include "forms/FormItem.h"

#include <new>
#include <utility>

#include "platform/ControlWindow.h"
#include "platform/Saturate.h"
#include "platform/SystemColours.h"

namespace zarn {
namespace {

// Holds the definition side of a form item: the constructor's defaults, the setters that fill them
// in, and the styles a new control takes from them. Two tables turn words into values: one maps
// event words to numbers, the other gives each edge its mask, shift and anchor words, so SetAttach
// needs no code per edge. Text is copied through CopyInto, which turns a failed allocation into
// false. ApplyCommonStyles reads the stored settings at the moment it is called, so settings made
// later do not reach that control through it.
constexpr std::pair<std::string_view, form_event_t> kFormEvents[] = {
    {"CREATE", FORM_EVENT_CREATE},       {"DELETE", FORM_EVENT_DELETE},
    {"UPDATE", FORM_EVENT_UPDATE},       {"IN_FOCUS", FORM_EVENT_IN_FOCUS},
    {"OUT_FOCUS", FORM_EVENT_OUT_FOCUS}, {"CLICK", FORM_EVENT_CLICK},
    {"D_CLICK", FORM_EVENT_D_CLICK},     {"CONTROL_UPDATE", FORM_EVENT_CONTROL_UPDATE},
    {"NONE", FORM_EVENT_NONE},
};

// An edge's nibble and the words that anchor it to the near and the far side.
struct AttachEdge {
  std::string_view edge;
  attach_flags_t mask;
  int shift;
  std::string_view nearWord;
  std::string_view farWord;
};

constexpr AttachEdge kAttachEdges[] = {
    {"top", ATTACH_TOP, 0, "top", "bottom"},
    {"bottom", ATTACH_BOTTOM, 4, "top", "bottom"},
    {"left", ATTACH_LEFT, 8, "left", "right"},
    {"right", ATTACH_RIGHT, 12, "left", "right"},
};

// Copies text into slot; false, slot emptied, when memory runs out.
bool CopyInto(std::optional<std::string>& slot, const char* text) {
  // The old text goes first, so it is lost even when the copy then fails, and text must not point
  // into slot itself.
  slot.reset();
  if (text == nullptr) return true;
  try {
    slot.emplace(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool ParseFormEvent(std::string_view keyword, form_event_t& out) {
  for (const auto& [word, event] : kFormEvents) {
    if (word == keyword) {
      out = event;
      return true;
    }
  }
  return false;
}

// --- The item -------------------------------------------------------------------------------

CFormItem::CFormItem(CMetaModel* owner, std::string name, form_item_kind_t kind)
    : owner_(owner),
      kind_(kind),
      name_(std::move(name)),
      attach_(kind == FORM_ITEM_SHEET ? kSheetAttach : kDefaultAttach),
      bg_(GetSysColor(COLOR_BTNFACE)),
      fg_(GetSysColor(COLOR_WINDOWTEXT)),
      text_(name_) {}

CFormItem::~CFormItem() = default;

int CFormItem::OnControlEvent(int /*event*/, CFormNode* /*node*/) { return 0; }

IControlWindow* CFormItem::CreateControl(IControlHost& /*view*/, int /*id*/, CPoint /*origin*/) {
  return nullptr;
}

// Width and height become far edges: x 10 with width 80 stores left 10 and right 90.
void CFormItem::SetGeometry(int x, int y, int width, int height) {
  if (kind_ == FORM_ITEM_SHEET) return;
  // Scripts give any numbers: the far edges saturate rather than overflow.
  box_ = {x, y, SaturateToInt(std::int64_t{x} + width), SaturateToInt(std::int64_t{y} + height)};
}

void CFormItem::GetBox(CRect* box) const {
  if (box != nullptr) *box = box_;
}

bool CFormItem::SetAttach(std::string_view edge, std::string_view anchor) {
  for (const AttachEdge& entry : kAttachEdges) {
    if (entry.edge != edge) continue;
    attach_flags_t nibble = 0;
    // "ratio" suits every edge; the other words name a side of the container, so near for "bottom"
    // is "top".
    if (anchor == "ratio") {
      nibble = ATTACH_RATIO;
    } else if (anchor == entry.farWord) {
      nibble = ATTACH_FAR;
    } else if (anchor == entry.nearWord) {
      nibble = ATTACH_NEAR;
    } else {
      return false;
    }
    // Only this edge's nibble changes: "right" anchored to "right" on 0x1111 clears to 0x0111,
    // then 2 << 12 makes it 0x2111.
    attach_ = static_cast<attach_flags_t>((attach_ & ~entry.mask) | (nibble << entry.shift));
    return true;
  }
  return false;
}

bool CFormItem::SetHandler(int event, const char* text) {
  // This also keeps the index inside handlers_; an ignored event still reports success.
  if (!IsFiringFormEvent(event)) return true;
  std::optional<std::string> copy;
  // Copying into a local first keeps the previous handler when memory runs out. A null text is
  // stored as an empty handler, which GetHandler still returns as present.
  if (!CopyInto(copy, text != nullptr ? text : "")) return false;
  handlers_[event] = std::move(copy);
  return true;
}

const std::string* CFormItem::GetHandler(int event) const {
  if (!IsFiringFormEvent(event) || !handlers_[event]) return nullptr;
  return &*handlers_[event];
}

bool SetDataExchange(CDataExchange& exchange, const char* itemProperty, const char* objectPath,
                     const char* collectionStep, CMetaType* elementType) {
  // Clearing first keeps fields of an earlier exchange from mixing with the new ones, even when a
  // copy fails halfway.
  exchange = CDataExchange{};
  exchange.elementType = elementType;
  return CopyInto(exchange.itemProperty, itemProperty) &&
         CopyInto(exchange.objectPath, objectPath) &&
         CopyInto(exchange.collectionStep, collectionStep);
}

bool CFormItem::SetToDX(const char* itemProperty, const char* objectPath,
                        const char* collectionStep, CMetaType* elementType) {
  return SetDataExchange(toDX_, itemProperty, objectPath, collectionStep, elementType);
}

bool CFormItem::SetFromDX(const char* itemProperty, const char* objectPath,
                          const char* collectionStep, CMetaType* elementType) {
  // CFormNode::ApplyReadOnly switches only items with this flag; it stays set even when the copies
  // below fail.
  asRoot_ = 1;
  return SetDataExchange(fromDX_, itemProperty, objectPath, collectionStep, elementType);
}

void CFormItem::RebuildFont() {
  // Dropped before the attempt, so a failure leaves no font and ApplyCommonStyles then keeps the
  // control's own.
  font_.reset();
  try {
    auto font = std::make_unique<CFont>();
    // CreatePointFont counts in tenths of a point, so size 10 is passed as 100; the product is
    // taken in 64 bits and saturated.
    if (font->CreatePointFont(SaturateToInt(std::int64_t{fontSize_} * 10), fontFace_))
      font_ = std::move(font);
  } catch (const std::bad_alloc&) {
  }
}

void CFormItem::ApplyCommonStyles(IControlWindow& control) {
  if (kind_ != FORM_ITEM_STATIC && kind_ != FORM_ITEM_BAR) {
    std::uint32_t styles = 0;
    if (tab_ != 0) styles |= WS_TABSTOP;
    if (group_ != 0) styles |= WS_GROUP;
    if (styles != 0) control.ModifyStyle(0, styles, false);
  }
  if (border_ != 0) control.ModifyStyle(0, WS_BORDER, true);
  // Both must match: "System" at 12 points still gets the item's font, while a font rebuilt at the
  // default face and size is not applied.
  const bool systemFont = fontFace_ == kSystemFace && fontSize_ == kSystemFontSize;
  if (!systemFont && font_ != nullptr) control.SetFont(*font_, true);
  // There is no hide call for an invisible item, so its control stays as it was created.
  if (visible_ != 0) control.ShowWindow(true);
  control.EnableWindow(enable_ != 0);
}

}  // namespace zarn
