// A meta-model that ships with the program (data/MetaModels/<name>), loaded by the application
// object as a user's New Project loads it, and the steps its tests take on it: its menu
// options run on objects, placements answered, properties and captions read, exports written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ApplicationFixture.h"
#include "DiagramFixture.h"
#include "app/MessageLines.h"
#include "diagram/TextDrawable.h"
#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "model/files/XmlProject.h"
#include "script/ScriptValue.h"

namespace zarn::testing {

inline const std::filesystem::path kSampleMetaModels =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" /
    "MetaModels";

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleMetaModelFixture : public ApplicationFixture {
 protected:
  explicit SampleMetaModelFixture(std::string name)
      : name_(std::move(name)), previousLines_(SetMessageWindowLines(&lines)) {
    std::filesystem::copy(kSampleMetaModels / name_, folder + "/MetaModels/" + name_,
                          std::filesystem::copy_options::recursive);
  }
  ~SampleMetaModelFixture() override { SetMessageWindowLines(previousLines_); }
  // No script of the sample may fail on the way: each failure shows a box.
  void TearDown() override {
    for (const ShownBox& box : ui.boxes) ADD_FAILURE() << box.text;
  }

  // A new project of the sample as New Project makes it.
  void NewSampleProject() {
    ASSERT_TRUE(Start());
    ui.boxes.clear();
    ASSERT_TRUE(app->NewProject(name_.c_str(), false));
    model = dynamic_cast<CMetaModel*>(Root()->GetMetaType()->GetMetaModel());
    ASSERT_NE(model, nullptr);
  }

  CMetaType* Type(const char* type) const { return model->FindType(type); }

  // A new instance as a script's create makes it.
  CInstance* Make(const char* type, CInstance* parent) {
    CInstance* made = nullptr;
    EXPECT_EQ(Document()->CreateInstance(type, parent, made, true, false), ERR_NONE) << type;
    return made;
  }

  CInstance* Child(CInstance* parent, const std::string& child) {
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* next = parent->GetNextChild(position);
      if (next->GetName() == child) return next;
    }
    return nullptr;
  }

  CScriptValue Property(CInstance* instance, const std::string& path) {
    CScriptValue value;
    EXPECT_TRUE(Document()->GetPropertyByPath(instance, path, value)) << path;
    return value;
  }

  CMenuDef* Menu(const char* menu) const {
    CMenuDef* definition = model->FindMenu(menu);
    return definition != nullptr ? definition : model->FindToolBar(menu);
  }
  // Runs the option of the menu or toolbar with that running index on instance.
  void Run(const char* menu, int index, CInstance* instance) {
    CMenuDef* definition = Menu(menu);
    ASSERT_NE(definition, nullptr) << menu;
    ASSERT_TRUE(definition->RunOption(instance, index)) << menu << " " << index;
  }
  int State(const char* menu, int index, CInstance* instance) {
    int state = -1;
    EXPECT_TRUE(model->FindMenu(menu)->GetOptionState(instance, index, state));
    return state;
  }
  // Every option of the menu, its pre-condition first, on instance.
  void RunEveryOption(const char* menu, CInstance* instance) {
    ASSERT_NE(instance, nullptr) << menu;
    CMenuDef* definition = Menu(menu);
    ASSERT_NE(definition, nullptr) << menu;
    for (int index = 0; definition->GetOption(index) != nullptr; ++index) {
      int at = index, state = -1;
      EXPECT_TRUE(definition->GetOptionState(instance, at, state));
      at = index;
      EXPECT_TRUE(definition->RunOption(instance, at)) << menu << " " << index;
    }
  }
  // What the user does in the next placement: puts the new object at point, or draws the new
  // link from source at from to target at to.
  void PlaceAt(CPoint point) {
    frames.steps = {
        [this, point] { Document()->SetPlacementResult(&point, nullptr, nullptr, nullptr); }};
  }
  void PlaceLink(CInstance* source, CPoint from, CInstance* target, CPoint to) {
    frames.steps = {[=, this] {
      const std::vector<std::int32_t> start{from.x, from.y};
      Document()->SetPlacementResult(&to, &start, source, target);
    }};
  }
  std::string Caption(CInstance* node) {
    auto* caption = dynamic_cast<CTextDrawable*>(
        static_cast<CInstance*>(Property(node, "Caption").GetOid()));
    return caption ? caption->GetText() : "(no caption)";
  }
  std::string Export(const std::string& file) {
    const std::string path = folder + "/" + file;
    EXPECT_EQ(WriteProjectXmlFile(*Root(), path), ERR_NONE);
    return ReadWholeFile(path);
  }

  FakeWindows frames;
  CMessageLines lines;
  CMetaModel* model = nullptr;

 private:
  std::string name_;
  CMessageLines* previousLines_;
};

}  // namespace zarn::testing
