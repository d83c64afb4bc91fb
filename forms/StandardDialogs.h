// The dialogs that standard dialog forms run: each dialog object keeps its state apart from
// its window, so that data exchange and OnCreate can set it before the window exists, and the
// window layer reads it when the dialog opens and writes it back when the user ends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/GdiObject.h"
#include "platform/Object.h"

namespace zarn {

class CInstance;
class CListDialogForm;

// A dialog that runs modally; DoModal answers whether it ended with OK.
class CStandardDialog : public CObject {
 public:
  virtual bool DoModal() = 0;
};

class CColourDialog final : public CStandardDialog {
 public:
  explicit CColourDialog(COLORREF colour) : colour_(colour) {}
  bool DoModal() override;
  COLORREF GetColor() const { return colour_; }
  void SetColor(COLORREF colour) { colour_ = colour; }

 private:
  COLORREF colour_;
};

class CFontDialog final : public CStandardDialog {
 public:
  CFontDialog(const LOGFONT& font, COLORREF colour) : font_(font), colour_(colour) {}
  bool DoModal() override;
  LOGFONT& Font() { return font_; }
  const LOGFONT& Font() const { return font_; }
  COLORREF GetColor() const { return colour_; }
  void SetColor(COLORREF colour) { colour_ = colour; }
  // The chosen size in tenths of a point; 0 until the user ends the dialog with OK.
  int GetSize() const { return sizeTenths_; }
  void SetSize(int tenths) { sizeTenths_ = tenths; }

 private:
  LOGFONT font_;
  COLORREF colour_;
  int sizeTenths_ = 0;
};

// The file-open dialog, and (CFolderDialog) the file-save one; the chosen path once it ended
// with OK.
class CFileDialog : public CStandardDialog {
 public:
  // The longest file name the dialog's name buffer takes.
  static constexpr std::size_t kMaxFileName = 259;

  CFileDialog(bool open, std::string filter, std::string defaultExtension, std::string fileName);
  bool DoModal() override;

  void SetFileName(const std::string& name) { fileName_ = name.substr(0, kMaxFileName); }
  void SetDefaultExtension(const std::string& extension) { defaultExtension_ = extension; }
  const std::string& GetFileNameRequested() const { return fileName_; }
  const std::string& GetDefaultExtension() const { return defaultExtension_; }
  const std::string& GetFilter() const { return filter_; }
  // The chosen path, its last part, and that part's extension (after its last "."; empty
  // without one).
  const std::string& GetPathName() const { return path_; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  // The title the window shows; empty: its own.
  const std::string& GetTitle() const { return title_; }

 protected:
  std::string title_;
  bool open_;
  std::string filter_;
  std::string defaultExtension_;
  std::string fileName_;
  std::string path_;
  unsigned char folderMode_ = 0;  // a save dialog that picks a folder (CFolderDialog)
};

// A file-save dialog that, in folder mode, picks a folder: it is titled "Select Folder", shows
// no file names and answers the folder joined with its file name.
class CFolderDialog final : public CFileDialog {
 public:
  static constexpr const char* kFolderTitle = "Select Folder";
  CFolderDialog(bool folderMode, std::string filter, std::string defaultExtension,
                std::string fileName);
  bool IsFolderMode() const { return folderMode_ != 0; }
};

// "Enter URL": one URL typed or changed by the user.
class CUrlDialog final : public CStandardDialog {
 public:
  static constexpr int kResourceId = 143;
  static constexpr const char* kCaption = "Enter URL";
  static constexpr const char* kLabel = "URL path:";
  static constexpr const char* kOkText = "Add Link";
  static constexpr const char* kCancelText = "Cancel";
  static constexpr int kFieldId = 1004;

  bool DoModal() override;
  const std::string& GetUrl() const { return url_; }
  void SetUrl(const std::string& url) { url_ = url; }

 private:
  std::string url_;
};

// "Listing Dialog": an icon list of instances that its owning LIST form fills; OK (or a double
// click on a row) hands the selected row's instance to the owner.
class CListingDialog final : public CStandardDialog {
 public:
  static constexpr int kResourceId = 188;
  static constexpr const char* kCaption = "Listing Dialog";
  static constexpr int kListId = 1030;

  struct Item {
    std::string text;
    int image = 0;
    CInstance* instance = nullptr;
  };

  explicit CListingDialog(CListDialogForm& owner) : owner_(owner) {}
  // Lets the owner fill the list, runs the window, and on OK with a selected row hands its
  // instance to the owner.
  bool DoModal() override;

  // The caption; empty keeps the resource's.
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  // Inserts a row at index; false when memory runs out.
  bool InsertItem(std::size_t index, Item item);
  const std::vector<Item>& GetItems() const { return items_; }
  // The row the user chose; -1 for none.
  int GetSelection() const { return selection_; }
  void SetSelection(int row) { selection_ = row; }

 private:
  CListDialogForm& owner_;
  std::string title_;
  std::vector<Item> items_;
  int selection_ = -1;
};

// The window layer's dialogs, registered at start-up; each runs its dialog modally over the
// state given and answers whether it ended with OK, having written the user's choice back.
class IStandardDialogs {
 public:
  virtual ~IStandardDialogs() = default;
  virtual bool RunColour(CColourDialog& dialog) = 0;
  virtual bool RunFont(CFontDialog& dialog) = 0;
  virtual bool RunUrl(CUrlDialog& dialog) = 0;
  virtual bool RunListing(CListingDialog& dialog) = 0;
};

// The registered dialogs; until some are registered every dialog is cancelled.
IStandardDialogs& StandardDialogs();
// Registers dialogs (not owned; null restores the default); returns the previous ones.
IStandardDialogs* SetStandardDialogs(IStandardDialogs* dialogs);

}  // namespace zarn
