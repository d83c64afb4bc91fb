// CNamedImage: a bitmap of a meta-model with the file name it was read from.
#pragma once

#include <string>
#include <string_view>

#include "base/zARNPLError.h"
#include "diagram/Dib.h"
#include "platform/Object.h"

namespace zarn {

class CMetaModel;

// Kept in the meta-model's named images, found by name by shapes, menus and forms.
class CNamedImage : public CObject {
 public:
  explicit CNamedImage(std::string name) : name_(std::move(name)) {}

  const std::string& GetName() const { return name_; }
  CDib& GetDib() { return dib_; }
  const CDib& GetDib() const { return dib_; }

  // Reads the BMP file named folder followed directly by the name (folder ends with a
  // separator; "\" in the name counts as one), or one whose name differs only in letter case,
  // since meta-models written on Windows do not keep it. 0, 38 when the file cannot be opened,
  // else the reader's number.
  error_t Load(const std::string& folder);

 private:
  CDib dib_;
  std::string name_;
};

// The meta-model's named image of exactly that name; null for none.
CNamedImage* FindNamedImage(CMetaModel& metaModel, std::string_view name);

}  // namespace zarn
