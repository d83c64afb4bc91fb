// CMetaBlob: the meta type of BLOB types, documents that carry a file inside the project.
#pragma once

#include <string>

#include "model/MetaDocumentTypes.h"

namespace zarn {

// BLOB types have no defaults of their own: the file path belongs to each blob alone.
class CMetaBlob : public CMetaDocument {
 public:
  CMetaBlob(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
            CPropertyTable* predefinedTable);

  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessFilePath(CScriptValue& value, bool set, CInstance* instance);
};

}  // namespace zarn
