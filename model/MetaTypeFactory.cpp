// The type factory's table: which meta-type class each kind's types are made of. The model's
// own kinds, and the instance classes they create, are registered here; the drawable, diagram
// and animation kinds by the diagram layer, which builds their classes.
#include "model/ContentInstances.h"
#include "model/DocumentInstance.h"
#include "model/MetaBlob.h"
#include "model/MetaContentTypes.h"
#include "model/MetaDbTypes.h"
#include "model/MetaDocumentTypes.h"
#include "model/MetaEmbeddedRel.h"
#include "model/MetaKind.h"
#include "model/MetaModelRegistry.h"
#include "model/MetaRelationshipTypes.h"
#include "model/MetaType.h"
#include "model/MetaUrl.h"
#include "model/Relationship.h"

namespace zarn {
namespace {

std::unique_ptr<CMetaType> MakeObjectType(const std::string& name, CMetaType* parent,
                                          IMetaModel* model, CPropertyTable* table) {
  return std::make_unique<CMetaType>(name, parent, model, table, OBJECT);
}

}  // namespace

void CMetaModelRegistry::RegisterModelTypeFactories() {
  RegisterTypeFactory(OBJECT, MakeObjectType);
  RegisterTypeFactory(PROJECT, MakeMetaType<CMetaProject>);
  RegisterTypeFactory(TEXTBOX, MakeMetaType<CMetaTextBox>);
  RegisterTypeFactory(BLOB, MakeMetaType<CMetaBlob>);
  RegisterTypeFactory(RELATIONSHIP, MakeMetaType<CMetaRelationship>);
  RegisterTypeFactory(REMOTE_HETERO_REL, MakeMetaType<CMetaRemoteHeteroRel>);
  RegisterTypeFactory(REMOTE_HOMO_REL, MakeMetaType<CMetaRemoteHomoRel>);
  RegisterTypeFactory(EMBEDDED_REL, MakeMetaType<CMetaEmbeddedRel>);
  RegisterTypeFactory(TEXT, MakeMetaType<CMetaText>);
  RegisterTypeFactory(TEXT_TAG, MakeMetaType<CMetaTextTag>);
  RegisterTypeFactory(RICHTEXT, MakeMetaType<CMetaRichText>);
  RegisterTypeFactory(VALUE, MakeMetaType<CMetaValue>);
  RegisterTypeFactory(URL, MakeMetaType<CMetaUrl>);
  // Built-in types only: the type factory refuses these kinds.
  RegisterTypeFactory(DB, MakeMetaType<CMetaDb>);
  RegisterTypeFactory(DB_TABLE, MakeMetaType<CMetaDbTable>);
  RegisterTypeFactory(DB_COLUMN, MakeMetaType<CMetaDbColumn>);
  // The instances those types create, and what their targets tell relationships.
  RegisterDocumentInstanceFactories();
  RegisterContentInstanceFactories();
  RegisterRelationshipInstanceFactories();
  RegisterRelationshipNotifier();
}

void CMetaModelRegistry::RegisterTypeFactory(int kind, MetaTypeFactory factory) {
  if (kind < 0 || kind >= static_cast<int>(factories_.size())) return;
  factories_[static_cast<std::size_t>(kind)] = factory;
}

MetaTypeFactory CMetaModelRegistry::GetTypeFactory(int kind) const {
  if (kind < 0 || kind >= static_cast<int>(factories_.size())) return nullptr;
  return factories_[static_cast<std::size_t>(kind)];
}

}  // namespace zarn
