// An instance's binary record in memory, written and read back (the XML element body is in
// support/XmlElementBody.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DataStream.h"
#include "model/Instance.h"
#include "platform/MemFile.h"

namespace zarn::testing {

inline std::vector<unsigned char> StoredBinary(CInstance& instance) {
  CMemFile file;
  CDataStream out;
  EXPECT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
  instance.SerializeBinary(out);
  out.Close();
  return file.Detach();
}

// Reads a binary record into into; the error raised, or 0.
inline error_t LoadBinary(CInstance& into, std::vector<unsigned char> bytes) {
  CMemFile file;
  file.Attach(std::move(bytes));
  CDataStream in;
  EXPECT_EQ(in.OpenFile(&file, CArchive::load, false, 4096), ERR_NONE);
  try {
    into.SerializeBinary(in);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return ERR_NONE;
}

}  // namespace zarn::testing
