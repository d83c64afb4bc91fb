// A project of the small meta-model for instance tests: a root link, a project document and
// helpers that make instances of the fixture's types.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TinyInstances.h"
#include "TinyMetaModel.h"

namespace zarn::testing {

// Derived fixtures add properties and further types in their own constructors, which run once the
// types, root link and empty project here exist.
class InstanceFixture : public ::testing::Test {
 protected:
  InstanceFixture() {
    projectType = &AdoptType<TinyDocumentType>("Project", PROJECT);
    diagramType = &AdoptType<TinyDocumentType>("Diagram", DIAGRAM);
    relationshipType = &AdoptType<TinyRelationshipType>("Uses", RELATIONSHIP);
    remoteType = &AdoptType<TinyRelationshipType>("Link", REMOTE_HOMO_REL);
    thingType = &model.AddType("Thing", OBJECT);
    rootLink = std::make_unique<TinyRelationship>(model.GetRootLinkType(), nullptr, &owner);
    // Takes the root link as a raw pointer, so the link must be made first. The byte tests expect
    // this project to have oid 1 and the first instance added to have oid 2.
    project = std::make_unique<TinyDocument>(projectType, nullptr, rootLink.get(), &owner);
  }

  template <typename Type>
  CMetaType& AdoptType(const char* name, int kind, CMetaType* parent = nullptr) {
    // The model takes ownership; kind also picks the registry table the type is given.
    return model.Adopt(std::make_unique<Type>(name, parent, &model,
                                              model.registry.GetTableOfKind(kind), kind));
  }

  // A new instance of type appended to parent's children.
  CInstance* Add(CMetaType* type, CInstance* parent) {
    CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
    EXPECT_NE(instance, nullptr) << type->GetTypeName();
    // CreateInstance gets the parent but does not link the child, and it gives null below
    // CInstance::kMaxDepth.
    if (instance) parent->AddTail(instance);
    return instance;
  }
  TinyRelationship* AddRelationship(CMetaType* type, CInstance* source, CInstance* target) {
    // The cast is unchecked, so type must be one that creates TinyRelationship instances.
    auto* relationship = static_cast<TinyRelationship*>(Add(type, source));
    relationship->target = target;
    return relationship;
  }

  // Members are destroyed in reverse order: the project goes before its root link, and both before
  // the owner and model they point to.
  TinyMetaModel model;
  TinyOwner owner;
  CMetaType* projectType = nullptr;
  CMetaType* diagramType = nullptr;
  CMetaType* relationshipType = nullptr;
  CMetaType* remoteType = nullptr;
  CMetaType* thingType = nullptr;
  std::unique_ptr<TinyRelationship> rootLink;
  std::unique_ptr<TinyDocument> project;
};

}  // namespace zarn::testing
