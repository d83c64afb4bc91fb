// CDocument: the document base of the program's document/view layer, without any window: its
// path name and title, its modified flag and the views it tells of changes. The window layer's
// views register themselves; the application owns the document, so no window deletes it.
#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"

namespace zarn {

class CArchive;

// What shows a document and is told of its changes: its views, and the form windows that a
// document keeps in lists of its own.
class IDocumentView {
 public:
  virtual ~IDocumentView() = default;
  // sender: the view whose change this is (null for none); hint: what happened; object: what
  // it concerns (null for everything).
  virtual void OnUpdate(IDocumentView* sender, long hint, CObject* object) = 0;
};

// The recently used files. The window layer registers its menu; until then nothing is kept.
class IRecentFileList {
 public:
  virtual ~IRecentFileList() = default;
  virtual void Add(const std::string& path) = 0;
};

IRecentFileList& RecentFileList();
// Registers list (not owned; null restores the silent default); returns the previous one.
IRecentFileList* SetRecentFileList(IRecentFileList* list);

// The title a document takes from path: its last component.
std::string TitleOfPath(const std::string& path);

class CDocument : public CObject {
 public:
  CDocument();
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  const std::string& GetPathName() const { return pathName_; }
  // The path and, as title, its last component; with addToRecent the path also joins the
  // recently used files.
  virtual void SetPathName(const std::string& path, bool addToRecent = true);
  const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const std::string& title) { title_ = title; }
  virtual bool IsModified() const { return modified_; }
  virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  // --- Views

  // A view is told of changes from now on until it is removed; adding one twice adds it once.
  void AddView(IDocumentView* view);
  void RemoveView(IDocumentView* view);
  const std::vector<IDocumentView*>& GetViews() const { return views_; }
  // Tells every view except sender. A view may remove itself or others meanwhile: a removed
  // view is not told, one added meanwhile waits for the next update.
  void UpdateAllViews(IDocumentView* sender, long hint = 0, CObject* object = nullptr);

  // --- Contents

  // Empties the document for a new one: its contents, its path and its modified flag; false
  // when it cannot be made ready.
  virtual bool OnNewDocument();
  virtual void DeleteContents() {}
  // Writes or reads the document through archive, by the archive's direction.
  virtual void Serialize(CArchive& archive);

 private:
  std::string pathName_;
  std::string title_;
  bool modified_ = false;
  std::vector<IDocumentView*> views_;
};

}  // namespace zarn
