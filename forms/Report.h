// Reports: a tree of bands holding band items, laid out for one repository object page by page
// on a device context (the content bands repeated once per related object), or written as an
// HTML file. Units are 0.1 mm; a page box's y values grow downward from its top.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/zARNPLError.h"
#include "model/define/MetaModelDefinitionForms.h"
#include "platform/DC.h"
#include "platform/ObList.h"
#include "script/ScriptValue.h"

namespace zarn {

class CDataStream;
class CInstance;

// The style bits of a band item.
enum : int { BAND_ITEM_ITALIC = 1, BAND_ITEM_UNDERLINE = 2, BAND_ITEM_STRIKE = 4, BAND_ITEM_BOLD = 8 };

class CBandItem final : public CObject {
 public:
  explicit CBandItem(band_item_kind_t kind) : kind_(kind) {}

  band_item_kind_t GetKind() const { return kind_; }
  // False for a name the item does not take or a value of another type.
  bool SetProperty(const char* name, const CScriptValue& value);

  // CALC items: the aggregate emptied (made on first use) and the count set to 0; then fed one
  // object at a time.
  void ResetAggregate();
  void Accumulate(CInstance* object);
  // The value at the item's Property, from the object or from the first object the item's
  // Relationship reaches (none: no error, out empty).
  error_t GetDataValue(CInstance* object, CScriptValue& out) const;
  // What the item shows: page is the printed page, 1 in HTML, 0 when measuring.
  std::string GetItemText(CInstance* object, int page) const;

  // Drawn with its top at band y (a distance from the page's top) in the page box.
  void Draw(CDC& dc, const CRect& box, int y, CInstance* object, int page) const;
  // Y + the height its text takes; Y alone for an item that shows nothing.
  int Measure(CDC& dc, const CRect& box, CInstance* object) const;
  // The three lines of the item, or nothing when its text is empty.
  void WriteHtml(CDataStream& stream, CInstance* object) const;

  int GetSize() const { return size_; }
  int GetStyle() const { return style_; }
  COLORREF GetFg() const { return fg_; }
  const std::string& GetFace() const { return face_; }

 private:
  // The item's logical rectangle for band y; its width is not positive when it has no room.
  CRect ItemRect(const CRect& box, int y) const;
  // Selects the item's font and colours, runs draw and restores the context.
  int WithFont(CDC& dc, const std::function<int()>& draw) const;
  // The placeholders of a SYS text expanded.
  std::string ExpandSystemText(CInstance* object, int page) const;
  std::string AggregateText() const;

  band_item_kind_t kind_;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<CScriptValue> aggregate_;
  bool holdsValue_ = false;
  int count_ = 0;
  std::string face_ = "Arial";
  int size_ = 120;
  int style_ = 0;
  std::string text_;
  COLORREF fg_ = 0;
  COLORREF bg_ = 0xFFFFFF;
  std::string relationship_;
  std::string property_;
};

// A band owns its items (its elements) and its child bands.
class CBand final : public CObList {
 public:
  explicit CBand(band_kind_t kind) : kind_(kind) {}
  ~CBand() override;

  band_kind_t GetKind() const { return kind_; }
  const std::string& GetRelationship() const { return relationship_; }
  bool IsPageReset() const { return pageReset_ != 0; }
  const CObList& GetChildBands() const { return children_; }

  // False for a name the band does not take or a value of another type.
  bool SetProperty(const char* name, const CScriptValue& value);
  // Appended; null when memory runs out.
  CBandItem* AddItem(band_item_kind_t kind);
  CBand* AddChildBand(band_kind_t kind);
  bool ContainsBand(const void* band) const;
  bool ContainsItem(const void* item) const;

  // Height, or when 0 the largest extent of the items.
  int MeasureHeight(CDC& dc, const CRect& box, CInstance* object) const;
  void DrawItems(CDC& dc, const CRect& box, int y, CInstance* object, int page) const;

  // "<P>", the items, "</P>", then the CONTENT children per related object.
  error_t WriteHtml(CDataStream& stream, CInstance* object) const;
  error_t WriteHtmlRepeated(CDataStream& stream, CInstance* object) const;

 private:
  band_kind_t kind_;
  int height_ = 0;
  std::string relationship_;
  CObList children_;
  CScriptValue sortOn_;
  std::uint8_t pageReset_ = 0;
};

// A report owns its top-level bands (its elements).
class CReport final : public CObList {
 public:
  explicit CReport(std::string name) : name_(std::move(name)) {}
  ~CReport() override;

  const std::string& GetName() const { return name_; }
  // Appended to parent's child bands (parent must be of this report), or to the top bands;
  // null when memory runs out.
  CBand* AddBand(band_kind_t kind, CBand* parent);
  // The band when it lies anywhere in the band tree; null otherwise. Never reads band first.
  CBand* FindBand(const void* band) const;
  // The top band whose tree holds item; null when none.
  CBand* FindItemBand(const void* item) const;

  // The report for object into the file at path: 38 when it cannot be opened, else the first
  // error of the iterators (or of writing the file).
  error_t ExportHtml(CInstance* object, const std::string& path) const;

 private:
  std::string name_;
};

// The content of a report for one object, laid page by page. Each page start the laying meets
// is kept (the top band being laid, every open band's place among its related objects, nested
// bands included, how many of them earlier pages took, and what opens the page), and a page is
// laid from its own start, so a job of n pages lays the content once. It lives for one job:
// the model must not change meanwhile, and every page is laid on the same device; a new box
// lays from the first page again.
class CReportContent {
 public:
  CReportContent(const CReport& report, CInstance* object);
  ~CReportContent();
  CReportContent(const CReportContent&) = delete;
  CReportContent& operator=(const CReportContent&) = delete;

  // Draws page n's part of the content in box; whether content continues past page n.
  bool DrawPage(CDC& dc, const CRect& box, int n);

 private:
  struct Frame;
  struct PageStart;
  class Pass;
  friend void DrawHeaderFooter(CDC&, const CRect&, const CReport&, CInstance*, int, bool);

  const CReport& report_;
  CInstance* object_;
  CRect box_;
  // The start of page k + 1 at k; the first page's holds no open band.
  std::vector<PageStart> starts_;
};

// Lays page n's headers from the box's top, or its footers upward from the box's bottom.
void DrawHeaderFooter(CDC& dc, const CRect& box, const CReport& report, CInstance* object,
                      int n, bool headers);
// Lays the content from the first page on and draws page n's part; whether content continues
// past page n.
bool DrawContentPage(CDC& dc, const CRect& box, const CReport& report, CInstance* object, int n);
// One whole page: headers, content in the box the headers and footers leave, footers. Whether
// content continues past page n. The job's content keeps its page starts from page to page.
bool PrintReportPage(CDC& dc, const CRect& box, const CReport& report, CInstance* object, int n,
                     CReportContent& content);
// The same with a content of its own, laid from the first page.
bool PrintReportPage(CDC& dc, const CRect& box, const CReport& report, CInstance* object, int n);

// The forms layer's side of the report definition operations.
class CReportDefinitions final : public IReportDefinitions {
 public:
  std::unique_ptr<CObject> CreateReport(const std::string& name) override;
  // An empty name for what is no report.
  const std::string& GetReportName(const CObject& report) const override;
  bool HasBand(const CObject& report, const void* band) const override;
  CObject* FindItemBand(const CObject& report, const void* item) const override;
  band_kind_t GetBandKind(const CObject& band) const override;
  CObject* AddBand(CObject& report, band_kind_t kind, CObject* parent) override;
  CObject* AddItem(CObject& band, band_item_kind_t kind) override;
  bool SetBandProperty(CObject& band, const char* name, const CScriptValue& value) override;
  bool SetBandItemProperty(CObject& item, const char* name, const CScriptValue& value) override;
};

// The one instance the program registers with SetReportDefinitions.
CReportDefinitions& ReportItemDefinitions();

}  // namespace zarn
