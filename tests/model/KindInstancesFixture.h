// A small meta-model with the real kind types of documents, relationships and contents, the
// instance factories of their classes, an interpreter for their scripts, and helpers that
// write instances into bytes and read them back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TinyMetaModel.h"
#include "base/DataStream.h"
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaBlob.h"
#include "model/MetaContentTypes.h"
#include "model/MetaDocumentTypes.h"
#include "model/MetaRelationshipTypes.h"
#include "model/MetaUrl.h"
#include "model/Relationship.h"
#include "platform/MemFile.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptModel.h"
#include "support/ScriptHook.h"

namespace zarn::testing {

using Bytes = std::string;

// Puts the factories of the instance classes into their slots and gives the previous ones
// back afterwards.
class FactoryScope {
 public:
  FactoryScope() {
    for (int kind = 0; kind < 30; ++kind) previous_.push_back(GetInstanceFactory(kind));
    RegisterDocumentInstanceFactories();
    RegisterContentInstanceFactories();
    RegisterRelationshipInstanceFactories();
  }
  ~FactoryScope() {
    for (int kind = 0; kind < 30; ++kind) SetInstanceFactory(kind, previous_[kind]);
  }

 private:
  std::vector<InstanceFactory> previous_;
};

class KindInstancesFixture : public ::testing::Test {
 protected:
  KindInstancesFixture() : previousInterpreter_(SetEventInterpreter(&interpreter)) {
    projectType = Adopt<CMetaProject>("Project", PROJECT);
    textBoxType = Adopt<CMetaTextBox>("Page", TEXTBOX);
    relationshipType = Adopt<CMetaRelationship>("Uses", RELATIONSHIP);
    homoType = Adopt<CMetaRemoteHomoRel>("Link", REMOTE_HOMO_REL);
    heteroType = Adopt<CMetaRemoteHeteroRel>("Far", REMOTE_HETERO_REL);
    textType = Adopt<CMetaText>("Note", TEXT);
    tagType = Adopt<CMetaTextTag>("Tag", TEXT_TAG);
    valueType = Adopt<CMetaValue>("Amount", VALUE);
    richTextType = Adopt<CMetaRichText>("Rich", RICHTEXT);
    thingType = &model.AddType("Thing", OBJECT);
    blobType = Adopt<CMetaBlob>("File", BLOB);
    urlType = Adopt<CMetaUrl>("Address", URL);

    CScriptProgram& program = model.GetScriptProgram();
    interpreter.DefinePredefinedSymbols(program);
    program.SetModel(&scriptModel);
    EXPECT_EQ(interpreter.RunScript("VAR INTEGER deleted, updated;\nBEGIN\nEND;", "globals",
                                    program, true),
              0);

    rootLink = std::make_unique<CRemoteHeteroRel>(model.GetRootLinkType(), nullptr, nullptr);
    project.reset(NewRoot(projectType));
  }
  ~KindInstancesFixture() override {
    project.reset();
    SetEventInterpreter(previousInterpreter_);
  }

  // A kind type of that class (whose kind is kind), derived from parent when given.
  template <class TypeClass>
  TypeClass* Adopt(const char* name, int kind, CMetaType* parent = nullptr) {
    auto type =
        std::make_unique<TypeClass>(name, parent, &model, model.registry.GetTableOfKind(kind));
    auto* raw = type.get();
    model.Adopt(std::move(type));
    return raw;
  }

  // An instance of a type whose own class does not exist here yet, straight from the factory
  // of its kind (not appended to parent).
  template <class InstanceClass>
  std::unique_ptr<InstanceClass> Make(CMetaType* type, CInstance* parent) {
    InstanceFactory factory = GetInstanceFactory(type->GetKind());
    EXPECT_NE(factory, nullptr);
    CInstance* home = parent ? parent->GetHomeDocument() : rootLink.get();
    return std::unique_ptr<InstanceClass>(
        dynamic_cast<InstanceClass*>(factory(*type, parent, home, nullptr)));
  }

  // A top document of type entered through the root link.
  CInstance* NewRoot(CMetaType* type) { return type->CreateInstance(nullptr, rootLink.get()); }

  // A new instance of type appended to parent's children.
  template <class InstanceClass = CInstance>
  InstanceClass* Add(CMetaType* type, CInstance* parent) {
    CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
    EXPECT_NE(instance, nullptr) << type->GetTypeName();
    if (instance) parent->AddTail(instance);
    auto* typed = dynamic_cast<InstanceClass*>(instance);
    EXPECT_NE(typed, nullptr) << type->GetTypeName();
    return typed;
  }

  // The bytes of instance's record.
  static Bytes Written(CInstance& instance) {
    CMemFile file;
    CDataStream stream;
    EXPECT_EQ(stream.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
    instance.SerializeBinary(stream);
    stream.Close();
    return Bytes(reinterpret_cast<const char*>(file.Data()),
                 static_cast<std::size_t>(file.GetLength()));
  }

  // A stream loading bytes, in import mode when asked (as pastes and clones read).
  struct Loaded {
    explicit Loaded(const Bytes& bytes, bool import = false) {
      file.Attach(std::vector<unsigned char>(bytes.begin(), bytes.end()));
      stream.OpenFile(&file, CArchive::load, import, 4096);
    }
    CMemFile file;
    CDataStream stream;
  };

  // Reads bytes into instance; the code of a CzARNPLError raised, else 0.
  static int ReadInto(CInstance& instance, CDataStream& stream) {
    try {
      instance.SerializeBinary(stream);
      return 0;
    } catch (const CzARNPLError& error) {
      return error.code;
    }
  }

  // Writes instance, reads the bytes into a new top instance of its type and returns it.
  std::unique_ptr<CInstance> RoundTrip(CInstance& instance) {
    Loaded loaded(Written(instance));
    std::unique_ptr<CInstance> copy(
        instance.GetMetaType()->CreateInstance(nullptr, rootLink.get()));
    EXPECT_EQ(ReadInto(*copy, loaded.stream), 0);
    return copy;
  }

  int GlobalInteger(const char* name) {
    CScriptValue value;
    EXPECT_EQ(interpreter.EvaluateText(name, model.GetScriptProgram(), value), ERR_NONE);
    return value.GetInteger();
  }

  FactoryScope factories;
  TinyMetaModel model;
  CScriptInterpreter interpreter;
  SilentScriptModel scriptModel;
  CMetaProject* projectType = nullptr;
  CMetaTextBox* textBoxType = nullptr;
  CMetaRelationship* relationshipType = nullptr;
  CMetaRemoteHomoRel* homoType = nullptr;
  CMetaRemoteHeteroRel* heteroType = nullptr;
  CMetaText* textType = nullptr;
  CMetaTextTag* tagType = nullptr;
  CMetaValue* valueType = nullptr;
  CMetaRichText* richTextType = nullptr;
  CMetaType* thingType = nullptr;
  CMetaBlob* blobType = nullptr;
  CMetaUrl* urlType = nullptr;
  std::unique_ptr<CRemoteHeteroRel> rootLink;
  std::unique_ptr<CInstance> project;

 private:
  CScriptInterpreter* previousInterpreter_;
};

}  // namespace zarn::testing
