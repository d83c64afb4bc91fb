// The small content instances: rich texts, texts, text tags, values, URLs and the
// relationships embedded in text runs, each with the fields it appends to its stored record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/Relationship.h"
#include "script/ScriptValue.h"

namespace zarn {

class CDataStream;
class CXmlStream;

// URL types' defaults for new URL instances. The URL meta type implements it; a type without
// it gives service 1 (any) and an empty URL.
class IUrlTypeDefaults {
 public:
  virtual ~IUrlTypeDefaults() = default;
  virtual std::uint32_t GetDefaultService() const = 0;
  virtual const std::string& GetDefaultUrl() const = 0;
};

// Embedded-relationship types' defaults for new runs. The embedded-relationship meta type
// implements it; a type without it gives "Arial", style 0, size 120 and colour 0.
class IEmbeddedRelTypeDefaults {
 public:
  virtual ~IEmbeddedRelTypeDefaults() = default;
  virtual const std::string& GetDefaultFont() const = 0;
  virtual std::int32_t GetDefaultStyle() const = 0;  // with its set marks
  virtual std::int32_t GetDefaultFontSize() const = 0;  // tenths of a point
  virtual std::uint32_t GetDefaultColour() const = 0;
};

// RICHTEXT: formatted text kept as bytes. Only the binary record carries them.
class CRichText : public CInstance {
 public:
  CRichText(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CRichText() override;

  const std::vector<char>& GetBytes() const { return bytes_; }
  void SetBytes(std::vector<char> bytes) { bytes_ = std::move(bytes); }

  // The instance record, the size (u32), then the bytes; 82 when the data ends first.
  void SerializeBinary(CDataStream& stream) override;

 private:
  std::vector<char> bytes_;
};

// TEXT: a text, starting as the type's default text.
class CTextInstance : public CInstance, public ITextContent {
 public:
  CTextInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CTextInstance() override;

  const std::string& GetText() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

  // The instance record, then the text (string).
  void SerializeBinary(CDataStream& stream) override;
  // The instance's body, then the text as character data.
  void SerializeXml(CXmlStream& stream) override;

 private:
  std::string text_;
};

// TEXT_TAG: a text that can be hidden; both start as the type's.
class CTextTag : public CInstance, public ITextContent, public ITextTagVisibility {
 public:
  CTextTag(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CTextTag() override;

  const std::string& GetText() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }
  bool IsVisible() const override { return visible_ != 0; }
  void SetVisible(bool visible) override { visible_ = visible ? 1 : 0; }

  // The instance record, the text (string), then visible (bool byte).
  void SerializeBinary(CDataStream& stream) override;
  // visible, the instance's body, then the text as character data.
  void SerializeXml(CXmlStream& stream) override;

 private:
  std::string text_;
  unsigned char visible_ = 1;
};

// VALUE: one value of the type's value type.
class CValueInstance : public CInstance, public IValueContent {
 public:
  CValueInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CValueInstance() override;

  CScriptValue& GetValue() { return value_; }
  const CScriptValue& GetValue() const { return value_; }
  // A fresh value of that type (arrays with one zero element). Throws std::bad_alloc when
  // memory runs out.
  void Retype(value_type_t type) override;
  // Whether type is one that a VALUE type can declare (the value-type names without oid).
  static bool IsLegalValueType(std::uint32_t type);

  // The instance record, the value's type flags (u32), then the value's binary form. Stored
  // flags that are no legal value type are refused with 131.
  void SerializeBinary(CDataStream& stream) override;
  // type, the instance's body, then the value's element; an illegal type is refused with 106.
  void SerializeXml(CXmlStream& stream) override;

 private:
  CScriptValue value_;
};

// URL: a URL text and the services it may name.
class CUrlInstance : public CInstance {
 public:
  // Service bits.
  enum : std::uint32_t {
    kServiceAny = 1,
    kServiceFile = 2,
    kServiceHttp = 4,
    kServiceFtp = 8,
    kServiceGopher = 0x10,
    kServiceMail = 0x20,
  };

  CUrlInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CUrlInstance() override;

  const std::string& GetUrl() const { return url_; }
  void SetUrl(const std::string& url) { url_ = url; }
  std::uint32_t GetServiceType() const { return serviceType_; }
  void SetServiceType(std::uint32_t serviceType) { serviceType_ = serviceType; }

  // Any text with the "any" bit; otherwise a URL that parses and whose scheme is that of the
  // first bit set in the order FTP, HTTP(S), Gopher, mail, file.
  bool IsValid() const;

  // The instance record, the url (string), then service_type (u32).
  void SerializeBinary(CDataStream& stream) override;
  // service_type and url, then the instance's body.
  void SerializeXml(CXmlStream& stream) override;

 private:
  std::string url_;
  std::uint32_t serviceType_ = kServiceAny;
};

// EMBEDDED_REL: a relationship embedded in a run of text, with the run's position and its
// formatting. A second formatting set and the end position are kept for the text views.
class CEmbeddedRel : public CRelationship {
 public:
  // Style bits; the last three mark the attributes the run sets itself.
  enum : std::int32_t {
    kItalic = 1,
    kUnderline = 2,
    kStrikeOut = 4,
    kBold = 8,
    kFontGiven = 0x10,
    kSizeGiven = 0x20,
    kColourGiven = 0x40,
  };

  CEmbeddedRel(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CEmbeddedRel() override;

  std::int32_t GetStartPos() const { return startPos_; }
  void SetStartPos(std::int32_t position) { startPos_ = position; }
  std::int32_t GetEndPos() const { return endPos_; }
  void SetEndPos(std::int32_t position) { endPos_ = position; }
  const std::string& GetFont() const { return font_; }
  std::int32_t GetFontSize() const { return fontSize_; }
  std::uint32_t GetColour() const { return fgColour_; }
  std::int32_t GetStyle() const { return style_; }
  void SetStyle(std::int32_t style) { style_ = style; }
  // Each also marks its attribute as given by the run.
  void SetFont(const std::string& font);
  void SetFontSize(std::int32_t tenthsOfPoint);
  void SetColour(std::uint32_t rgb);

  const std::string& GetOldFont() const { return oldFont_; }
  std::int32_t GetOldFontSize() const { return oldFontSize_; }
  std::uint32_t GetOldColour() const { return oldFgColour_; }
  std::int32_t GetOldStyle() const { return oldStyle_; }
  // A byte that starts at 1 after construction and after every read; not stored.
  bool GetFlag() const { return flag_ != 0; }
  void SetFlag(bool flag) { flag_ = flag ? 1 : 0; }

  // The relationship part, then start_pos, font, font_size, style, fg_col, old_font,
  // old_font_size, old_style and old_fg_col. Reading resets the end position and the flag.
  void SerializeBinary(CDataStream& stream) override;
  // Those nine from start_pos on (style before fg_col), then the relationship's.
  void SerializeXml(CXmlStream& stream) override;

 private:
  std::int32_t startPos_ = -1;
  std::string font_;
  std::int32_t fontSize_ = 120;
  std::uint32_t fgColour_ = 0;
  std::int32_t style_ = 0;
  std::string oldFont_;
  std::int32_t oldFontSize_ = 0;
  std::uint32_t oldFgColour_ = 0;
  std::int32_t oldStyle_ = 0;
  std::int32_t endPos_ = -1;
  unsigned char flag_ = 1;
};

// Fills the factory slots of VALUE, TEXT, TEXT_TAG, RICHTEXT, URL and EMBEDDED_REL.
void RegisterContentInstanceFactories();

}  // namespace zarn
