// The seams between the kind meta types and the instance classes of their kinds: one factory
// slot per meta kind, which the instance classes fill at start-up, and what the accessors and
// notifications of the document, relationship and content types ask of their instances.
#pragma once

#include <cstdint>
#include <string>

#include "model/PropertyDef.h"

namespace zarn {

class CInstance;
class CMenuDef;
class CMetaType;
class IInstanceOwner;

// Makes an instance of type (whose kind picks the slot) with that parent, owned by owner;
// document classes also take home, their home document. May throw std::bad_alloc or
// CzARNPLError; the meta type turns both into a null result.
using InstanceFactory = CInstance* (*)(CMetaType& type, CInstance* parent, CInstance* home,
                                       IInstanceOwner* owner);

// The factory registered for a meta kind; null when none is (or for a number that is no kind).
InstanceFactory GetInstanceFactory(int kind);
// Registers factory for kind (null empties the slot); returns the previous one. A number
// outside the kinds' range registers nothing.
InstanceFactory SetInstanceFactory(int kind, InstanceFactory factory);

// An instance of type through the factory of type's kind, with that parent, home and home's
// owner document; null when no factory is registered or the factory fails (memory, or a parent
// below which nothing can be made). Never throws.
CInstance* MakeKindInstance(CMetaType& type, CInstance* parent, CInstance* home);

// Diagram types: the background colour a new diagram starts with (the type's Bg). The diagram
// meta type implements it; a diagram of a type that does not starts white.
class IDiagramTypeDefaults {
 public:
  virtual ~IDiagramTypeDefaults() = default;
  virtual std::uint32_t GetBg() const = 0;
};

// Document instances: the menu and tool palette a new document copied from its type.
class IDocumentMenus {
 public:
  virtual ~IDocumentMenus() = default;
  virtual CMenuDef* GetRootMenu() const = 0;
  virtual CMenuDef* GetRootToolBar() const = 0;
};

// Text-box instances: the five texts of an HTML text document.
class ITextBoxFields {
 public:
  virtual ~ITextBoxFields() = default;
  virtual const std::string& GetFont() const = 0;
  virtual const std::string& GetUrl() const = 0;
  virtual const std::string& GetBody() const = 0;
  virtual const std::string& GetTitle() const = 0;
  virtual const std::string& GetScript() const = 0;
  virtual void SetFont(const std::string& text) = 0;
  virtual void SetUrl(const std::string& text) = 0;
  virtual void SetBody(const std::string& text) = 0;
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetScript(const std::string& text) = 0;
};

// Text and text-tag instances: their text.
class ITextContent {
 public:
  virtual ~ITextContent() = default;
  virtual const std::string& GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// Text-tag instances: whether the tag shows.
class ITextTagVisibility {
 public:
  virtual ~ITextTagVisibility() = default;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

// Value instances: the held value takes a new type, its content reset.
class IValueContent {
 public:
  virtual ~IValueContent() = default;
  virtual void Retype(value_type_t type) = 0;
};

// Local relationships (and the base part of remote ones): what their meta type forwards.
class IRelationshipOperations {
 public:
  virtual ~IRelationshipOperations() = default;
  // Finds the target by the stored oid (flags as the meta type's ResolveReferences got them).
  virtual void ResolveTarget(int flags) = 0;
  // Starts bringing in what ResolveTarget will change of the target it would find.
  virtual void PrefetchTarget() {}
  // The target is being deleted / has changed; the handler's result.
  virtual int FireTargetDeleted() = 0;
  virtual int FireTargetUpdated() = 0;
};

// Remote relationships: the forms of those notifications for a target in another project.
class IRemoteRelationshipOperations {
 public:
  virtual ~IRemoteRelationshipOperations() = default;
  virtual int LoseTarget() = 0;
  virtual int TargetChanged() = 0;
};

}  // namespace zarn
