// BLOB types: the file path of a blob read and written on the instance.
#include "model/MetaBlob.h"

#include <utility>

#include "model/Blob.h"
#include "model/KindAccessors.h"

namespace zarn {

CMetaBlob::CMetaBlob(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                     CPropertyTable* predefinedTable)
    : CMetaDocument(std::move(typeName), parentType, metaModel, predefinedTable, BLOB) {}

error_t CMetaBlob::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                  CInstance* instance, bool set) {
  if (definition.IsBuiltin() && definition.GetAccessor() == PropertyAccessor::kBlobFilePath)
    return AccessFilePath(value, set, instance);
  return CMetaDocument::InvokeAccessor(definition, value, instance, set);
}

// A path a script writes is one it chose, so the blob reads that file when the project is
// written.
error_t CMetaBlob::AccessFilePath(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;  // nothing is kept on the type
  auto* blob = dynamic_cast<CBlob*>(instance);
  if (blob == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutText(value, blob->GetFilePath());
  blob->SetFilePath(value.GetString());
  return ERR_NONE;
}

}  // namespace zarn
