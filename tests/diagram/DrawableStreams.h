// Drawables through their stored forms in memory: the binary record, and the XML element body
// that follows `<child metatype="..."`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "model/Instance.h"
#include "platform/MemFile.h"

namespace zarn::testing {

inline std::vector<unsigned char> StoredBinary(CInstance& instance) {
  CMemFile file;
  CDataStream out;
  EXPECT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
  instance.SerializeBinary(out);
  out.Close();
  return file.Detach();
}

// Reads a binary record into into; the error raised, or 0.
inline error_t LoadBinary(CInstance& into, std::vector<unsigned char> bytes) {
  CMemFile file;
  file.Attach(std::move(bytes));
  CDataStream in;
  EXPECT_EQ(in.OpenFile(&file, CArchive::load, false, 4096), ERR_NONE);
  try {
    into.SerializeBinary(in);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return ERR_NONE;
}

inline std::string StoredXmlBody(CInstance& instance) {
  CMemFile file;
  CXmlStream xml;
  EXPECT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
  instance.SerializeXml(xml);
  xml.Close();
  return std::string(reinterpret_cast<const char*>(file.Data()),
                     static_cast<std::size_t>(file.GetLength()));
}

// Reads an element body into into; the error raised, or 0. The element must end right after
// what into reads.
inline error_t LoadXmlBody(CInstance& into, const std::string& body) {
  const std::string text = "<child metatype=\"Box\"" + body + "\n</child>\n";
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
  EXPECT_EQ(tag, "/child") << "the element goes on after what was read";
  return ERR_NONE;
}

}  // namespace zarn::testing
