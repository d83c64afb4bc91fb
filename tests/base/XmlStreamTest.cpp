/*
 * Tests the text layer for XML files: escaping, hex coding, and a stream that writes indented text
 * or reads it back piece by piece. A reader calls ReadTag for the next element, then ReadAttribute
 * until it gives an empty name, then ReadText or ReadTag again; tag and attribute names arrive in
 * lower case, values arrive still escaped. Reads can hand out views into a buffer that a later
 * read refills, so much of the testing is about line ends, buffer ends and damaged input falling
 * in the middle of an element.
 */
#include "base/XmlStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MemFile.h"

namespace zarn {
namespace {

// An XML stream reading `text` from a memory file.
struct XmlReader {
  explicit XmlReader(const std::string& text) {
    file.Attach(std::vector<unsigned char>(text.begin(), text.end()));
    EXPECT_EQ(xml.Open(&file, CArchive::load), ERR_NONE);
  }
  std::string Tag() {
    std::string tag;
    xml.ReadTag(tag);
    return tag;
  }
  // Declared before the stream, so it is destroyed after the stream that reads from it.
  CMemFile file;
  CXmlStream xml;
};

struct Attribute {
  std::string name, value;
  // What ReadAttribute returned: whether the "/>" of the element follows this attribute, as
  // against a plain '>' or more attributes.
  bool ends;
  bool operator==(const Attribute&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Attribute& a) {
  return out << a.name << "=[" << a.value << "]" << (a.ends ? " />" : "");
}

Attribute Next(CXmlStream& xml) {
  Attribute a;
  a.ends = xml.ReadAttribute(a.name, a.value);
  return a;
}

TEST(XmlEscape, EntitiesAndLineBreaks) {
  EXPECT_EQ(XmlEscape("a<b&c\"d'e>f"), "a&lt;b&amp;c&quot;d&apos;e&gt;f");
  EXPECT_EQ(XmlEscapeString("line1\r\nline2\tend"), "line1&#13;&#10;line2&#9;end");
  EXPECT_EQ(XmlEscapeString("caf\xE9 \x80"), "caf\xE9 \x80");
  EXPECT_EQ(XmlEscape(nullptr), "");
}

// The result is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". Entities that are
// unknown or lack their semicolon stay as they stand, and so does "&#11;", unlike the references
// for 9, 10 and 13.
TEST(XmlEscape, UnescapingIsOneLeftToRightPass) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&amp;lt;", "&lt;"},
      {"&amp;#10;", "&#10;"},
      {"a&#10;b&#13;&#9;", "a\nb\r\t"},
      {"&foo; & &", "&foo; & &"},
      {"&lt", "&lt"},
      {"&&amp;", "&&"},
      {"&#11;", "&#11;"},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlUnescape(c.in), c.out) << c.in;
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(XmlUnescape(XmlEscapeString(every)), every);
}

TEST(HexCoding, EncodeIsUpperCasePairs) {
  const unsigned char bytes[] = {0x00, 0x0A, 0x1B, 0xFF};
  EXPECT_EQ(HexEncode(bytes, sizeof bytes), "000A1BFF");
  EXPECT_EQ(HexEncode(bytes, 0), "");
}

TEST(HexCoding, DecodeStopsAtCapacityAndIgnoresAnOddDigit) {
  struct Case {
    const char* text;
    std::size_t capacity;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"0A1B", 1, {0x0A}},
      {"0A1B", 2, {0x0A, 0x1B}},
      {"0A1B", 8, {0x0A, 0x1B}},
      {"", 8, {}},
      {"0A1", 8, {0x0A}},
      {"ff0a", 8, {0xFF, 0x0A}},
      {"0A1B", 0, {}},
  };
  for (const Case& c : cases) {
    // One byte longer than the largest capacity, 8, so that buffer[stored] exists in each case. No
    // expected byte is 0xEE, so a changed one there shows a write beyond the count.
    unsigned char buffer[9];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    std::size_t stored = HexDecode(c.text, buffer, c.capacity);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + stored), c.bytes) << c.text << " " << c.capacity;
    EXPECT_EQ(buffer[stored], 0xEE) << "wrote past what it reported";
  }
  EXPECT_EQ(HexDecode(nullptr, nullptr, 4), 0u);
}

TEST(XmlStream, WritesRawTextWithIndentation) {
  CMemFile file;
  CXmlStream xml;
  ASSERT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
  EXPECT_TRUE(xml.IsRawStrings());
  xml.WriteText("<a>\n");
  xml.Indent();
  xml.WriteIndent();
  xml.WriteString("<b x=\"" + XmlEscapeString("1<2\n") + "\"/>\n");
  // Changing the level writes nothing by itself. It goes to 2 and back to 1 here, so the next
  // WriteIndent gives two blanks; after the last Outdent it is 0 and WriteIndent gives none.
  xml.Indent();
  xml.Outdent();
  xml.WriteIndent();
  xml.Outdent();
  xml.WriteIndent();
  xml.WriteText("</a>\n");
  xml.Close();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.GetLength()),
            "<a>\n  <b x=\"1&lt;2&#10;\"/>\n  </a>\n");
}

TEST(XmlStream, ReadsTheProjectHeader) {
  XmlReader r(
      "<?xml version = \"1.0\"?>\r\n"
      "<zarn_tandrel release=\"1\" META_MODEL=\"Flow Chart\" mm_ver=\"3\">\n"
      "  <child metatype=\"Project\" oid=\"1\"/>\n"
      "</zarn_tandrel>\n");
  CXmlStream& x = r.xml;
  EXPECT_EQ(r.Tag(), "?xml");
  EXPECT_EQ(Next(x), (Attribute{"version", "1.0", false}));
  // The "?>" of the declaration reads as an attribute named "?".
  EXPECT_EQ(Next(x), (Attribute{"?", "", false}));
  EXPECT_EQ(Next(x), (Attribute{"", "", false}));
  EXPECT_EQ(r.Tag(), "zarn_tandrel");
  EXPECT_EQ(Next(x), (Attribute{"release", "1", false}));
  EXPECT_EQ(Next(x), (Attribute{"meta_model", "Flow Chart", false}));
  EXPECT_EQ(Next(x), (Attribute{"mm_ver", "3", false}));
  EXPECT_EQ(Next(x), (Attribute{"", "", false}));
  EXPECT_EQ(r.Tag(), "child");
  std::string value;
  EXPECT_FALSE(x.ReadExpectedAttribute("metatype", value));
  EXPECT_EQ(value, "Project");
  EXPECT_EQ(Next(x), (Attribute{"oid", "1", true}));
  EXPECT_EQ(Next(x), (Attribute{"", "", true}));
  EXPECT_EQ(r.Tag(), "/zarn_tandrel");
  EXPECT_EQ(x.GetLineNumber(), 4);
  EXPECT_EQ(r.Tag(), "");
  EXPECT_FALSE(x.ReadLine());
  EXPECT_EQ(x.CurrentLine(), "");
}

// On the way to a '<', blanks, line ends, '/' and '>' are skipped; anything else stops the search
// with an empty name. In "<a>text<b>" the second read therefore gives nothing although a tag
// follows.
TEST(XmlStream, TagsAreToleratedAsStoredFilesWriteThem) {
  struct Case {
    const char* text;
    std::vector<std::string> tags;
  } cases[] = {
      {"<\nchild a=\"1\">", {"child"}},
      {"<  \n\n   CHILD>", {"child"}},
      {"<Child/>\n<b/>", {"child", "b"}},
      {"</child>\n</zarn_tandrel>", {"/child", "/zarn_tandrel"}},
      {"<<a>", {"a"}},
      {"  //>> <a>", {"a"}},
      {"<a>text<b>", {"a", ""}},
      {"", {""}},
      {"<", {""}},
      // A blank right after the '<' on the same line ends an empty name there.
      {"< child>", {"", ""}},
      {"<a\tb>", {"a", ""}},
  };
  for (const Case& c : cases) {
    XmlReader r(c.text);
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < c.tags.size(); ++i) tags.push_back(r.Tag());
    EXPECT_EQ(tags, c.tags) << c.text;
  }
}

TEST(XmlStream, NamesKeepEveryByteButTheirStops) {
  // The length is passed because the literal holds NUL bytes, which would otherwise end it after
  // "<A". Lowering touches A and N but leaves the byte 0xC9 alone.
  XmlReader r(std::string("<A\0b\xC9 N\0=\"v\0\"/>", 15));
  EXPECT_EQ(r.Tag(), std::string("a\0b\xC9", 4));
  EXPECT_EQ(Next(r.xml), (Attribute{std::string("n\0", 2), std::string("v\0", 2), true}));
}

TEST(XmlStream, DeepIndentationIsWrittenWhole) {
  CMemFile file;
  CXmlStream xml;
  ASSERT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
  for (int level = 0; level < 100; ++level) xml.Indent();
  xml.WriteIndent();
  xml.WriteRaw("<a/>");
  xml.Close();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.GetLength()),
            std::string(200, ' ') + "<a/>");
}

TEST(XmlStream, CharacterDataStopsAtTheNextTag) {
  XmlReader r("<a>text<b>");
  EXPECT_EQ(r.Tag(), "a");
  EXPECT_EQ(r.Tag(), "");
  EXPECT_EQ(r.xml.CurrentLine(), "text<b>");
  std::string text;
  r.xml.ReadText(text);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(r.Tag(), "b");
}

TEST(XmlStream, PushedBackTagComesAgainOnce) {
  XmlReader r("<a><b>");
  EXPECT_EQ(r.Tag(), "a");
  r.xml.UnreadTag();
  EXPECT_EQ(r.Tag(), "a");
  EXPECT_EQ(r.Tag(), "b");
  EXPECT_EQ(r.Tag(), "");
  r.xml.UnreadTag();  // nothing to push back after an empty tag
  EXPECT_EQ(r.Tag(), "");

  // A tag pushed back after its attributes ran on over lines that filled the buffer again.
  std::string text = "<item";
  // Each attribute sits on its own line, about 8300 bytes in all, so the start of the element is
  // long gone from the buffer when its tag is pushed back.
  for (int i = 0; i < 600; ++i) text += "\n a" + std::to_string(i) + "=\"value\"";
  XmlReader far(text + "/>");
  EXPECT_EQ(far.Tag(), "item");
  std::string name, value;
  do far.xml.ReadAttribute(name, value);
  while (!name.empty());
  far.xml.UnreadTag();
  EXPECT_EQ(far.Tag(), "item");
}

// Covers quoted and bare values, blanks and line ends around the '=', and a name without a value,
// which reads as an empty one. Entities come back as written; turning them into characters is left
// to the caller.
TEST(XmlStream, AttributeForms) {
  struct Case {
    const char* text;
    std::vector<Attribute> attributes;
  } cases[] = {
      {"<v size=4 value=ab/>", {{"size", "4", false}, {"value", "ab", true}}},
      {"<v A = \"x y\"\n  B=\"\" >", {{"a", "x y", false}, {"b", "", false}, {"", "", false}}},
      {"<v flag other=\"1\">", {{"flag", "", false}, {"other", "1", false}}},
      {"<v a\n=\n\"1\"\n/>", {{"a", "1", true}}},
      {"<v a=\"&lt;&amp;\"/>", {{"a", "&lt;&amp;", true}}},
      {"<v a=\"x\" >", {{"a", "x", false}, {"", "", false}}},
      {"<v", {{"", "", false}}},
  };
  for (const Case& c : cases) {
    XmlReader r(c.text);
    EXPECT_EQ(r.Tag(), "v") << c.text;
    for (const Attribute& want : c.attributes) EXPECT_EQ(Next(r.xml), want) << c.text;
  }
}

TEST(XmlStream, QuotedValuesMayRunOverLines) {
  XmlReader r("<c body=\"line1\r\n  line2\n\" next=\"2\"/>");
  EXPECT_EQ(r.Tag(), "c");
  // The CR LF inside the quotes comes back as a single LF, while the indentation of the next line
  // is kept.
  EXPECT_EQ(Next(r.xml), (Attribute{"body", "line1\n  line2\n", false}));
  EXPECT_EQ(Next(r.xml), (Attribute{"next", "2", true}));
}

// The views a read gives show the reader's buffer: an element whose bytes straddle the point
// where the buffer is filled again reads as one that does not.
TEST(XmlStream, ViewsHoldWhereTheBufferIsFilledAgain) {
  const std::string element = "<Val Ab=\"x\"\n c=\"one\r\ntwo\"\n  d = 4\n/>\n<next/>\n";
  const std::vector<Attribute> want = {
      {"ab", "x", false}, {"c", "one\ntwo", false}, {"d", "4", true}};
  // The element is 45 bytes long, so pad runs from 4049 to 4097. The first round ends it just
  // short of offset 4096, the last starts it just beyond, and the rounds between move it across
  // that offset one byte at a time.
  for (std::size_t pad = 4096 - element.size() - 2; pad < 4096 + 2; ++pad) {
    // What follows fills the whole buffer again.
    XmlReader r(std::string(pad, ' ') + "\n" + element + std::string(8192, '-'));
    EXPECT_EQ(r.xml.ReadTag(), "val") << pad;
    for (const Attribute& expected : want) {
      std::string_view name, value;
      const bool ends = r.xml.ReadAttribute(name, value);
      // Copied before the next read, which may refill the buffer the views show.
      EXPECT_EQ((Attribute{std::string(name), std::string(value), ends}), expected) << pad;
    }
    EXPECT_EQ(r.Tag(), "next") << pad;
  }
}

TEST(XmlStream, AnUnterminatedValueFailsAtTheEnd) {
  XmlReader r("<c body=\"never\nclosed\n");
  EXPECT_EQ(r.Tag(), "c");
  std::string name, value;
  try {
    // A value may run over lines, so the missing quote shows only when the input ends.
    r.xml.ReadAttribute(name, value);
    FAIL() << "read a value without its closing quote";
  } catch (const CzARNPLError& e) {
    EXPECT_EQ(e.code, ERR_INVALID_XML);
  }
}

TEST(XmlStream, AnUnexpectedAttributeNamesLineAndName) {
  XmlReader r("<child\n metatype=\"Project\" oid=\"1\">");
  EXPECT_EQ(r.Tag(), "child");
  std::string value;
  try {
    r.xml.ReadExpectedAttribute("next_oid", value);
    FAIL();
  } catch (const CzARNPLError& e) {
    EXPECT_EQ(e.code, ERR_INVALID_XML);
    EXPECT_STREQ(e.text.Text(), "XML file line 2, expected 'next_oid' attribute\n");
  }
  // The mismatched attribute has been consumed, so this read meets oid; the expected name may be
  // given in capitals.
  EXPECT_FALSE(r.xml.ReadExpectedAttribute("OID", value));
  EXPECT_EQ(value, "1");
}

// The value of an attribute read, or the error of an expected "oid" that it is not.
std::string OidRead(const CXmlStream& xml, std::string_view name, std::string_view value,
                    bool ends) {
  if (name != "oid") {
    // The same wording as ReadExpectedAttribute's own error, so that outcomes can be compared as
    // strings.
    const std::string text =
        "XML file line " + std::to_string(xml.GetLineNumber()) + ", expected 'oid' attribute\n";
    throw CzARNPLError(ERR_INVALID_XML, text.c_str());
  }
  return std::string(value) + (ends ? " ends" : "");
}

// What a read for an expected or a likely name gives is what the general read gives for the same
// bytes, then checked against the name.
TEST(XmlStream, ANameLookedForReadsAsTheGeneralReadTakesIt) {
  const char* inputs[] = {
      "oid=\"1\"/>",  "oid=\"1\" v=\"2\">", "oidx=\"1\">", "oi=\"1\">",     "OID=\"1\">",
      "oid = \"1\">", "oid=1>",            "\n\n  oid=\"1\" >", "oid=\"a\nb\"/>", "oid=\"\"\n/>",
      "oid",          "",                  "oid=",             "oid=\"",         "/>",
      "oid=\"never\nclosed\n", "oid=\"1\" />", "oid=\"1\" \t/>", "oid=\"1\" \n/>",
  };
  const auto outcome = [](const std::string& input, auto&& read) {
    XmlReader r("<c " + input);
    EXPECT_EQ(r.Tag(), "c");
    std::string said;
    try {
      said = read(r.xml);
      // The rest of the line and the line number go in too, so the ways have to agree on where
      // they stop and not just on the value.
      said += "|" + r.xml.CurrentLine() + "|" + std::to_string(r.xml.GetLineNumber());
    } catch (const CzARNPLError& e) {
      said = "error " + std::to_string(e.code) + " " + (e.text.Text() ? e.text.Text() : "");
    }
    return said;
  };
  for (const char* input : inputs) {
    const std::string general = outcome(input, [](CXmlStream& xml) {
      std::string_view name, value;
      const bool ends = xml.ReadAttribute(name, value);
      return OidRead(xml, name, value, ends);
    });
    const std::string expected = outcome(input, [](CXmlStream& xml) {
      std::string_view value;
      const bool ends = xml.ReadExpectedAttribute("oid", value);
      return std::string(value) + (ends ? " ends" : "");
    });
    const std::string likely = outcome(input, [](CXmlStream& xml) {
      std::string_view name, value;
      // The third argument is a guess at the name; another name is still returned as read, and
      // OidRead then rejects it.
      const bool ends = xml.ReadAttribute(name, value, "oid");
      return OidRead(xml, name, value, ends);
    });
    EXPECT_EQ(expected, general) << input;
    EXPECT_EQ(likely, general) << input;
  }
}

// A quoted value ends at its own quote, wherever that falls against the words the search reads,
// among bytes that differ from a quote in a bit or two.
TEST(XmlStream, QuotedValuesOfEveryLengthEndAtTheirQuote) {
  // A quote is 0x22: '#' is one bit away, '!' two, and 0xA2 differs in the top bit alone.
  const std::string near = "!#\xA2\xA3\x02b";
  // With a value of length L the first closing quote is at offset 6 + L and the second at 11 + 2L,
  // for L = 3 at 9 and 17, so both move against the words of the search.
  for (std::size_t length = 0; length <= 25; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += near[i % near.size()];
    XmlReader r("<c a=\"" + text + "\" b=\"" + text + "\"/>\n");
    EXPECT_EQ(r.Tag(), "c");
    EXPECT_EQ(Next(r.xml), (Attribute{"a", text, false})) << length;
    std::string_view value;
    EXPECT_TRUE(r.xml.ReadExpectedAttribute("b", value)) << length;
    EXPECT_EQ(value, text) << length;
  }
}

TEST(XmlStream, TextRunsOverLinesUpToTheNextTag) {
  XmlReader r("<child a=\"1\">  Hello\n  world\n\n    </child>\n");
  EXPECT_EQ(r.Tag(), "child");
  EXPECT_EQ(Next(r.xml), (Attribute{"a", "1", false}));
  EXPECT_EQ(Next(r.xml), (Attribute{"", "", false}));
  // The importer looks for a child element first, which trims the blanks before the text.
  EXPECT_EQ(r.Tag(), "");
  std::string text;
  r.xml.ReadText(text);
  // The leading blanks of the first line went with the tag search and the empty line is dropped,
  // but the blanks before "world" and before the closing tag are kept.
  EXPECT_EQ(text, "Hello\n  world\n    ");
  EXPECT_EQ(r.Tag(), "/child");
  r.xml.ReadText(text);
  EXPECT_EQ(text, "");
}

TEST(XmlStream, EscapedValuesRoundTrip) {
  const std::string name = "a <b> & \"c\"\r\nsecond line\ttab";
  CMemFile file;
  {
    CXmlStream out;
    out.Open(&file, CArchive::store);
    out.WriteString("<child name=\"" + XmlEscapeString(name) + "\">" + XmlEscapeString(name) +
                    "</child>\n");
    out.Close();
  }
  file.SeekToBegin();
  CXmlStream in;
  in.Open(&file, CArchive::load);
  std::string tag, value, text;
  in.ReadTag(tag);
  EXPECT_FALSE(in.ReadExpectedAttribute("name", value));
  EXPECT_EQ(XmlUnescape(value), name);
  // Meets the '>' and gives an empty name, which leaves the stream at the text.
  in.ReadAttribute(tag, value);
  in.ReadText(text);
  EXPECT_EQ(XmlUnescape(text), name);
  // The breaks in the name were written as references, so the whole element is one line. A raw CR
  // LF in the value would have come back as LF.
  EXPECT_EQ(in.GetLineNumber(), 1);
}

TEST(XmlStream, ReadingNeverStallsOnDamagedText) {
  const char* inputs[] = {
      "<", "<child a=", "<child a=\"", "<<<<", ">>>>", "/////", "<child a", "&", "<a =x>",
      "<=\"\">", "<a b=\"1\"c=\"2\"d>", "\r\r\r", "<\n\n\n", "<a/\n>", "\"\"\"", "<a\t\tb\t=\t1>",
  };
  for (const char* input : inputs) {
    XmlReader r(input);
    // Each call either consumes input or reports that the tag or the file ends.
    for (int step = 0; step < 64; ++step) {
      std::string tag, name, value, text;
      r.xml.ReadTag(tag);
      try {
        while (true) {
          r.xml.ReadAttribute(name, value);
          if (name.empty()) break;
        }
      } catch (const CzARNPLError& e) {
        EXPECT_EQ(e.code, ERR_INVALID_XML);
      }
      r.xml.ReadText(text);
      // ReadLine comes last because it moves on: it is called only when nothing was read and what
      // remains of the line is blanks, '/' and '>'. The loop ends when there is no further line;
      // otherwise it goes on with the next one.
      if (tag.empty() && text.empty() && r.xml.CurrentLine().find_first_not_of(" \t\r/>") ==
                                             std::string::npos &&
          !r.xml.ReadLine())
        break;
      ASSERT_LT(step, 63) << input;
    }
  }
}

}  // namespace
}  // namespace zarn
