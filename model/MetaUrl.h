// CMetaUrl: the meta type of URL types: the service and URL text that new URL instances take,
// and the names of the services.
#pragma once

#include <cstdint>
#include <string>

#include "model/ContentInstances.h"
#include "model/MetaType.h"

namespace zarn {

class CMetaUrl : public CMetaType, public IUrlTypeDefaults {
 public:
  CMetaUrl(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
           CPropertyTable* predefinedTable);

  // The service flag of a name ("ANY", "FILE", "HTTP", "GOPHER", "FTP", "MAIL"; exact); 0 for
  // any other text.
  static std::uint32_t ParseServiceName(const std::string& name);
  // The name of a service flag; the empty text for a value that is none of the six.
  static const char* GetServiceName(std::uint32_t service);

  // --- IUrlTypeDefaults
  std::uint32_t GetDefaultService() const override { return service_; }
  const std::string& GetDefaultUrl() const override { return url_; }

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;

 private:
  error_t AccessUrlType(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessUrl(CScriptValue& value, bool set, CInstance* instance);
  error_t AccessValid(CScriptValue& value, bool set, CInstance* instance);

  std::uint32_t service_ = CUrlInstance::kServiceAny;
  std::string url_;
};

}  // namespace zarn
