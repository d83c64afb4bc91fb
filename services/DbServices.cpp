/*
 * Installs the schema instance factories, then makes the ODBC extraction the metadata extractor.
 */
#include "services/DbServices.h"

#include "app/TmlBuiltins.h"
#include "services/DbInstance.h"
#include "services/OdbcExtract.h"

namespace zarn {

void RegisterDbServices() {
  RegisterDbInstanceFactories();
  SetDbMetaDataExtractor(&ExtractOdbcMetaData);
}

}  // namespace zarn
