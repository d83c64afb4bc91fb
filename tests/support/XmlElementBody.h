// The XML element body of one instance in tests: what it writes after `<child metatype="..."`,
// and reading such a body back into an instance.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/XmlStream.h"
#include "base/zARNPLError.h"
#include "model/Instance.h"
#include "platform/MemFile.h"

namespace zarn::testing {

inline std::string XmlBody(CInstance& instance) {
  CMemFile file;
  CXmlStream xml;
  EXPECT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
  instance.SerializeXml(xml);
  xml.Close();
  const std::vector<unsigned char> bytes = file.Detach();
  return std::string(bytes.begin(), bytes.end());
}

// Reads body as the element body of a child into into; the error raised, or 0. The element's
// type name is not read by the body, and after a good read the element's closing tag must come
// next, so a reader that takes it, or leaves part of its body, fails.
inline error_t ReadXmlBody(CInstance& into, const std::string& body) {
  const std::string text = "<child metatype=\"Any\"" + body + "\n</child>\n";
  CMemFile file;
  file.Attach(std::vector<unsigned char>(text.begin(), text.end()));
  CXmlStream xml;
  EXPECT_EQ(xml.Open(&file, CArchive::load), ERR_NONE);
  std::string tag, type;
  xml.ReadTag(tag);
  xml.ReadExpectedAttribute("metatype", type);
  try {
    into.SerializeXml(xml);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  xml.ReadTag(tag);
  EXPECT_EQ(tag, "/child") << "the body was not read to its end";
  return ERR_NONE;
}

}  // namespace zarn::testing
