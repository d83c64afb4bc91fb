// The kind-instance meta-model with helpers that write a project's XML form into a text and
// read a text back into a new project root, keeping the boxes shown on the way.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/XmlStream.h"
#include "model/KindInstancesFixture.h"
#include "model/MetaEmbeddedRel.h"
#include "model/files/XmlProject.h"
#include "platform/MemFile.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {

class XmlProjectFixture : public KindInstancesFixture {
 protected:
  XmlProjectFixture()
      : fileType(Adopt<CMetaBlob>("Attachment", BLOB)),
        addressType(Adopt<CMetaUrl>("Web", URL)),
        runType(Adopt<CMetaEmbeddedRel>("Run", EMBEDDED_REL)) {}

  // The exported file of root.
  static std::string Exported(CInstance& root) {
    CMemFile file;
    CXmlStream xml;
    EXPECT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
    WriteProjectXml(root, xml);
    xml.Close();
    return std::string(reinterpret_cast<const char*>(file.Data()),
                       static_cast<std::size_t>(file.GetLength()));
  }

  // A stream reading text.
  struct XmlText {
    explicit XmlText(const std::string& text) {
      file.Attach(std::vector<unsigned char>(text.begin(), text.end()));
      EXPECT_EQ(xml.Open(&file, CArchive::load), ERR_NONE);
    }
    CMemFile file;
    CXmlStream xml;
  };

  // Reads a whole file into a new root of the project type (left in imported); the first
  // error of the header or the root element.
  error_t Import(const std::string& text) {
    XmlText source(text);
    std::string metaModelName;
    const error_t header = ReadProjectXmlHeader(source.xml, metaModelName);
    if (header != ERR_NONE) return header;
    imported.reset(NewRoot(projectType));
    return ReadProjectXmlRoot(source.xml, *imported);
  }

  // Exports root and imports the file again; the new root.
  CInstance& RoundTrip(CInstance& root) {
    EXPECT_EQ(Import(Exported(root)), ERR_NONE);
    return *imported;
  }

  // The child of parent at index, of that class.
  template <class InstanceClass = CInstance>
  static InstanceClass* ChildAt(CInstance& parent, int index) {
    POSITION pos = parent.FindIndex(index);
    auto* child = pos ? dynamic_cast<InstanceClass*>(parent.GetAt(pos)) : nullptr;
    EXPECT_NE(child, nullptr) << "child " << index;
    return child;
  }

  CMetaType* fileType;
  CMetaType* addressType;
  CMetaType* runType;
  RecordingUserInterface boxes;
  std::unique_ptr<CInstance> imported;
};

}  // namespace zarn::testing
