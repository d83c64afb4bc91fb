/*
 * Builds, prints and exports reports: trees of bands whose items show text drawn from a repository
 * object. GetItemText turns an item into text for both output paths. On a device, a Pass walks the
 * content bands with an explicit stack of frames, measures each band before placing it, breaks the
 * page where one does not fit, and copies the stack as the next page's start, so that
 * CReportContent can resume there. The HTML path has no pages and recurses through the bands
 * directly. CALC items keep their running totals in themselves, so a summary resets and feeds them
 * before it draws. The definition handler at the end checks the run-time type of the objects it is
 * given before it touches them.
 */
#include "forms/Report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <new>
#include <string_view>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "forms/FormDocument.h"
#include "model/files/ProjectFile.h"
#include "platform/File.h"

namespace zarn {
namespace {

// The font a band item asks of the device.
constexpr std::uint8_t kOutStringPrecis = 1;
constexpr std::uint8_t kDraftQuality = 1;
constexpr std::uint8_t kModernFamily = 0x30;

constexpr int kHtmlBufferSize = 4096;

// What measuring a CALC item assumes it shows.
constexpr const char* kMeasuredAggregate = "00000";

// out is written only when the type matches, so a setter that passes a field straight in leaves it
// unchanged on false.
bool IntegerOf(const CScriptValue& value, int& out) {
  if (value.Type() != SV_INTEGER) return false;
  out = value.GetInteger();
  return true;
}

bool StringOf(const CScriptValue& value, std::string& out) {
  if (!value.IsString()) return false;
  const char* text = value.GetString();
  // Assigning a null pointer to a std::string is undefined, so a null text is stored as an empty
  // one.
  out = text != nullptr ? text : "";
  return true;
}

// The search goes on behind the inserted text, so a value that itself contains the placeholder is
// not expanded again and the loop ends. from must not be empty: an empty one is found at each
// position and the text would grow without end.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The current time in the user's LC_TIME format.
std::string FormatNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[256];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  // strftime returns 0 when the result does not fit and leaves the buffer's contents unspecified,
  // so the string is built from the length and is then empty.
  return std::string(text, length);
}

// The objects that step reaches from object, one at a time; the iterator is deleted at the end.
class RelatedObjects {
 public:
  RelatedObjects(CInstance* object, const std::string& step) {
    // An object that is null or belongs to no form document has nothing to ask for an iterator.
    // Error() then reports ERR_ILLEGAL_INSTANCE and Next() gives null at once.
    document_ = object != nullptr ? FormDocumentOf(*object) : nullptr;
    if (document_ == nullptr) {
      error_ = ERR_ILLEGAL_INSTANCE;
      return;
    }
    error_ = document_->CreateIterator(object, step.c_str(), nullptr, nullptr, true, query_);
  }
  ~RelatedObjects() {
    // query_ is set only through document_, so a query that is not null implies a document that is
    // not null.
    if (query_ != nullptr) document_->DeleteIterator(query_);
  }
  // A copy would hold the same query and delete it a second time.
  RelatedObjects(const RelatedObjects&) = delete;
  RelatedObjects& operator=(const RelatedObjects&) = delete;

  error_t Error() const { return error_; }
  // The next object; null at the end.
  CInstance* Next() {
    if (query_ == nullptr) return nullptr;
    CInstance* next = nullptr;
    // A failing step ends the walk just as the last object does; Error() speaks only of creating
    // the iterator.
    if (document_->GetNextInstance(query_, next) != ERR_NONE) return nullptr;
    return next;
  }

 private:
  IFormDocument* document_ = nullptr;
  CNavQuery* query_ = nullptr;
  error_t error_ = ERR_NONE;
};

// Each object of a CONTENT band with a Relationship, else object alone; the first error of the
// iterator or of lay.
template <class Lay>
error_t ForEachRepeated(const CBand& band, CInstance* object, Lay&& lay) {
  // A Relationship on a band of another kind is ignored. A CONTENT band whose Relationship reaches
  // no object never calls lay and still returns ERR_NONE.
  if (band.GetKind() != BAND_CONTENT || band.GetRelationship().empty()) return lay(object);
  RelatedObjects related(object, band.GetRelationship());
  if (related.Error() != ERR_NONE) return related.Error();
  while (CInstance* next = related.Next()) {
    const error_t error = lay(next);
    if (error != ERR_NONE) return error;
  }
  return ERR_NONE;
}

// The cast is unchecked, so the list must hold nothing but bands: a report, or a band's child
// list. A band's own elements are items and belong to ForEachItem.
template <class Visit>
void ForEachBand(const CObList& bands, Visit&& visit) {
  for (POSITION position = bands.GetHeadPosition(); position != nullptr;)
    visit(static_cast<const CBand&>(*bands.GetNext(position)));
}

// Items are handed out as mutable even from a const band, which lets the laying of a summary reset
// and feed its CALC items while the report itself stays const.
template <class Visit>
void ForEachItem(const CObList& items, Visit&& visit) {
  for (POSITION position = items.GetHeadPosition(); position != nullptr;)
    visit(static_cast<CBandItem&>(*items.GetNext(position)));
}

void DeleteElements(CObList& list) {
  while (!list.IsEmpty()) delete list.RemoveHead();
}

// Appends what make gives to list, which then owns it; null when memory runs out.
template <class Made, class Make>
Made* Appended(CObList& list, Make&& make) {
  // The unique_ptr keeps the new object until AddTail has succeeded. If AddTail throws, the object
  // is freed and never reaches the caller; release comes last because from then on the list is the
  // owner.
  try {
    auto made = make();
    list.AddTail(made.get());
    return made.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// --- Band items ------------------------------------------------------------------------------

bool CBandItem::SetProperty(const char* name, const CScriptValue& value) {
  if (name == nullptr) return false;
  const std::string_view key = name;
  struct IntegerField {
    std::string_view name;
    int CBandItem::*field;
  };
  // Maps property names to members, so another plain integer property needs only a row here. Names
  // are compared exactly, case included.
  static constexpr IntegerField kIntegers[] = {
      {"X", &CBandItem::x_}, {"Y", &CBandItem::y_}, {"Width", &CBandItem::width_},
      {"Height", &CBandItem::height_}};
  for (const IntegerField& field : kIntegers) {
    if (key == field.name) return IntegerOf(value, this->*field.field);
  }
  int number = 0;
  if (key == "Fg" || key == "Bg") {
    if (!IntegerOf(value, number)) return false;
    (key == "Fg" ? fg_ : bg_) = static_cast<COLORREF>(number);
    return true;
  }
  if (key == "Size") {
    if (!IntegerOf(value, number)) return false;
    // Size arrives in points and is kept in tenths of a point, the unit CreatePointFont takes: a
    // Size of 12 is stored as 120, which is also the default.
    size_ = number * 10;
    return true;
  }
  struct StyleBit {
    std::string_view name;
    int bit;
  };
  static constexpr StyleBit kStyles[] = {{"Italic", BAND_ITEM_ITALIC},
                                         {"Underline", BAND_ITEM_UNDERLINE},
                                         {"Strike", BAND_ITEM_STRIKE},
                                         {"Bold", BAND_ITEM_BOLD}};
  for (const StyleBit& style : kStyles) {
    if (key != style.name) continue;
    if (!IntegerOf(value, number)) return false;
    // Each style name switches its own bit and leaves the others alone. With Bold and Italic set
    // (8 + 1 = 9), Bold = 0 gives 9 & ~8 = 1, so Italic stays.
    style_ = number != 0 ? style_ | style.bit : style_ & ~style.bit;
    return true;
  }
  struct StringField {
    std::string_view name;
    std::string CBandItem::*field;
  };
  static constexpr StringField kStrings[] = {{"Text", &CBandItem::text_},
                                             {"Font", &CBandItem::face_},
                                             {"Relationship", &CBandItem::relationship_},
                                             {"Property", &CBandItem::property_}};
  for (const StringField& field : kStrings) {
    if (key == field.name) return StringOf(value, this->*field.field);
  }
  return false;
}

// Making the aggregate matters even when nothing is fed afterwards: AggregateText shows "0" for an
// emptied aggregate but an empty string for one that was never made.
void CBandItem::ResetAggregate() {
  if (!aggregate_) aggregate_ = std::make_unique<CScriptValue>();
  aggregate_->Release();
  holdsValue_ = false;
  count_ = 0;
}

void CBandItem::Accumulate(CInstance* object) {
  if (!aggregate_) ResetAggregate();
  ++count_;
  // The item's text picks the function and must be exactly the placeholder. Counting needs no
  // property value, so it returns before GetDataValue is called.
  if (text_ == "%COUNT%") {
    if (!holdsValue_) {
      aggregate_->SetInteger(0);
      holdsValue_ = true;
    }
    CScriptValue one;
    one.SetInteger(1);
    aggregate_->Add(one);
    return;
  }
  const bool sum = text_ == "%SUM%" || text_ == "%AVG%";
  const bool least = text_ == "%MIN%";
  const bool greatest = text_ == "%MAX%";
  // With another text nothing is gathered: holdsValue_ stays false and the item shows "0".
  if (!sum && !least && !greatest) return;
  CScriptValue value;
  if (GetDataValue(object, value) != ERR_NONE) return;
  // The first value is copied rather than combined with a starting zero. The aggregate thus takes
  // the type of the data, and the minimum of 5 and 8 is 5, not 0.
  if (!holdsValue_) {
    if (aggregate_->Copy(value) == ERR_NONE) holdsValue_ = true;
    return;
  }
  if (sum) {
    // A failing addition leaves the aggregate as it was.
    CScriptValue total;
    if (total.Copy(*aggregate_) == ERR_NONE && total.Add(value) == ERR_NONE)
      *aggregate_ = std::move(total);
    return;
  }
  CScriptValue test;
  if (test.Copy(value) != ERR_NONE) return;
  // The comparison leaves its answer in the value it is called on, so it runs on a copy and value
  // stays intact for the assignment. For %MIN% with 5 held and 3 fed, 3 < 5 is true and 3 replaces
  // 5.
  const int result = least ? test.Less(*aggregate_) : test.Greater(*aggregate_);
  if (result == ERR_NONE && test.GetBool()) aggregate_->Copy(value);
}

error_t CBandItem::GetDataValue(CInstance* object, CScriptValue& out) const {
  CInstance* from = object;
  if (!relationship_.empty()) {
    RelatedObjects related(object, relationship_);
    if (related.Error() != ERR_NONE) return related.Error();
    from = related.Next();
    // With no related object out keeps what the caller passed in; GetItemText passes a fresh
    // value, so its text is that of an empty value.
    if (from == nullptr) return ERR_NONE;
  }
  IFormDocument* document = from != nullptr ? FormDocumentOf(*from) : nullptr;
  if (document == nullptr) return ERR_ILLEGAL_INSTANCE;
  return document->AccessPropertyByPath(from, property_, out, false);
}

std::string CBandItem::AggregateText() const {
  if (!aggregate_) return {};
  if (!holdsValue_) return "0";
  const std::uint32_t type = aggregate_->Type();
  // For %AVG% the aggregate holds the sum, and the division happens only here: a sum of 10 over 4
  // objects is shown as 2.5, since the total is taken as a double. With one object the sum is
  // already the average and keeps its own type, and a sum of a type not listed is shown undivided.
  if (text_ == "%AVG%" && count_ > 1 &&
      (type == SV_INTEGER || type == SV_REAL || type == SV_CHAR)) {
    const double total = type == SV_INTEGER ? aggregate_->GetInteger()
                         : type == SV_REAL  ? aggregate_->GetReal()
                                            : static_cast<double>(aggregate_->GetChar());
    CScriptValue average;
    average.SetReal(total / count_);
    return average.ToString();
  }
  return aggregate_->ToString();
}

// Works in one pass from left to right, taking the nearest placeholder each time, so inserted text
// is never scanned again. In "p. %PG%, %DATE%" the first round finds %PG% at 3 and %DATE% at 9,
// copies "p. ", adds the page number and goes on from 7.
std::string CBandItem::ExpandSystemText(CInstance* object, int page) const {
  static constexpr std::string_view kPlaceholders[] = {"%PG%", "%DATE%", "%TIME%", "%DATETIME%",
                                                       "%USER%"};
  std::string out;
  std::size_t from = 0;
  for (;;) {
    std::size_t earliest = std::string::npos;
    std::string_view found;
    for (std::string_view placeholder : kPlaceholders) {
      const std::size_t at = text_.find(placeholder, from);
      // A placeholder that does not occur gives npos, which is never less than earliest, so found
      // is set only by a real match. The closing percent sign keeps %DATE% from matching inside
      // %DATETIME%.
      if (at < earliest) {
        earliest = at;
        found = placeholder;
      }
    }
    if (earliest == std::string::npos) break;
    out.append(text_, from, earliest - from);
    if (found == "%PG%") {
      out += std::to_string(page);
    } else if (found == "%DATE%") {
      out += FormatNow("%x");
    } else if (found == "%TIME%") {
      out += FormatNow("%X");
    } else if (found == "%DATETIME%") {
      out += FormatNow("%c");
    } else if (IFormDocument* document = object ? FormDocumentOf(*object) : nullptr) {
      out += document->GetUserName();
    }
    from = earliest + found.size();
  }
  out.append(text_, from, std::string::npos);
  return out;
}

std::string CBandItem::GetItemText(CInstance* object, int page) const {
  switch (kind_) {
    case BAND_ITEM_STATIC:
      return text_;
    case BAND_ITEM_DATA: {
      CScriptValue value;
      // A failed read is shown in the item's place instead of stopping the report, so the other
      // items still appear.
      if (const error_t error = GetDataValue(object, value); error != ERR_NONE)
        return "!ERROR#" + std::to_string(error) + "!";
      const std::string shown = value.ToString();
      // The text serves as a template: "Total: %D%" with the value 7 shows "Total: 7". An empty
      // text shows the bare value, and a text without %D% shows only itself.
      if (text_.empty()) return shown;
      std::string text = text_;
      ReplaceAll(text, "%D%", shown);
      return text;
    }
    case BAND_ITEM_SYS:
      return ExpandSystemText(object, page);
    case BAND_ITEM_CALC:
      // Page 0 means measuring, which for a summary happens before its CALC items are reset and
      // fed. The fixed text keeps the measured height from depending on totals left over from an
      // earlier summary.
      return page == 0 ? kMeasuredAggregate : AggregateText();
    default:
      return {};
  }
}

CRect CBandItem::ItemRect(const CRect& box, int y) const {
  // Width 0 means the rest of the box: with the box from 0 to 2000 and x_ at 300, 1700 is left. An
  // x_ beyond the box gives a width that is not positive, which the callers test before drawing.
  const int available = width_ != 0 ? width_ : box.right - x_ - box.left;
  const int width = std::min(box.Width(), available);
  // Band distances grow downward while the logical y axis grows upward, hence the negation. Band y
  // 100, y_ 20 and height_ 50 give a top of -120 and a bottom of -170.
  return CRect{x_, -(y + y_), x_ + width, -(y + y_ + height_)};
}

int CBandItem::WithFont(CDC& dc, const std::function<int()>& draw) const {
  CFont font;
  // The font is made twice: first from the point size, so that the height is worked out for this
  // device, then again from that description with the item's style put in. If either fails, draw
  // is not run and the result is 0.
  if (!font.CreatePointFont(size_, face_, &dc)) return 0;
  LOGFONT described = font.GetLogFont();
  described.lfWidth = 0;
  described.lfEscapement = 0;
  described.lfOrientation = 0;
  described.lfWeight = (style_ & BAND_ITEM_BOLD) != 0 ? FW_BOLD : FW_NORMAL;
  described.lfItalic = (style_ & BAND_ITEM_ITALIC) != 0 ? 1 : 0;
  described.lfUnderline = (style_ & BAND_ITEM_UNDERLINE) != 0 ? 1 : 0;
  described.lfStrikeOut = (style_ & BAND_ITEM_STRIKE) != 0 ? 1 : 0;
  described.lfCharSet = 0;
  described.lfOutPrecision = kOutStringPrecis;
  described.lfClipPrecision = 0;
  described.lfQuality = kDraftQuality;
  described.lfPitchAndFamily = kModernFamily;
  if (!font.CreateFontIndirect(described)) return 0;
  CFont* previousFont = dc.SelectObject(&font);
  const int previousMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF previousColour = dc.SetTextColor(fg_);
  const int result = draw();
  // The context is put back in reverse order. The old font must be selected again before this
  // function returns, because font is destroyed then and must not still be selected in the
  // context.
  dc.SetTextColor(previousColour);
  dc.SetBkMode(previousMode);
  dc.SelectObject(previousFont);
  return result;
}

void CBandItem::Draw(CDC& dc, const CRect& box, int y, CInstance* object, int page) const {
  const std::string text = GetItemText(object, page);
  const CRect rect = ItemRect(box, y);
  if (text.empty() || rect.Width() <= 0) return;
  WithFont(dc, [&] {
    // Without clipping, text that needs more lines than height_ allows runs on below the rectangle
    // instead of being cut off.
    return dc.DrawText(text, rect, DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP);
  });
}

// Uses the same rectangle width, font and wrapping flags as Draw; a change to one must be made in
// the other, or the measured height no longer matches the drawn text. A font that cannot be made
// adds 0.
int CBandItem::Measure(CDC& dc, const CRect& box, CInstance* object) const {
  const std::string text = GetItemText(object, 0);
  const CRect rect = ItemRect(box, 0);
  if (text.empty() || rect.Width() <= 0) return y_;
  return y_ + WithFont(dc, [&] {
           return dc.DrawText(text, rect,
                              DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP | DT_CALCRECT);
         });
}

void CBandItem::WriteHtml(CDataStream& stream, CInstance* object) const {
  std::string text = GetItemText(object, 1);
  if (text.empty()) return;
  // Model data must neither break the page nor bring markup; an author's STATIC text may.
  if (kind_ != BAND_ITEM_STATIC) text = XmlEscapeString(text);
  // Turns tenths of a point into the HTML sizes 1 to 7: 120 gives 6 - 3 = 3, 240 gives 9 and is
  // held at 7, 60 gives 0 and is raised to 1.
  const int htmlSize = std::clamp(size_ / 20 - 3, 1, 7);
  char font[64];
  // A COLORREF has red in its lowest byte while HTML writes red first, so 0x0000FF comes out as
  // #FF0000. This part has a bounded length of 34 characters; the face name can be of any length
  // and is therefore appended as a string.
  std::snprintf(font, sizeof font, "<FONT size=%d color=\"#%02X%02X%02X\" face=", htmlSize,
                fg_ & 0xFF, (fg_ >> 8) & 0xFF, (fg_ >> 16) & 0xFF);
  stream.WriteLineString(font + ("\"" + XmlEscapeString(face_) + "\">"));
  if ((style_ & BAND_ITEM_BOLD) != 0) text = "<B>" + text + "</B>";
  if ((style_ & BAND_ITEM_ITALIC) != 0) text = "<I>" + text + "</I>";
  if ((style_ & BAND_ITEM_UNDERLINE) != 0) text = "<U>" + text + "</U>";
  if ((style_ & BAND_ITEM_STRIKE) != 0) text = "<STRIKE>" + text + "</STRIKE>";
  stream.WriteLineString(text);
  stream.WriteLineString("</FONT>");
}

// --- Bands -----------------------------------------------------------------------------------

CBand::~CBand() {
  DeleteElements(*this);
  DeleteElements(children_);
}

bool CBand::SetProperty(const char* name, const CScriptValue& value) {
  if (name == nullptr) return false;
  const std::string_view key = name;
  if (key == "SortOn") {
    if (value.Type() != SV_OID) return false;
    return sortOn_.Copy(value) == ERR_NONE;
  }
  if (key == "Height") return IntegerOf(value, height_);
  if (key == "Relationship") return StringOf(value, relationship_);
  if (key == "PageReset") {
    int number = 0;
    if (!IntegerOf(value, number)) return false;
    // Any integer other than 0 is stored as 1.
    pageReset_ = number != 0 ? 1 : 0;
    return true;
  }
  return false;
}

CBandItem* CBand::AddItem(band_item_kind_t kind) {
  return Appended<CBandItem>(*this, [kind] { return std::make_unique<CBandItem>(kind); });
}

CBand* CBand::AddChildBand(band_kind_t kind) {
  return Appended<CBand>(children_, [kind] { return std::make_unique<CBand>(kind); });
}

// Compares addresses only and never reads through band, so the question may be asked about a
// pointer that no longer points to a band.
bool CBand::ContainsBand(const void* band) const {
  if (band == this) return true;
  bool found = false;
  // Once found is true the remaining siblings are still visited, but the short circuit keeps the
  // search from descending into them.
  ForEachBand(children_, [&](const CBand& child) { found = found || child.ContainsBand(band); });
  return found;
}

bool CBand::ContainsItem(const void* item) const {
  for (POSITION position = GetHeadPosition(); position != nullptr;)
    if (GetNext(position) == item) return true;
  bool found = false;
  ForEachBand(children_, [&](const CBand& child) { found = found || child.ContainsItem(item); });
  return found;
}

int CBand::MeasureHeight(CDC& dc, const CRect& box, CInstance* object) const {
  // A set Height wins and the items are not measured. Otherwise the furthest item decides, not the
  // sum, since items are placed independently: one ending at 50 and one at y 60 with 40 of text
  // give 100. A band without items has height 0.
  if (height_ != 0) return height_;
  int height = 0;
  ForEachItem(*this, [&](const CBandItem& item) {
    height = std::max(height, item.Measure(dc, box, object));
  });
  return height;
}

void CBand::DrawItems(CDC& dc, const CRect& box, int y, CInstance* object, int page) const {
  ForEachItem(*this, [&](const CBandItem& item) { item.Draw(dc, box, y, object, page); });
}

// Calls WriteHtmlRepeated for the children, which calls this again for each object, so the
// recursion follows the band tree. The object written here becomes the starting point for the
// children's Relationships. SUMMARY children are not written.
error_t CBand::WriteHtml(CDataStream& stream, CInstance* object) const {
  stream.WriteLineString("<P>");
  ForEachItem(*this, [&](const CBandItem& item) { item.WriteHtml(stream, object); });
  stream.WriteLineString("</P>");
  if (kind_ != BAND_CONTENT) return ERR_NONE;
  for (POSITION position = children_.GetHeadPosition(); position != nullptr;) {
    const auto& child = static_cast<const CBand&>(*children_.GetNext(position));
    if (child.GetKind() != BAND_CONTENT) continue;
    if (const error_t error = child.WriteHtmlRepeated(stream, object); error != ERR_NONE)
      return error;
  }
  return ERR_NONE;
}

error_t CBand::WriteHtmlRepeated(CDataStream& stream, CInstance* object) const {
  return ForEachRepeated(*this, object,
                         [&](CInstance* each) { return WriteHtml(stream, each); });
}

// --- Reports ---------------------------------------------------------------------------------

CReport::~CReport() { DeleteElements(*this); }

CBand* CReport::AddBand(band_kind_t kind, CBand* parent) {
  if (parent != nullptr) return parent->AddChildBand(kind);
  return Appended<CBand>(*this, [kind] { return std::make_unique<CBand>(kind); });
}

// The search compares addresses before the cast, so an address outside the tree gives null without
// being read.
CBand* CReport::FindBand(const void* band) const {
  if (band == nullptr) return nullptr;
  for (POSITION position = GetHeadPosition(); position != nullptr;) {
    auto& top = static_cast<CBand&>(*GetNext(position));
    // Found in the tree, band is one of its bands and may be read.
    if (top.ContainsBand(band)) return static_cast<CBand*>(const_cast<void*>(band));
  }
  return nullptr;
}

CBand* CReport::FindItemBand(const void* item) const {
  if (item == nullptr) return nullptr;
  for (POSITION position = GetHeadPosition(); position != nullptr;) {
    auto& top = static_cast<CBand&>(*GetNext(position));
    if (top.ContainsItem(item)) return &top;
  }
  return nullptr;
}

error_t CReport::ExportHtml(CInstance* object, const std::string& path) const {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return ERR_CANT_OPEN_FILE;
  error_t result = ERR_NONE;
  const error_t written = RunProjectFileWork([&] {
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, kHtmlBufferSize);
    stream.WriteLineString("<HTML lang=\"en\"><HEAD><TITLE>");
    stream.WriteLineString("test");
    stream.WriteLineString("</TITLE></HEAD><BODY>");
    // One walk over the top bands for each kind puts headers first, then content, then footers,
    // whatever their order in the report.
    for (const band_kind_t kind : {BAND_HEADER, BAND_CONTENT, BAND_FOOTER}) {
      for (POSITION position = GetHeadPosition(); position != nullptr && result == ERR_NONE;) {
        const auto& band = static_cast<const CBand&>(*GetNext(position));
        if (band.GetKind() == kind) result = band.WriteHtmlRepeated(stream, object);
      }
    }
    // After an error no further band is written and the closing tags are left out; the file keeps
    // what was written up to then.
    if (result == ERR_NONE) stream.WriteLineString("</BODY></HTML>");
    // The stream buffers its output, so it is closed while the file is still open.
    stream.Close();
  });
  file.Close();
  // An error of the bands takes precedence over one of writing the file.
  return result != ERR_NONE ? result : written;
}

// --- Pages -----------------------------------------------------------------------------------

// Where the laying of one band stands. A repeat frame lays a band once per related object (once
// for its object without a Relationship), then a CONTENT band's summaries; a band frame lays
// one band for one object, then its CONTENT children, each in a repeat frame of its own.
struct CReportContent::Frame {
  // Band frames use kBand and kChildren, repeat frames kObjects and kSummaries. The two sorts
  // alternate on the stack: repeat frames at even depths, band frames at odd ones, so the frame
  // just above a band frame is its repeat frame.
  enum Stage : std::uint8_t { kBand, kChildren, kObjects, kSummaries };

  Frame(const CBand* laidBand, CInstance* laidFor, Stage first)
      : band(laidBand), object(laidFor), stage(first) {}

  const CBand* band = nullptr;
  CInstance* object = nullptr;
  Stage stage = kBand;
  // A repeat frame's related objects (null: the band is laid once for object), the one being
  // laid, how many have had the band laid, and how many of those went on earlier pages.
  std::shared_ptr<const std::vector<CInstance*>> related;
  std::size_t current = 0;
  int laid = 0;
  int skipped = 0;
  // The child band or summary being laid, and the height of the band or summary measured for
  // the page that starts with it.
  POSITION next = nullptr;
  int height = 0;
};

// The laying state at a page's start, where y is the box's top: the top band being laid and
// the frames open in it, outermost first.
struct CReportContent::PageStart {
  POSITION top = nullptr;
  std::deque<Frame> frames;
};

// One run of the laying, from a page start with page counter page, until the counter passes n;
// page n's items are drawn, and each page start met that is not kept yet is kept.
class CReportContent::Pass {
 public:
  // box is kept by reference and must outlive the pass. starts may be null, in which case page
  // starts are not kept.
  Pass(CDC& dc, const CRect& box, int n, int page, int y, std::vector<PageStart>* starts)
      : dc_(dc), box_(box), n_(n), page_(page), y_(y), starts_(starts) {}

  int Page() const { return page_; }
  int Y() const { return y_; }
  void SetY(int y) { y_ = y; }

  // The top CONTENT bands of report for object, from the one being laid at start.
  void LayContent(const CReport& report, CInstance* object, const PageStart& start) {
    frames_ = start.frames;
    resuming_ = !frames_.empty();
    for (POSITION position = start.top; position != nullptr && page_ <= n_;) {
      // Noted before GetNext moves position on, because a page break inside this band stores top_
      // and must point to the band itself, not to the one after it.
      top_ = position;
      const auto& band = static_cast<const CBand&>(*report.GetNext(position));
      if (band.GetKind() != BAND_CONTENT) continue;
      // An error ends the laying with the counter still at n or below, so DrawPage reports that
      // nothing follows.
      if (LayRepeated(band, object, 0) != ERR_NONE) break;
    }
  }

  // The band laid for each related object (once for object without a Relationship), then, for
  // a CONTENT band, its summaries; the iterator's error, or the first error below.
  error_t LayRepeated(const CBand& band, CInstance* object, std::size_t depth) {
    // While resuming, the frame at this depth came with the page start and is used as it stands;
    // pushing another would put it at the wrong depth.
    if (!resuming_) {
      Frame made(&band, object, Frame::kObjects);
      if (band.GetKind() == BAND_CONTENT && !band.GetRelationship().empty()) {
        RelatedObjects related(object, band.GetRelationship());
        if (related.Error() != ERR_NONE) return related.Error();
        auto objects = std::make_shared<std::vector<CInstance*>>();
        while (CInstance* next = related.Next()) objects->push_back(next);
        // The objects are collected once and shared, so the frame copies in the page starts point
        // to the same list. A later page picks up at current without running the iterator again.
        made.related = std::move(objects);
      }
      frames_.push_back(std::move(made));
    }
    Frame& frame = frames_[depth];
    if (frame.stage == Frame::kObjects) {
      const std::size_t count = frame.related ? frame.related->size() : 1;
      while (frame.current < count && page_ <= n_) {
        CInstance* each = frame.related ? (*frame.related)[frame.current] : object;
        if (const error_t error = Lay(band, each, depth + 1); error != ERR_NONE)
          return Leave(depth, error);
        // Advanced only after Lay returns. A page start is copied in the middle of Lay, when
        // current still names the object whose band opens the new page.
        ++frame.current;
      }
      if (band.GetKind() != BAND_CONTENT) return Leave(depth, ERR_NONE);
      frame.stage = Frame::kSummaries;
      frame.next = band.GetChildBands().GetHeadPosition();
    }
    while (frame.next != nullptr && page_ <= n_) {
      POSITION following = frame.next;
      const auto& summary = static_cast<const CBand&>(*band.GetChildBands().GetNext(following));
      if (summary.GetKind() == BAND_SUMMARY) {
        if (const error_t error = LaySummary(frame, summary); error != ERR_NONE)
          return Leave(depth, error);
      }
      // As with current, next moves on only after the summary is laid, so a page start copied
      // meanwhile points to the summary that opens the page.
      frame.next = following;
    }
    return Leave(depth, ERR_NONE);
  }

 private:
  // The band for object at y (a new page when it does not fit), then its CONTENT children.
  error_t Lay(const CBand& band, CInstance* object, std::size_t depth) {
    if (!resuming_) frames_.emplace_back(&band, object, Frame::kBand);
    Frame& frame = frames_[depth];
    if (frame.stage == Frame::kBand) {
      // A start kept by a break in this function has its innermost frame in stage kBand, with the
      // height already measured. The band is placed at the top without a second check for room.
      if (resuming_) {
        resuming_ = false;  // the page this band opens starts here
      } else {
        frame.height = band.MeasureHeight(dc_, box_, object);
        BreakUnlessRoom(frame.height);
      }
      // The break went past page n: the band belongs to the next page, whose start is already
      // copied, so it is neither drawn nor counted here.
      if (page_ > n_) return Leave(depth, ERR_NONE);
      // On pages before n the band only moves y_, which keeps the page breaks right without
      // drawing.
      if (page_ == n_) band.DrawItems(dc_, box_, y_, object, page_);
      y_ += frame.height;
      // Counts on the repeat frame above, the one whose skipped tells a PageReset summary where
      // its page begins.
      ++frames_[depth - 1].laid;
      if (band.GetKind() != BAND_CONTENT) return Leave(depth, ERR_NONE);
      frame.stage = Frame::kChildren;
      frame.next = band.GetChildBands().GetHeadPosition();
    }
    while (frame.next != nullptr && page_ <= n_) {
      POSITION following = frame.next;
      const auto& child = static_cast<const CBand&>(*band.GetChildBands().GetNext(following));
      if (child.GetKind() == BAND_CONTENT) {
        if (const error_t error = LayRepeated(child, object, depth + 1); error != ERR_NONE)
          return Leave(depth, error);
      }
      frame.next = following;
    }
    return Leave(depth, ERR_NONE);
  }

  // A summary of the repeat frame's band at y (a new page when it does not fit); on page n its
  // CALC items are reset and fed first: with the band's Relationship each related object, but
  // with PageReset only those from the skipped ones on; without one the frame's object, unless
  // PageReset is set and the band was not drawn on this page.
  error_t LaySummary(Frame& frame, const CBand& summary) {
    if (resuming_) {
      resuming_ = false;
    } else {
      frame.height = summary.MeasureHeight(dc_, box_, frame.object);
      BreakUnlessRoom(frame.height);
    }
    // Totals are worked out only for the page that is drawn; on other pages the measured height is
    // enough.
    if (page_ == n_) {
      ForEachItem(summary, [](CBandItem& item) {
        if (item.GetKind() == BAND_ITEM_CALC) item.ResetAggregate();
      });
      const auto feed = [&](CInstance* fed) {
        ForEachItem(summary, [fed](CBandItem& item) {
          if (item.GetKind() == BAND_ITEM_CALC) item.Accumulate(fed);
        });
      };
      const std::string& relationship = frame.band->GetRelationship();
      if (!relationship.empty()) {
        RelatedObjects related(frame.object, relationship);
        if (related.Error() != ERR_NONE) return related.Error();
        int passed = 0;
        while (CInstance* next = related.Next()) {
          // With 20 objects of which 7 went on earlier pages, a PageReset summary feeds the 8th to
          // the 20th; without PageReset all 20 are fed.
          if (!summary.IsPageReset() || passed++ >= frame.skipped) feed(next);
        }
      } else if (!summary.IsPageReset() || frame.skipped == 0) {
        feed(frame.object);
      }
      summary.DrawItems(dc_, box_, y_, frame.object, page_);
    }
    y_ += frame.height;
    return ERR_NONE;
  }

  // A new page when height does not fit below y: what earlier pages took of every open band
  // is noted, and the page's start kept.
  void BreakUnlessRoom(int height) {
    // The sum is taken in 64 bits so that a very large Height cannot overflow. With the bottom at
    // 2700, y 2600 and height 150 give 2750 and a new page. There is no second check at the top,
    // so a band taller than the box is laid there and overruns it instead of breaking forever.
    if (std::int64_t{y_} + height <= box_.bottom) return;
    y_ = box_.top;
    ++page_;
    // Must come before the copy below, so that the kept frames already know how many objects the
    // earlier pages took.
    for (Frame& frame : frames_) frame.skipped = frame.laid;
    // Index k holds the start of page k + 1, so only the next page in line is added: with one
    // start kept, the break to page 2 appends. Breaks met again while an earlier page is laid anew
    // are already in the list.
    if (starts_ != nullptr && static_cast<std::size_t>(page_) == starts_->size() + 1)
      starts_->push_back(PageStart{top_, frames_});
  }

  // Drops the frame at depth and the deeper ones, so the caller finds the stack as it was before
  // the call and the next push lands at the right depth.
  error_t Leave(std::size_t depth, error_t result) {
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(depth), frames_.end());
    return result;
  }

  CDC& dc_;
  const CRect& box_;
  int n_;
  int page_;
  int y_;
  std::vector<PageStart>* starts_;
  POSITION top_ = nullptr;
  // The open frames, outermost first; a deque, so that a frame stays put while deeper ones
  // come and go.
  std::deque<Frame> frames_;
  // Still descending through the frames of a kept start, towards the band or summary that
  // opens its page.
  bool resuming_ = false;
};

// Only a reference and a pointer are kept, so the report and the object must outlive this content.
CReportContent::CReportContent(const CReport& report, CInstance* object)
    : report_(report), object_(object) {}

// Defined here because the vector of PageStart can be destroyed only where PageStart is a complete
// type.
CReportContent::~CReportContent() = default;

bool CReportContent::DrawPage(CDC& dc, const CRect& box, int n) {
  if (n < 1) return true;
  // Page breaks depend on the box, so starts kept for another box are of no use and the list
  // begins again with page 1: the first top band and no open frame.
  if (starts_.empty() || box != box_) {
    box_ = box;
    starts_.assign(1, PageStart{report_.GetHeadPosition(), {}});
  }
  // The latest start kept up to page n; the pages between are laid without being drawn.
  const int from = std::min(n, static_cast<int>(starts_.size()));
  // A copy, because the pass appends to starts_, which may move its elements.
  const PageStart start = starts_[from - 1];
  Pass pass(dc, box, n, from, box.top, &starts_);
  pass.LayContent(report_, object_, start);
  // The counter passes n only when a band or summary had to go on a further page. For an n beyond
  // the end nothing is drawn and the result is false.
  return pass.Page() > n;
}

void DrawHeaderFooter(CDC& dc, const CRect& box, const CReport& report, CInstance* object,
                      int n, bool headers) {
  // Starting the counter at n makes the bands draw at once and show n as their page number. The
  // null list keeps header and footer breaks out of the content's page starts.
  CReportContent::Pass pass(dc, box, n, n, headers ? box.top : box.bottom, nullptr);
  ForEachBand(report, [&](const CBand& band) {
    if (band.GetKind() != (headers ? BAND_HEADER : BAND_FOOTER)) return;
    if (headers) {
      pass.LayRepeated(band, object, 0);
      return;
    }
    // Footers stack upward: with the bottom at 2700 and heights 100 and 50, the first goes to 2600
    // and the second to 2550. Laying moves y down again, so it is set back to the footer's top
    // afterwards.
    const int top = pass.Y() - band.MeasureHeight(dc, box, object);
    pass.SetY(top);
    pass.LayRepeated(band, object, 0);
    pass.SetY(top);
  });
}

bool DrawContentPage(CDC& dc, const CRect& box, const CReport& report, CInstance* object, int n) {
  return CReportContent(report, object).DrawPage(dc, box, n);
}

bool PrintReportPage(CDC& dc, const CRect& box, const CReport& report, CInstance* object, int n,
                     CReportContent& content) {
  DrawHeaderFooter(dc, box, report, object, n, true);
  CRect inside = box;
  ForEachBand(report, [&](const CBand& band) {
    // Must use the same box and measuring as the drawing of headers and footers, or content would
    // overlap them. The heights should also stay the same from page to page, since a different
    // inner box makes DrawPage drop its kept starts and lay from page 1 again.
    if (band.GetKind() == BAND_HEADER) inside.top += band.MeasureHeight(dc, box, object);
    if (band.GetKind() == BAND_FOOTER) inside.bottom -= band.MeasureHeight(dc, box, object);
  });
  const bool more = content.DrawPage(dc, inside, n);
  DrawHeaderFooter(dc, box, report, object, n, false);
  return more;
}

bool PrintReportPage(CDC& dc, const CRect& box, const CReport& report, CInstance* object, int n) {
  CReportContent content(report, object);
  return PrintReportPage(dc, box, report, object, n, content);
}

// --- The definition operations' handler -------------------------------------------------------

namespace {

// The pointer form of dynamic_cast gives null for an object of another class instead of throwing,
// which is what the handler's methods test for.
template <class T>
T* As(CObject& object) {
  return dynamic_cast<T*>(&object);
}
template <class T>
const T* As(const CObject& object) {
  return dynamic_cast<const T*>(&object);
}

}  // namespace

std::unique_ptr<CObject> CReportDefinitions::CreateReport(const std::string& name) {
  return std::make_unique<CReport>(name);
}

const std::string& CReportDefinitions::GetReportName(const CObject& report) const {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string kNone;
  const auto* found = As<CReport>(report);
  return found != nullptr ? found->GetName() : kNone;
}

bool CReportDefinitions::HasBand(const CObject& report, const void* band) const {
  const auto* found = As<CReport>(report);
  return found != nullptr && found->FindBand(band) != nullptr;
}

CObject* CReportDefinitions::FindItemBand(const CObject& report, const void* item) const {
  const auto* found = As<CReport>(report);
  return found != nullptr ? found->FindItemBand(item) : nullptr;
}

band_kind_t CReportDefinitions::GetBandKind(const CObject& band) const {
  const auto* found = As<CBand>(band);
  // An object that is no band is reported as BAND_SUMMARY, so this answer alone does not prove
  // that it is a band.
  return found != nullptr ? found->GetKind() : BAND_SUMMARY;
}

CObject* CReportDefinitions::AddBand(CObject& report, band_kind_t kind, CObject* parent) {
  auto* owner = As<CReport>(report);
  CBand* parentBand = parent != nullptr ? As<CBand>(*parent) : nullptr;
  // A parent that is given but is no band is refused; passing it on as null would add the new band
  // at the top level instead.
  if (owner == nullptr || (parent != nullptr && parentBand == nullptr)) return nullptr;
  return owner->AddBand(kind, parentBand);
}

CObject* CReportDefinitions::AddItem(CObject& band, band_item_kind_t kind) {
  auto* owner = As<CBand>(band);
  return owner != nullptr ? owner->AddItem(kind) : nullptr;
}

bool CReportDefinitions::SetBandProperty(CObject& band, const char* name,
                                         const CScriptValue& value) {
  auto* owner = As<CBand>(band);
  return owner != nullptr && owner->SetProperty(name, value);
}

bool CReportDefinitions::SetBandItemProperty(CObject& item, const char* name,
                                             const CScriptValue& value) {
  auto* owner = As<CBandItem>(item);
  return owner != nullptr && owner->SetProperty(name, value);
}

CReportDefinitions& ReportItemDefinitions() {
  // Built on the first call and kept until the program ends, so the reference can be stored by
  // whoever registers it.
  static CReportDefinitions definitions;
  return definitions;
}

}  // namespace zarn
