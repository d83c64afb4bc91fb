// The document base: path and title, the modified flag, the view list and its updates.
#include "platform/Document.h"

#include <algorithm>

namespace zarn {
namespace {

// Keeps a document's path, title, modified flag and views, and passes changes on to the views.
// Setting a path also derives the title and can report the path to one shared recent-files list,
// which is a silent object until another is registered. Views and list are plain pointers that are
// not deleted here.
class SilentRecentFileList final : public IRecentFileList {
 public:
  void Add(const std::string&) override {}
};

SilentRecentFileList g_silentRecentFiles;
IRecentFileList* g_recentFiles = &g_silentRecentFiles;

}  // namespace

IRecentFileList& RecentFileList() { return *g_recentFiles; }

IRecentFileList* SetRecentFileList(IRecentFileList* list) {
  // The silent default is reported as null, so passing the result back later restores it.
  IRecentFileList* previous = g_recentFiles == &g_silentRecentFiles ? nullptr : g_recentFiles;
  g_recentFiles = list ? list : &g_silentRecentFiles;
  return previous;
}

std::string TitleOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

CDocument::CDocument() = default;

CDocument::~CDocument() = default;

void CDocument::SetPathName(const std::string& path, bool addToRecent) {
  pathName_ = path;
  title_ = TitleOfPath(path);
  if (addToRecent && !path.empty()) RecentFileList().Add(path);
}

void CDocument::AddView(IDocumentView* view) {
  if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
}

void CDocument::RemoveView(IDocumentView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void CDocument::UpdateAllViews(IDocumentView* sender, long hint, CObject* object) {
  // OnUpdate may change views_, which would invalidate a loop over it. The search below compares
  // pointers only, before the view is touched.
  const std::vector<IDocumentView*> views = views_;
  for (IDocumentView* view : views) {
    if (view == sender) continue;
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
    view->OnUpdate(sender, hint, object);
  }
}

bool CDocument::OnNewDocument() {
  DeleteContents();
  pathName_.clear();
  title_.clear();
  modified_ = false;
  return true;
}

void CDocument::Serialize(CArchive&) {}

}  // namespace zarn
