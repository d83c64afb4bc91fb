// Document instances: the oid counter with its stored form, and text boxes with their two
// stored forms.
#include "model/DocumentInstance.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "base/DataStream.h"
#include "model/Blob.h"
#include "model/MetaDocumentTypes.h"
#include "model/PreorderWalk.h"
#include "model/RecordNesting.h"

namespace zarn {
namespace {

// The data's version; data without a header counts as the current 1.1.1.
bool VersionBefore(const CDataStream& stream, int release, int major, int minor) {
  int r = 1, m = 1, n = 1;
  stream.GetVersion(r, m, n);
  if (r != release) return r < release;
  if (m != major) return m < major;
  return n < minor;
}

template <class DocumentClass>
CInstance* MakeDocument(CMetaType& type, CInstance* parent, CInstance* home,
                        IInstanceOwner* owner) {
  return new DocumentClass(&type, parent, home, owner);
}

}  // namespace

// --- CDocumentInstance ---------------------------------------------------------------------

CDocumentInstance::CDocumentInstance(CMetaType* metaType, CInstance* parent, CInstance* home,
                                     IInstanceOwner* owner)
    : CInstance(metaType, parent, owner), home_(home) {
  if (const auto* documentType = dynamic_cast<const CMetaDocument*>(metaType)) {
    rootMenu_ = documentType->GetRootMenu();
    rootToolBar_ = documentType->GetRootToolBar();
  }
}

CDocumentInstance::~CDocumentInstance() = default;

std::uint32_t CDocumentInstance::AllocateOid() {
  // Going on would hand out an oid that no reader takes back, and going round 0, 1, 2 again:
  // oids of this tree, to which references bind.
  if (nextOid_ >= kLastOid) return 0;
  return ++nextOid_;
}

void CDocumentInstance::SerializeBinary(CDataStream& stream) {
  if (!IsTopLevelDocument()) {
    CInstance::SerializeBinary(stream);
    return;
  }
  if (stream.IsStoring()) {
    CInstance::SerializeBinary(stream);
    stream.WriteInt(static_cast<std::int32_t>(nextOid_));
    return;
  }
  std::uint32_t largest = 0;
  {
    CLargestKeptOidScope kept;
    CInstance::SerializeBinary(stream);
    largest = std::max(kept.Largest(), GetOid());
  }
  assert(largest == LargestOidInSubtree(*this));
  const std::uint32_t stored = stream.ReadDword();
  if (!IsValidOid(stored)) throw CzARNPLError(ERR_INVALID_FILE_FORMAT);
  // A counter below an oid already in the tree would hand that oid out a second time.
  nextOid_ = std::max(stored, largest);
}

// --- CTextBox ------------------------------------------------------------------------------

CTextBox::CTextBox(CMetaType* metaType, CInstance* parent, CInstance* home,
                   IInstanceOwner* owner)
    : CDocumentInstance(metaType, parent, home, owner) {
  if (const auto* textBoxType = dynamic_cast<const CMetaTextBox*>(metaType)) {
    font_ = textBoxType->GetFont();
    url_ = textBoxType->GetUrl();
    body_ = textBoxType->GetBody();
    title_ = textBoxType->GetTitle();
    script_ = textBoxType->GetScript();
  }
}

CTextBox::~CTextBox() = default;

void CTextBox::SerializeBinary(CDataStream& stream) {
  CDocumentInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    for (const std::string* text : {&font_, &url_, &body_, &title_, &script_})
      stream.WriteString(*text);
    return;
  }
  if (VersionBefore(stream, 1, 0, 6)) {
    ReadOldForm(stream);
    return;
  }
  for (std::string* text : {&font_, &url_, &body_, &title_, &script_}) stream.ReadString(*text);
}

void CTextBox::ReadOldForm(CDataStream& stream) {
  stream.ReadString(font_);
  // The old block is passed over in small pieces, however long it claims to be, so that the
  // stream always ends up after the record.
  std::uint32_t remaining = stream.ReadDword();
  std::array<char, 4096> chunk;
  while (remaining > 0) {
    const std::size_t step = std::min<std::size_t>(chunk.size(), remaining);
    if (stream.Read(chunk.data(), step) != step) throw CzARNPLError(ERR_END_OF_FILE);
    remaining -= static_cast<std::uint32_t>(step);
  }
  stream.ReadDword();
  url_.clear();
  body_.clear();
  title_.clear();
  script_.clear();
}

void RegisterDocumentInstanceFactories() {
  SetInstanceFactory(PROJECT, &MakeDocument<CProject>);
  SetInstanceFactory(TEXTBOX, &MakeDocument<CTextBox>);
  SetInstanceFactory(BLOB, &MakeDocument<CBlob>);
}

}  // namespace zarn
