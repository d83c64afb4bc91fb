// List shapes and nodes for tests: a meta-model with the real LISTBOX and NODE classes and
// their instance factories, a shape table holding "Box" (one rectangle over the whole node),
// which the node type draws filled, a diagram to put them in, and the diagram saved to and
// reopened from the project file and the XML file in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawableFixture.h"
#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "diagram/Diagram.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/ListShape.h"
#include "diagram/MetaListBox.h"
#include "diagram/MetaNode.h"
#include "diagram/Node.h"
#include "diagram/Shape.h"
#include "model/ContentInstances.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaModel.h"
#include "model/PreorderWalk.h"
#include "model/files/ProjectFile.h"
#include "model/files/XmlProject.h"
#include "platform/MemFile.h"
#include "script/ScriptInterpreter.h"

namespace zarn::testing {

class ListNodeFixture : public ::testing::Test {
 protected:
  ListNodeFixture()
      : previousList_(GetInstanceFactory(LISTBOX)),
        previousNode_(GetInstanceFactory(NODE)) {
    RegisterDrawableTypeFactories(registry);
    RegisterContentInstanceFactories();
    RegisterListShapeInstances();
    RegisterNodeInstances();
    auto table = std::make_unique<CShapeTable>();
    table->AddShape("Box", 1);
    box = table->FindShape("Box");
    box->AddSubShape(new CSubShape(RECT1, 0, 0, 0, 0));
    model.SetShapeTable(std::move(table));
    listType = &Make<CMetaListBox>("LISTBOX", "Items");
    nodeType = &Make<CMetaNode>("NODE", "Thing");
    CScriptValue value;
    value.SetString("Box");
    EXPECT_EQ(model.SetTypeProperty(nodeType, "Shape", value), ERR_NONE);
    value.SetString("FILL");
    EXPECT_EQ(model.SetTypeProperty(nodeType, "FillStyle", value), ERR_NONE);
    diagram = NewDiagram();
  }
  ~ListNodeFixture() override {
    diagram.reset();
    SetInstanceFactory(LISTBOX, previousList_);
    SetInstanceFactory(NODE, previousNode_);
  }

  template <typename Type>
  Type& Make(const char* kind, const char* name) {
    CMetaType* type = nullptr;
    EXPECT_EQ(model.CreateType(kind, name, type), ERR_NONE) << name;
    return dynamic_cast<Type&>(*type);
  }
  std::unique_ptr<CDiagram> NewDiagram() {
    return std::make_unique<CDiagram>(&diagramType, nullptr, nullptr, &owner);
  }

  // A new list shape or node of the fixture's types at the top of the diagram.
  template <typename Drawable>
  Drawable& AddTo(CMetaType& type, const CIntRect& rect) {
    auto* drawable = dynamic_cast<Drawable*>(type.CreateInstance(diagram.get(), diagram.get()));
    EXPECT_NE(drawable, nullptr);
    diagram->AddTail(drawable);
    drawable->SetRect(rect);
    return *drawable;
  }
  CListShape& AddList(const CIntRect& rect, std::uint8_t options) {
    CListShape& list = AddTo<CListShape>(*listType, rect);
    list.SetOptions(options);
    return list;
  }
  CNode& AddNode(const CIntRect& rect) { return AddTo<CNode>(*nodeType, rect); }
  // A new list item of that text, given to list as the document gives it.
  CInstance& AddItem(CListShape& list, const std::string& text) {
    CInstance* item = model.GetListItemType()->CreateInstance(&list, diagram.get());
    dynamic_cast<ITextContent&>(*item).SetText(text);
    list.AddTail(item);
    EXPECT_TRUE(CListShape::AppendNewItem(list, *item));
    return *item;
  }
  static std::vector<std::string> Texts(const CListShape& list) {
    std::vector<std::string> texts;
    for (const CInstance* item : list.GetItems())
      texts.push_back(dynamic_cast<const ITextContent&>(*item).GetText());
    return texts;
  }

  // The diagram through the project file and back into a new diagram; the reader's number.
  error_t Reopen(std::unique_ptr<CDiagram>& copy) {
    CMemFile file;
    {
      CDataStream stream;
      stream.OpenFile(&file, CArchive::store, false, kProjectFileBufferSize);
      WriteProject(*diagram, stream);
      stream.Close();
    }
    file.SeekToBegin();
    copy = NewDiagram();
    std::vector<COidIndex::Entry> walk;
    const error_t read = ReadProject(file, *copy, walk);
    // What the read lists is the tree as it stands after it, reordered items included.
    if (read == ERR_NONE) {
      std::vector<COidIndex::Entry> tree;
      VisitPreorder(*copy,
                    [&](CInstance* instance) { tree.push_back(COidIndex::Entry::Of(*instance)); });
      EXPECT_EQ(walk, tree);
    }
    return read;
  }
  // The same through the XML file; its text comes back in xml.
  error_t ReopenXml(std::unique_ptr<CDiagram>& copy, std::string& xml) {
    CMemFile file;
    {
      CXmlStream stream;
      EXPECT_EQ(stream.Open(&file, CArchive::store), ERR_NONE);
      WriteProjectXml(*diagram, stream);
      stream.Close();
    }
    xml.assign(reinterpret_cast<const char*>(file.Data()),
               static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    CXmlStream stream;
    std::string name;
    if (const error_t failed = OpenProjectXml(file, stream, name); failed != ERR_NONE)
      return failed;
    copy = NewDiagram();
    return ReadProjectXmlRoot(stream, *copy);
  }
  template <typename Drawable>
  static Drawable& FirstOf(CDiagram& in) {
    return dynamic_cast<Drawable&>(*in.GetHead());
  }

  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  CMetaType diagramType{"Sheet", nullptr, &model, registry.GetTableOfKind(DIAGRAM), DIAGRAM};
  StandInOwner owner;
  CShape* box = nullptr;
  CMetaListBox* listType = nullptr;
  CMetaNode* nodeType = nullptr;
  std::unique_ptr<CDiagram> diagram;

 private:
  InstanceFactory previousList_;
  InstanceFactory previousNode_;
};

}  // namespace zarn::testing
