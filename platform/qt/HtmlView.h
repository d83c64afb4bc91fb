// CHtmlView: the class library's HTML view, a window around a browser control, here a
// QTextBrowser that shows local pages in Qt's HTML subset and runs no script. It navigates by
// address ("about:blank", "file://" pages; a web address shows a short page that links to it),
// keeps its own history, lets a subclass see every navigation first (with the link's href as
// the page wrote it, never re-encoded) and tells it when a page is complete. CHtmlDocument is
// the page shown: one that a navigation loaded, or one written by the program.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QTextBrowser;

namespace zarn {

class CHtmlBrowser;
class CHtmlView;

// A page of the view. A written page is the markup written into it; its title, its first
// SCRIPT element's text and its body's inner HTML can then be replaced, each change shown at
// once while the page is the view's. The script text is kept, never run.
class CHtmlDocument {
 public:
  explicit CHtmlDocument(CHtmlView* view) : view_(view) {}

  // Appends markup to the page being written (a loaded page is replaced); Close shows it.
  void Write(const std::string& markup);
  void Close();
  bool IsWritten() const { return written_; }
  // The whole markup of a written page, its slots filled.
  std::string GetMarkup() const;

  // Each false when the written page has no such element (or the page was loaded).
  bool SetTitle(const std::string& text);
  bool SetBodyInnerHtml(const std::string& html);
  bool SetFirstScriptText(const std::string& text);
  std::string GetTitle() const;
  const std::string& GetFirstScriptText() const { return slots_[kScript].text; }
  const std::string& GetBodyInnerHtml() const { return slots_[kBody].text; }
  // "On" or "Off"; the browser never edits, so only the word is kept.
  void SetDesignMode(const std::string& mode) { designMode_ = mode; }
  const std::string& GetDesignMode() const { return designMode_; }

 private:
  enum Slot { kTitle, kScript, kBody, kSlotCount };
  struct Element {
    std::size_t begin = std::string::npos;  // of its contents in markup_
    std::size_t end = std::string::npos;
    std::string text;
  };
  bool SetSlot(Slot slot, const std::string& text);
  void FindSlots();
  void Show();

  QPointer<CHtmlView> view_;
  std::string markup_;
  bool written_ = false;
  bool writing_ = false;
  Element slots_[kSlotCount];
  std::string designMode_ = "Off";
};

class CHtmlView : public QWidget {
  Q_OBJECT

 public:
  // The browser commands of ExecWB.
  enum : int {
    OLECMDID_CUT = 11,
    OLECMDID_COPY = 12,
    OLECMDID_PASTE = 13,
    OLECMDID_SELECTALL = 17,
    OLECMDID_ZOOM = 19,
  };
  static constexpr const char* kBlankPage = "about:blank";

  explicit CHtmlView(QWidget* parent = nullptr);
  ~CHtmlView() override;

  // Asks OnBeforeNavigate2, then shows the page and adds it to the history; the same address
  // again is shown again without a new history entry.
  void Navigate2(const std::string& url);
  void GoBack();
  void GoForward();
  // Pages load at once: nothing is ever under way to stop.
  void Stop() {}
  void Refresh();
  bool CanGoBack() const { return current_ > 0; }
  bool CanGoForward() const { return current_ + 1 < history_.size(); }

  // The page shown; null before the first navigation.
  std::shared_ptr<CHtmlDocument> GetHtmlDocument() const;
  std::string GetLocationUrl() const;
  // The page's selection is text (not empty).
  bool IsSelectionText() const;
  // cut, copy, paste, select all, or zoom to value (0 smallest to 4 largest, 2 the usual).
  void ExecWB(int command, int value = 0);

  QTextBrowser* Browser() const;
  // Activates the link whose href the page wrote as href, as a click on it does.
  void FollowLink(const std::string& href);

 protected:
  // Every navigation comes here first; cancel keeps the page shown.
  virtual void OnBeforeNavigate2(const std::string& /*url*/, bool& /*cancel*/) {}
  virtual void OnDocumentComplete(const std::string& /*url*/) {}
  // The navigation under way is a link the user activated on the page shown.
  bool IsFollowingLink() const { return followingLink_; }

 private:
  friend class CHtmlDocument;
  struct Entry {
    std::string url;
    std::shared_ptr<CHtmlDocument> page;
  };
  // The address of href on the page shown; empty when it has none.
  std::string Resolve(const std::string& href) const;
  void Load(Entry& entry);
  void ShowMarkup(const std::string& markup);
  void ApplyZoom(int level);

  CHtmlBrowser* browser_;
  std::vector<Entry> history_;
  std::size_t current_ = 0;
  bool followingLink_ = false;
  int zoomSteps_ = 0;
};

}  // namespace zarn
