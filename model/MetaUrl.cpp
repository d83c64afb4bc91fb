// URL types: their defaults, the service names, and the accessors of the URL rows.
#include "model/MetaUrl.h"

#include <utility>

#include "model/KindAccessors.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

// Keeps the default service and URL text of URL types and serves their three built-in rows.
// InvokeAccessor tries those rows first and passes everything else to the base class. A service is
// stored as a flag but read and written as a name, with one table translating both ways. A null
// instance addresses the type's defaults.
struct ServiceName {
  const char* name;
  std::uint32_t flag;
};

// In the order names are tested.
constexpr ServiceName kServiceNames[] = {
    {"ANY", CUrlInstance::kServiceAny},       {"FILE", CUrlInstance::kServiceFile},
    {"HTTP", CUrlInstance::kServiceHttp},     {"GOPHER", CUrlInstance::kServiceGopher},
    {"FTP", CUrlInstance::kServiceFtp},       {"MAIL", CUrlInstance::kServiceMail},
};

CUrlInstance* UrlOf(CInstance* instance) { return dynamic_cast<CUrlInstance*>(instance); }

}  // namespace

CMetaUrl::CMetaUrl(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                   CPropertyTable* predefinedTable)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, URL) {
  // A parent that is null or of another kind fails the cast and leaves the member defaults. The
  // copy is made once, so later changes to the parent do not reach this type.
  if (const auto* parent = dynamic_cast<const CMetaUrl*>(parentType)) {
    service_ = parent->service_;
    url_ = parent->url_;
  }
}

// Case matters: "HTTP" gives its flag, "http" gives 0, which AccessUrlType reports as an unknown
// service.
std::uint32_t CMetaUrl::ParseServiceName(const std::string& name) {
  for (const ServiceName& service : kServiceNames) {
    if (name == service.name) return service.flag;
  }
  return 0;
}

const char* CMetaUrl::GetServiceName(std::uint32_t service) {
  for (const ServiceName& entry : kServiceNames) {
    // Whole values are compared, not single bits.
    if (service == entry.flag) return entry.name;
  }
  return "";
}

CInstance* CMetaUrl::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaUrl::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                 CInstance* instance, bool set) {
  using A = PropertyAccessor;
  static constexpr KindAccessor<CMetaUrl> kRows[] = {
      {A::kUrlUrlType, &CMetaUrl::AccessUrlType},
      {A::kUrlUrl, &CMetaUrl::AccessUrl},
      {A::kUrlValid, &CMetaUrl::AccessValid},
  };
  if (definition.IsBuiltin()) {
    if (const auto member = FindKindAccessor<CMetaUrl>(kRows, definition.GetAccessor()))
      return (this->*member)(value, set, instance);
  }
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

error_t CMetaUrl::AccessUrlType(CScriptValue& value, bool set, CInstance* instance) {
  CUrlInstance* url = nullptr;
  // An instance of another class stops here, so from this point a null url means the type level.
  if (instance != nullptr && (url = UrlOf(instance)) == nullptr) return ERR_ILLEGAL_TYPE;
  if (!set) return PutText(value, GetServiceName(url ? url->GetServiceType() : service_));
  const std::uint32_t service = ParseServiceName(value.GetString());
  // Checked before either store, so a bad name leaves the old service in place.
  if (service == 0) return ERR_UNKNOWN_SERVICE_NAME;
  if (url)
    url->SetServiceType(service);
  else
    service_ = service;
  return ERR_NONE;
}

error_t CMetaUrl::AccessUrl(CScriptValue& value, bool set, CInstance* instance) {
  using U = CUrlInstance;
  return AccessInstanceText(url_, &U::GetUrl, &U::SetUrl, value, set, instance);
}

error_t CMetaUrl::AccessValid(CScriptValue& value, bool set, CInstance* instance) {
  if (instance == nullptr) return ERR_NONE;  // nothing is kept on the type
  const CUrlInstance* url = UrlOf(instance);
  // The class check precedes the read-only check, so a write through a wrong instance reports
  // ERR_ILLEGAL_TYPE.
  if (url == nullptr) return ERR_ILLEGAL_TYPE;
  if (set) return ERR_SET_CONSTANT_PROPERTY;
  return PutInteger(value, url->IsValid() ? 1 : 0);
}

}  // namespace zarn
