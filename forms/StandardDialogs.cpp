// The dialogs of standard dialog forms over the window layer's registered ones.
#include "forms/StandardDialogs.h"

#include <new>
#include <utility>

#include "forms/DialogForm.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"

namespace zarn {
namespace {

// Runs the standard dialogs through one replaceable set, held in g_dialogs, which starts as a set
// that cancels whatever it is given. A colour, font, URL or listing dialog passes itself to that
// set from DoModal, and the set works on the dialog's own state. File dialogs go another way: they
// fill a request and hand it to the platform's open or save dialog. SetStandardDialogs must
// therefore have registered a set before one of the first four kinds can end with OK.
class CancellingDialogs final : public IStandardDialogs {
 public:
  bool RunColour(CColourDialog&) override { return false; }
  bool RunFont(CFontDialog&) override { return false; }
  bool RunUrl(CUrlDialog&) override { return false; }
  bool RunListing(CListingDialog&) override { return false; }
};

CancellingDialogs g_cancelling;
IStandardDialogs* g_dialogs = &g_cancelling;

}  // namespace

IStandardDialogs& StandardDialogs() { return *g_dialogs; }

IStandardDialogs* SetStandardDialogs(IStandardDialogs* dialogs) {
  // The cancelling default is answered as null, and null passed in restores it, so a caller can
  // bring back the earlier state by passing the result in again.
  IStandardDialogs* previous = g_dialogs == &g_cancelling ? nullptr : g_dialogs;
  g_dialogs = dialogs != nullptr ? dialogs : &g_cancelling;
  return previous;
}

bool CColourDialog::DoModal() { return StandardDialogs().RunColour(*this); }

bool CFontDialog::DoModal() { return StandardDialogs().RunFont(*this); }

bool CUrlDialog::DoModal() { return StandardDialogs().RunUrl(*this); }

// --- File dialogs ---------------------------------------------------------------------------

CFileDialog::CFileDialog(bool open, std::string filter, std::string defaultExtension,
                         std::string fileName)
    : open_(open), filter_(std::move(filter)), defaultExtension_(std::move(defaultExtension)) {
  // Goes through the setter so that the cut to kMaxFileName applies here too.
  SetFileName(fileName);
}

std::string CFileDialog::GetFileName() const {
  const std::size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string CFileDialog::GetFileExt() const {
  const std::string name = GetFileName();
  // Only the last dot counts: "a.tar.gz" gives "gz", and a name ending in a dot gives an empty
  // extension.
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool CFileDialog::DoModal() {
  std::string chosen;
  bool chose = false;
  if (open_) {
    OpenFileRequest request;
    request.defaultExtension = defaultExtension_;
    request.filter = filter_;
    request.fileName = fileName_;
    request.title = title_;
    chose = OpenFileDialog().Run(request, chosen);
  } else {
    SaveFileRequest request;
    request.defaultExtension = defaultExtension_;
    request.fileName = fileName_;
    request.filter = filter_;
    request.title = title_;
    request.folderMode = folderMode_ != 0;
    chose = SaveFileDialog().Run(request, chosen);
  }
  // A cancelled run leaves the path of an earlier one in place.
  if (chose) path_ = std::move(chosen);
  return chose;
}

CFolderDialog::CFolderDialog(bool folderMode, std::string filter, std::string defaultExtension,
                             std::string fileName)
    : CFileDialog(false, std::move(filter), std::move(defaultExtension), std::move(fileName)) {
  // Set in the body because both members belong to the base class, out of reach of this
  // initializer list.
  folderMode_ = folderMode ? 1 : 0;
  if (folderMode_) title_ = kFolderTitle;
}

// --- Listing --------------------------------------------------------------------------------

bool CListingDialog::InsertItem(std::size_t index, Item item) {
  try {
    // An index past the end appends: with 2 rows, 7 becomes 2.
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CListingDialog::DoModal() {
  owner_.FillList(*this);
  if (!StandardDialogs().RunListing(*this)) return false;
  // OK without a selected row still answers true, but the owner is then given no result.
  if (selection_ >= 0 && static_cast<std::size_t>(selection_) < items_.size())
    owner_.SetResult(items_[static_cast<std::size_t>(selection_)].instance);
  return true;
}

}  // namespace zarn
