// Finding types, creating and copying instances through the document, and reaching their
// properties, by name or by a dotted path.
#include <new>

#include "app/zARNWin32Doc.h"
#include "base/DataStream.h"
#include "diagram/Diagram.h"
#include "diagram/ListShape.h"
#include "model/Blob.h"
#include "model/ContentInstances.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/Relationship.h"
#include "model/files/ProjectFile.h"
#include "platform/MemFile.h"

namespace zarn {
namespace {

// Fallback type names for CreateRelationship when its caller gives none. They are looked up in the
// source's metamodel, and a metamodel that lacks the one needed makes the call fail with
// ERR_INVALID_META_NAME.
constexpr const char* kLocalRelTypeName = "LOCAL_REL";
constexpr const char* kRemoteHomoRelTypeName = "REMOTE_HOMO_REL";
constexpr const char* kRemoteHeteroRelTypeName = "REMOTE_HETERO_REL";
// The memory file and stream buffer of a copy.
constexpr unsigned kCopyGrowBytes = 1024;
constexpr int kCopyBufferSize = 4096;

// What parent may hold of kind: a LINK only a diagram, another drawable a diagram or a drawable.
bool AcceptsKind(const CInstance& parent, int kind) {
  // The link test comes first and returns at once, so a LINK does not reach the wider rule below,
  // which would also admit a drawable parent. Kinds that are not drawable pass for whatever
  // parent.
  if (kind == LINK) return parent.GetKind() == DIAGRAM;
  if (IsDrawableKind(kind)) return parent.GetKind() == DIAGRAM || IsDrawableKind(parent.GetKind());
  return true;
}

// A new instance of type appended to parent's children; 85 when it cannot be made or kept.
error_t AppendNewChild(CMetaType& type, CInstance& parent, CInstance*& out) {
  out = type.CreateInstance(&parent, parent.GetHomeDocument());
  if (out == nullptr) return ERR_CREATION;
  try {
    // Until AddTail succeeds the new instance belongs to nobody but this function, hence the
    // delete and the cleared out when it throws.
    parent.AddTail(out);
  } catch (const std::bad_alloc&) {
    delete out;
    out = nullptr;
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// Takes child out of parent's children and deletes it: a creation that undoes itself.
void TakeBackChild(CInstance& parent, CInstance* child) {
  // The child leaves the list before it is deleted, otherwise the parent would keep a dangling
  // pointer. A child that is not in the list is still deleted.
  if (POSITION position = parent.Find(child)) parent.RemoveAt(position);
  delete child;
}

}  // namespace

// The creation and property methods call this after their last step that can fail, so a refused or
// undone operation does not mark the document. The flag is set first, so whatever the notification
// runs already finds it set.
void CzARNWin32Doc::MarkChanged(CInstance& instance) {
  instance.SetDocumentModified(true);
  instance.NotifyChanged();
}

// --- Types -----------------------------------------------------------------------------------

error_t CzARNWin32Doc::FindMetaType(const std::string& typeName, CInstance* instance,
                                    CMetaType*& out) {
  out = nullptr;
  // The null test matters: without it a null instance would match an empty rootLink_ and be
  // reported as the absolute root.
  if (instance != nullptr && instance == rootLink_.get()) return ERR_IS_ABS_ROOT;
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  // The name is resolved in the instance's own metamodel, so the same name may give different
  // types for instances of different metamodels.
  out = instance->GetMetaType()->GetMetaModel()->FindType(typeName);
  return out ? ERR_NONE : static_cast<error_t>(ERR_INVALID_META_NAME);
}

error_t CzARNWin32Doc::IsKindOf(CInstance* instance, const std::string& typeName, bool& out) {
  out = false;
  CMetaType* type = nullptr;
  // FindMetaType also validates instance, which is what makes the dereference below permissible. A
  // result of false with ERR_NONE means the type exists but the instance is not of it.
  if (const error_t failed = FindMetaType(typeName, instance, type); failed != ERR_NONE)
    return failed;
  out = instance->GetMetaType()->IsKindOf(type);
  return ERR_NONE;
}

// --- Creation --------------------------------------------------------------------------------

error_t CzARNWin32Doc::CreateInstance(const std::string& typeName, CInstance* parent,
                                      CInstance*& out, bool fireCreateEvent,
                                      bool propertyInstance) {
  out = nullptr;
  if (parent != nullptr && parent == rootLink_.get()) return ERR_IS_ABS_ROOT;
  // The parent must pass this check before anything is read through it; the read-only, type and
  // kind tests that follow all dereference it.
  if (ValidateAttachableInstance(store_, parent, 255) != ERR_NONE) return ERR_INVALID_PARENT;
  if (parent->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  CMetaType* type = parent->GetMetaType()->GetMetaModel()->FindType(typeName);
  if (type == nullptr) return ERR_INVALID_META_NAME;
  if (!AcceptsKind(*parent, type->GetKind())) return ERR_INVALID_PARENT;
  CInstance* instance = type->CreateInstance(parent, parent->GetHomeDocument());
  if (instance == nullptr) return ERR_CREATION;
  if (propertyInstance) instance->SetReferenced(true);
  // Stacking happens while the new drawable is not yet among the parent's children.
  if (IsDrawableKind(type->GetKind())) CDiagram::StackNewDrawable(*instance, *parent);
  try {
    parent->AddTail(instance);
  } catch (const std::bad_alloc&) {
    // The instance was not attached, so a plain delete is enough here. Once AddTail has succeeded,
    // undoing takes TakeBackChild.
    delete instance;
    return ERR_CREATION;
  }
  if (const error_t failed = instance->CreatePropertyInstances(); failed != ERR_NONE) {
    TakeBackChild(*parent, instance);
    return failed;
  }
  MarkChanged(*parent);
  // The event comes after attachment and property instances, so a handler sees a complete instance
  // in its parent's list.
  if (fireCreateEvent) instance->FireEvent(type->GetOnCreate());
  out = instance;
  return ERR_NONE;
}

// Adds the relationship as a child of source and then points it at target. Type, default name and
// read-only state are taken from the source side; a target in a read-only document is accepted,
// since that document is not tested.
error_t CzARNWin32Doc::CreateRelationship(CInstance* source, CInstance* target,
                                          const char* typeName, CInstance*& out) {
  out = nullptr;
  if ((source != nullptr && source == rootLink_.get()) ||
      (target != nullptr && target == rootLink_.get())) {
    return ERR_IS_ABS_ROOT;
  }
  // A relationship cannot be a source, though nothing here refuses one as a target. The validation
  // of source stands before IsRelationship so that the call is made on a valid instance.
  if (ValidateAttachableInstance(store_, source, 255) != ERR_NONE ||
      ValidateAttachableInstance(store_, target, 255) != ERR_NONE || source->IsRelationship()) {
    return ERR_ILLEGAL_INSTANCE;
  }
  if (source->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  IMetaModel* metaModel = source->GetMetaType()->GetMetaModel();
  // A null typeName asks for the default type chosen below, while a name that is not found is an
  // error and does not fall back to the default.
  CMetaType* type = typeName ? metaModel->FindType(typeName) : nullptr;
  if (typeName != nullptr && type == nullptr) return ERR_INVALID_META_NAME;

  CInstance* targetTop = target->GetTopDocument();
  // Local means that both ends have the same top document. Two instances under one top document
  // need kind RELATIONSHIP and no link record; otherwise the record is sought by the target's top
  // document.
  const bool local = targetTop == source->GetTopDocument();
  CLinkRecord* record = local ? nullptr : store_.FindByTarget(targetTop);
  int kind = RELATIONSHIP;
  const char* defaultName = kLocalRelTypeName;
  if (!local) {
    // Metamodels are compared by name, not by pointer. With a source metamodel "A", a remote
    // target whose metamodel is also called "A" gives REMOTE_HOMO_REL, and one called "B" gives
    // REMOTE_HETERO_REL.
    const bool sameMetaModel =
        StrEqual(metaModel->GetName(), target->GetMetaType()->GetMetaModel()->GetName());
    kind = sameMetaModel ? REMOTE_HOMO_REL : REMOTE_HETERO_REL;
    defaultName = sameMetaModel ? kRemoteHomoRelTypeName : kRemoteHeteroRelTypeName;
    // Every open project document has its record; without one the target is not reachable.
    if (record == nullptr) return ERR_ILLEGAL_INSTANCE;
  }
  if (type == nullptr) type = metaModel->FindType(defaultName);
  if (type == nullptr) return ERR_INVALID_META_NAME;
  // The kind must match exactly, which also holds for types the caller named: a REMOTE_HOMO_REL
  // type is refused when the target turns out to be local.
  if (type->GetKind() != kind) return ERR_NON_REL_TYPE;

  CInstance* made = nullptr;
  if (const error_t failed = AppendNewChild(*type, *source, made); failed != ERR_NONE)
    return failed;
  auto* relationship = dynamic_cast<CRelationship*>(made);
  auto* remote = dynamic_cast<CRemoteRelationship*>(made);
  // The kind describes the type, but the code below needs the object's actual class, so both casts
  // are checked before anything is attached and TakeBackChild is still sufficient.
  if (relationship == nullptr || (!local && remote == nullptr)) {
    TakeBackChild(*source, made);
    return ERR_CREATION;
  }
  if (remote != nullptr) {
    // The relationship takes its own reference on the record.
    remote->AttachLinkRecord(record);
    if (auto* hetero = dynamic_cast<CRemoteHeteroRel*>(remote); hetero && kind == REMOTE_HETERO_REL)
      hetero->SetMetaModelName(target->GetMetaType()->GetMetaModel()->GetName());
  }
  relationship->SetName(target->GetName());
  relationship->SetTarget(target);
  // Without the memory to enter it among the target's referrers it points nowhere.
  if (relationship->GetTarget() != target) {
    // By now a remote relationship holds a reference on its link record, so it has to go through
    // DiscardRelationship; TakeBackChild would not detach the record.
    DiscardRelationship(relationship);
    return ERR_CREATION;
  }
  MarkChanged(*source);
  relationship->FireEvent(type->GetOnCreate());
  out = relationship;
  return ERR_NONE;
}

// The record is detached first, while the relationship can still be used; after RemoveInstance the
// pointer must not be touched. A local relationship fails the cast and goes straight to removal.
void CzARNWin32Doc::DiscardRelationship(CInstance* relationship) {
  if (auto* remote = dynamic_cast<CRemoteRelationship*>(relationship)) remote->DetachLinkRecord();
  RemoveInstance(relationship);
}

error_t CzARNWin32Doc::AddListBoxItem(const std::string& text, CInstance* list,
                                      CInstance*& item) {
  item = nullptr;
  if (ValidateAttachableInstance(store_, list, LISTBOX) != ERR_NONE) return ERR_INVALID_PARENT;
  if (list->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  // The list item type is asked of CMetaModel, not of the interface, so another implementation
  // ends in the same ERR_CREATION as a metamodel without such a type.
  auto* metaModel = dynamic_cast<CMetaModel*>(list->GetMetaType()->GetMetaModel());
  CMetaType* type = metaModel ? metaModel->GetListItemType() : nullptr;
  if (type == nullptr) return ERR_CREATION;
  CInstance* made = nullptr;
  if (const error_t failed = AppendNewChild(*type, *list, made); failed != ERR_NONE)
    return failed;
  auto* content = dynamic_cast<ITextContent*>(made);
  if (content == nullptr) {
    TakeBackChild(*list, made);
    return ERR_CREATION;
  }
  // The text is set before the item is handed to the list shape, so AppendNewItem already finds it
  // there.
  content->SetText(text);
  // AppendNewChild has only made the item a child of the list; joining the list's shape is a
  // second step, and its failure takes the child back out.
  if (!CListShape::AppendNewItem(*list, *made)) {
    TakeBackChild(*list, made);
    return ERR_CREATION;
  }
  MarkChanged(*list);
  made->FireEvent(type->GetOnCreate());
  item = made;
  return ERR_NONE;
}

// --- Copies ----------------------------------------------------------------------------------

error_t CzARNWin32Doc::Clone(CInstance* instance, CInstance* newParent, CInstance*& copy) {
  copy = nullptr;
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  // Unlike in the creation methods, no null test is needed before the root comparison, because a
  // match on null would return the same ERR_INVALID_PARENT.
  if (newParent == rootLink_.get() ||
      ValidateAttachableInstance(store_, newParent, 255) != ERR_NONE ||
      newParent->IsRelationship()) {
    return ERR_INVALID_PARENT;
  }
  if (newParent->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  // The kind rule is applied to the instance being copied, so a LINK can be cloned into a diagram
  // but not into another kind of parent.
  if (!AcceptsKind(*newParent, instance->GetKind())) return ERR_INVALID_PARENT;
  return CloneInstance(instance, newParent, copy);
}

// Copies by writing the instance to a memory file and reading it back under newParent. Beyond null
// tests it checks nothing: valid handles, an editable target and a fitting kind are the caller's
// duty, as Clone shows.
error_t CzARNWin32Doc::CloneInstance(CInstance* instance, CInstance* newParent,
                                     CInstance*& copy) {
  copy = nullptr;
  if (instance == nullptr) return ERR_ILLEGAL_INSTANCE;
  // A null newParent means a copy beside the original. It is replaced before sameParent is worked
  // out, so this case gets the duplicate prefix too.
  if (newParent == nullptr) newParent = instance->GetParent();
  if (newParent == nullptr) return ERR_INVALID_PARENT;
  CMemFile file(kCopyGrowBytes);
  const std::string name = instance->GetName();
  const bool sameParent = newParent == instance->GetParent();
  // The original carries the prefixed name just while it is written, so the prefix ends up in the
  // stream and thus in the copy. An instance "X" copied under its own parent is written as
  // kDuplicatePrefix followed by "X"; under another parent it stays "X".
  if (sameParent) instance->SetName(kDuplicatePrefix + name);
  error_t result = RunProjectFileWork([&] {
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, kCopyBufferSize);
    CBlobFolderScope blobFolder(stream, ProjectFileOf(*instance));
    // The type name goes ahead of the instance's data, because the reading side starts from the
    // stream alone and must learn which type to make.
    stream.WriteString(instance->GetMetaType()->GetTypeName());
    instance->SerializeBinary(stream);
    stream.Close();
  });
  // The name is put back before result is looked at, so a failed write does not leave the original
  // renamed.
  if (sameParent) instance->SetName(name);
  if (result != ERR_NONE) return result;
  CInstance* made = nullptr;
  // Read as an import: the copy's instances take oids of their own and keep the copied ones as
  // old oids, by which its references are found again.
  result = RunProjectFileWork([&] {
    // Writing left the file position at the end; reading has to start again at the type name.
    file.SeekToBegin();
    CDataStream stream;
    stream.OpenFile(&file, CArchive::load, true, kCopyBufferSize);
    // The project's own data: a copied BLOB keeps its file beside the project it goes into.
    CBlobFolderScope blobFolder(stream, ProjectFileOf(*newParent));
    made = newParent->CreateChildFromArchive(stream, true);
    stream.Close();
  });
  if (result != ERR_NONE) return result;
  copy = made;
  RefreshAfterCopy(newParent);
  return ERR_NONE;
}

void CzARNWin32Doc::RefreshAfterCopy(CInstance* parent) { RefreshInstance(parent, true); }

error_t CzARNWin32Doc::CreateEmbedded(const CScriptValue&, const CScriptValue&,
                                      const CScriptValue&, CInstance*& out) {
  out = nullptr;
  return ERR_NONE;
}

error_t CzARNWin32Doc::RemoveEmbedded(const CScriptValue&, const CScriptValue&) {
  return ERR_NONE;
}

// --- Properties ------------------------------------------------------------------------------

CLinkRecord* CzARNWin32Doc::FindLinkRecord(const CInstance* topDocument) const {
  return store_.FindByTarget(topDocument);
}

// Reads work on read-only documents and leave the modified state alone; a write is refused there
// and marks the instance changed only once the value was accepted.
error_t CzARNWin32Doc::AccessProperty(CInstance* instance, const char* name,
                                      CScriptValue& value, bool set) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  // A string_view must not be built from a null pointer, so a null name is looked up as the empty
  // name.
  const std::string_view property = name ? name : "";
  try {
    if (!set) return instance->GetPropertyValue(property, value);
    if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
    if (const error_t failed = instance->SetPropertyValue(property, value); failed != ERR_NONE)
      return failed;
    MarkChanged(*instance);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// For callers that hold a bare handle. It is validated before the cast, and whatever the
// validation reports becomes ERR_ILLEGAL_INSTANCE, whereas the typed overload passes that error
// on.
error_t CzARNWin32Doc::AccessProperty(void* instance, const char* name, CScriptValue& value,
                                      bool set) {
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  return AccessProperty(static_cast<CInstance*>(instance), name, value, set);
}

// Moves the first name of path into head and leaves the remainder in path; true means more names
// follow. "a.b.c" gives "a" and "b.c" with true, and a lone "c" gives "c" and an empty path with
// false.
bool CzARNWin32Doc::SplitPropertyPath(std::string& path, std::string& head) {
  const std::size_t dot = path.find('.');
  head = path.substr(0, dot);
  if (dot == std::string::npos) {
    path.clear();
    return false;
  }
  // A run of dots counts as one separator and trailing dots are dropped: "a..b" splits like "a.b",
  // and "a." yields "a" with false. A leading dot is not skipped: ".a" yields an empty head.
  const std::size_t rest = path.find_first_not_of('.', dot);
  path = rest == std::string::npos ? std::string() : path.substr(rest);
  return !path.empty();
}

error_t CzARNWin32Doc::AccessPropertyByPath(CInstance* instance, const std::string& path,
                                            CScriptValue& value, bool set) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  try {
    std::string rest = path;
    std::string head;
    CInstance* current = instance;
    // The loop reads every name but the last. For "Owner.Name" it reads Owner from instance, moves
    // to the object found there and stops with head holding "Name", which the code after the loop
    // reads or writes.
    while (SplitPropertyPath(rest, head)) {
      CScriptValue step;
      if (const error_t failed = current->GetPropertyValue(head, step); failed != ERR_NONE)
        return failed;
      // A bit test, not an equality, so a value whose type carries further bits beside SV_OID can
      // still be followed.
      if ((step.Type() & SV_OID) == 0) return ERR_PROPERTY_OF_NON_OBJECT;
      // Each hop is a handle like any other: a stale one is never followed.
      if (ValidateInstance(store_, step.GetOid(), 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
      current = static_cast<CInstance*>(step.GetOid());
    }
    if (!set) return current->GetPropertyValue(head, value);
    // The instance written is the one whose project must be editable.
    if (current->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
    if (const error_t failed = current->SetPropertyValue(head, value); failed != ERR_NONE)
      return failed;
    // The change is recorded on the instance reached, not on the one the path started from, which
    // may belong to another document.
    MarkChanged(*current);
  } catch (const std::bad_alloc&) {
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// Folds every error into false, so a caller that must tell a bad path from a stale instance needs
// AccessPropertyByPath.
bool CzARNWin32Doc::GetPropertyByPath(CInstance* instance, const std::string& path,
                                      CScriptValue& out) {
  return AccessPropertyByPath(instance, path, out, false) == ERR_NONE;
}

}  // namespace zarn
