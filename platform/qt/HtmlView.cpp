/*
 * Shows pages in a QTextBrowser and keeps a history of addresses, with current_ as the index of
 * the page on show. Navigate2 and FollowLink ask OnBeforeNavigate2 first; a navigation that goes
 * ahead within the view passes its history entry to Load, which shows written markup, a local file
 * or a short substitute page and then calls OnDocumentComplete. A document written by the program
 * gathers text through Write until Close locates its title, script and body. Later changes replace
 * those slot texts, and GetMarkup splices them into the unchanged markup.
 */
#include "platform/qt/HtmlView.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "platform/Url.h"
#include "platform/qt/QtText.h"

namespace zarn {

// The browser control: links are never followed by Qt itself, and the href of a clicked link
// is taken as the page wrote it (QUrl would re-encode it).
class CHtmlBrowser final : public QTextBrowser {
 public:
  explicit CHtmlBrowser(QWidget* parent) : QTextBrowser(parent) {
    // With this off, Qt still emits anchorClicked but leaves the page alone, so the view decides
    // where a link leads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
  }
  // The href of the link that the click under way activates; empty for a key's.
  const std::string& ClickedHref() const { return clicked_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Set before the base handler because that handler emits anchorClicked synchronously; the slot
    // reads the href during the call, and it is cleared right after so that a later key activation
    // finds it empty.
    clicked_ = FromQString(anchorAt(event->position().toPoint()));
    QTextBrowser::mouseReleaseEvent(event);
    clicked_.clear();
  }

 private:
  std::string clicked_;
};

namespace {

constexpr int kUsualZoom = 2;
constexpr int kPointsPerZoomLevel = 2;

// Works byte by byte and keeps the length, so FindSlots can apply offsets found in the lowered
// copy to the original markup.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // Quotes are escaped too because WebAddressPage puts the same text inside an href attribute.
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Script text stays inside its element whatever it holds.
std::string ProtectScript(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // "</script>" inside the text becomes "<\/script>", which a JavaScript string literal reads as
    // the same characters but which no longer closes the element.
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += '\\';
  }
  return out;
}

std::string WebAddressPage(const std::string& url) {
  const std::string shown = EscapeHtml(url);
  return "<html><head><title>" + shown + "</title></head><body><p>This page is on the web:</p>"
         "<p><a href=\"" + shown + "\">" + shown + "</a></p></body></html>";
}

std::string UnshownPage(const std::string& url) {
  return "<html><body><p>This page cannot be shown:</p><p>" + EscapeHtml(url) +
         "</p></body></html>";
}

// A scheme of two or more characters before the first ":" (one letter is a drive).
bool HasScheme(const std::string& href) {
  const std::size_t colon = href.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  return std::all_of(href.begin(), href.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// The path with its "." and ".." words resolved; one climbing above the root stays there, as
// in a browser.
std::string NormalisedPath(const std::string& path) {
  std::string resolved;
  ResolveDotWords(path, resolved);
  return resolved;
}

std::string LocalPathOf(const std::string& url, std::string& fragment) {
  constexpr std::string_view kFile = "file://";
  if (!url.starts_with(kFile)) return {};
  std::string path = url.substr(kFile.size());
  // The fragment is cut before the query is looked for, so a "?" after the "#" stays part of the
  // fragment.
  const std::size_t hash = path.find('#');
  if (hash != std::string::npos) {
    fragment = path.substr(hash + 1);
    path.erase(hash);
  }
  const std::size_t query = path.find('?');
  if (query != std::string::npos) path.erase(query);
  return path;
}

}  // namespace

// --- CHtmlDocument

void CHtmlDocument::Write(const std::string& markup) {
  // The first Write after a Close starts a new page: old markup and slots are dropped, since the
  // slots' offsets belong to the old text.
  if (!writing_) {
    markup_.clear();
    for (Element& element : slots_) element = Element{};
    writing_ = true;
    written_ = true;
  }
  markup_ += markup;
}

void CHtmlDocument::Close() {
  if (!writing_) return;
  // Cleared before Show, which does nothing while a page is still being written.
  writing_ = false;
  FindSlots();
  Show();
}

void CHtmlDocument::FindSlots() {
  const std::string lower = Lower(markup_);
  const char* names[kSlotCount] = {"title", "script", "body"};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string name = names[slot];
    const std::size_t open = lower.find("<" + name);
    if (open == std::string::npos) continue;
    // Searching for ">" skips the tag's attributes. In "<title>Hi</title>" it is at 6, so the
    // contents begin at 7 and end at 9, where the closing tag starts.
    const std::size_t begin = lower.find('>', open);
    const std::size_t end =
        begin == std::string::npos
            ? std::string::npos
            : (slot == kBody ? lower.rfind("</" + name) : lower.find("</" + name, begin));
    // The body's end is searched from the back of the markup, so it can lie before the opening
    // tag; such an element is left unset, as is one with no closing tag.
    if (end == std::string::npos || end < begin) continue;
    Element& element = slots_[slot];
    element.begin = begin + 1;
    element.end = end;
    element.text = markup_.substr(element.begin, element.end - element.begin);
  }
}

// Walks the found slots in document order, copying the markup between them as written and putting
// each slot's current text in place of its original contents. markup_ itself never changes here,
// so the offsets stay valid however often a slot is replaced.
std::string CHtmlDocument::GetMarkup() const {
  std::vector<int> order;
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (slots_[slot].begin != std::string::npos) order.push_back(slot);
  std::sort(order.begin(), order.end(),
            [this](int a, int b) { return slots_[a].begin < slots_[b].begin; });
  std::string out;
  std::size_t at = 0;
  for (int slot : order) {
    const Element& element = slots_[slot];
    // A script inside the body begins before the body's end, where at already stands; copying it
    // again would step backwards in the markup.
    if (element.begin < at) continue;  // nested in an earlier one: kept as written there
    out += markup_.substr(at, element.begin - at);
    if (slot == kTitle) out += EscapeHtml(element.text);
    if (slot == kScript) out += ProtectScript(element.text);
    if (slot == kBody) out += element.text;
    at = element.end;
  }
  return out + markup_.substr(std::min(at, markup_.size()));
}

bool CHtmlDocument::SetSlot(Slot slot, const std::string& text) {
  // Between the first Write and Close all slots are unset, so a replacement is refused then as
  // well.
  if (!written_ || slots_[slot].begin == std::string::npos) return false;
  slots_[slot].text = text;
  Show();
  return true;
}

bool CHtmlDocument::SetTitle(const std::string& text) { return SetSlot(kTitle, text); }
bool CHtmlDocument::SetBodyInnerHtml(const std::string& html) { return SetSlot(kBody, html); }
bool CHtmlDocument::SetFirstScriptText(const std::string& text) { return SetSlot(kScript, text); }

std::string CHtmlDocument::GetTitle() const {
  if (written_) return slots_[kTitle].text;
  // A loaded page has its title only in the browser, which can answer for it only while this
  // document is the view's current one; otherwise the title is empty.
  if (view_ && view_->GetHtmlDocument().get() == this)
    return FromQString(view_->Browser()->documentTitle());
  return {};
}

void CHtmlDocument::Show() {
  // A document that is not the current page just keeps its change; Load builds the markup afresh
  // when the history returns to it.
  if (!writing_ && view_ && view_->GetHtmlDocument().get() == this) view_->ShowMarkup(GetMarkup());
}

// --- CHtmlView

CHtmlView::CHtmlView(QWidget* parent) : QWidget(parent), browser_(new CHtmlBrowser(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  setFocusProxy(browser_);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // Read here and captured by value, because the browser clears it before the queued call runs.
    // A key activation has no clicked href, so the link under the text cursor is used, then Qt's
    // own URL.
    std::string href = browser_->ClickedHref();
    if (href.empty()) href = FromQString(browser_->textCursor().charFormat().anchorHref());
    if (href.empty()) href = FromQString(url.toString());
    // Followed once the browser's own handler is done: the link may replace the page, or
    // close this window.
    QMetaObject::invokeMethod(this, [this, href] { FollowLink(href); }, Qt::QueuedConnection);
  });
}

CHtmlView::~CHtmlView() = default;

QTextBrowser* CHtmlView::Browser() const { return browser_; }

std::shared_ptr<CHtmlDocument> CHtmlView::GetHtmlDocument() const {
  return history_.empty() ? nullptr : history_[current_].page;
}

std::string CHtmlView::GetLocationUrl() const {
  return history_.empty() ? std::string() : history_[current_].url;
}

bool CHtmlView::IsSelectionText() const { return browser_->textCursor().hasSelection(); }

std::string CHtmlView::Resolve(const std::string& href) const {
  if (href.empty() || HasScheme(href)) return href;
  const std::string base = GetLocationUrl();
  std::string fragment;
  const std::string basePath = LocalPathOf(base, fragment);
  if (basePath.empty()) return {};
  // basePath has already lost its own query and fragment, so the new fragment replaces the old
  // one.
  if (href.front() == '#') return "file://" + basePath + href;
  const std::string decoded = FromQString(QUrl::fromPercentEncoding(QByteArray::fromStdString(href)));
  const std::string joined =
      decoded.front() == '/' ? decoded : basePath.substr(0, basePath.rfind('/') + 1) + decoded;
  // Split off before normalising so that dots in a query or fragment are not taken for path words.
  const std::size_t suffix = joined.find_first_of("#?");
  if (suffix == std::string::npos) return "file://" + NormalisedPath(joined);
  return "file://" + NormalisedPath(joined.substr(0, suffix)) + joined.substr(suffix);
}

void CHtmlView::FollowLink(const std::string& href) {
  const std::string url = Resolve(href);
  if (url.empty()) return;
  // The handler may delete the view, so no member may be touched after it until this pointer has
  // been checked.
  QPointer<CHtmlView> alive(this);
  followingLink_ = true;
  bool cancel = false;
  OnBeforeNavigate2(url, cancel);
  if (!alive) return;
  followingLink_ = false;
  if (cancel) return;
  // The browser shows no web pages: a web link the user clicks goes to the desktop's browser
  // or mail composer; no other address is handed out.
  if (IsWebAddress(url)) {
    Shell().Open(url);
    return;
  }
  if (HasScheme(url) && !url.starts_with("file:") && url != kBlankPage) return;
  // Entries ahead of the current one are dropped: with four entries and current_ at 1, two remain
  // and the new page gets index 2.
  if (!history_.empty()) history_.resize(current_ + 1);
  history_.push_back({url, nullptr});
  current_ = history_.size() - 1;
  Load(history_[current_]);
}

void CHtmlView::Navigate2(const std::string& url) {
  bool cancel = false;
  QPointer<CHtmlView> alive(this);
  OnBeforeNavigate2(url, cancel);
  if (!alive || cancel) return;
  if (!history_.empty() && history_[current_].url == url) {
    // Dropping the document makes Load create a new one, so markup the program wrote into the old
    // one is not shown again.
    history_[current_].page.reset();
  } else {
    if (!history_.empty()) history_.resize(current_ + 1);
    history_.push_back({url, nullptr});
    current_ = history_.size() - 1;
  }
  Load(history_[current_]);
}

void CHtmlView::GoBack() {
  if (!CanGoBack()) return;
  --current_;
  Load(history_[current_]);
}

void CHtmlView::GoForward() {
  if (!CanGoForward()) return;
  ++current_;
  Load(history_[current_]);
}

void CHtmlView::Refresh() {
  if (history_.empty()) return;
  Entry& entry = history_[current_];
  // A written page exists nowhere but in its document, so that is kept and shown again; a loaded
  // one is read anew.
  if (entry.page && !entry.page->IsWritten()) entry.page.reset();
  Load(entry);
}

void CHtmlView::Load(Entry& entry) {
  if (entry.page && entry.page->IsWritten()) {
    ShowMarkup(entry.page->GetMarkup());
  } else {
    // Going back to a loaded page also ends here, so a pointer kept to its earlier document no
    // longer refers to the view's page.
    entry.page = std::make_shared<CHtmlDocument>(this);
    std::string fragment;
    const std::string path = LocalPathOf(entry.url, fragment);
    const QFileInfo file(ToQString(path));
    if (entry.url == kBlankPage) {
      ShowMarkup({});
    } else if (!path.empty() && file.isFile() && file.isReadable()) {
      QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
      if (!fragment.empty()) source.setFragment(ToQString(fragment));
      const QString suffix = file.suffix().toLower();
      const bool html = suffix == "htm" || suffix == "html";
      // The browser keeps the page it last loaded from a file, even under one shown since.
      if (browser_->source().matches(source, QUrl::RemoveFragment)) {
        // setSource does not read a document again when the address differs at most in its
        // fragment, so the file is reloaded explicitly and the wanted fragment scrolled to
        // afterwards.
        browser_->reload();
        if (!fragment.empty()) browser_->scrollToAnchor(ToQString(fragment));
      } else {
        browser_->setSource(source,
                            html ? QTextDocument::HtmlResource : QTextDocument::UnknownResource);
      }
    } else if (IsWebAddress(entry.url)) {
      ShowMarkup(WebAddressPage(entry.url));
    } else {
      ShowMarkup(UnshownPage(entry.url));
    }
  }
  OnDocumentComplete(entry.url);
}

void CHtmlView::ShowMarkup(const std::string& markup) { browser_->setHtml(ToQString(markup)); }

void CHtmlView::ExecWB(int command, int value) {
  switch (command) {
    case OLECMDID_CUT: browser_->cut(); break;
    case OLECMDID_COPY: browser_->copy(); break;
    case OLECMDID_PASTE: browser_->paste(); break;
    case OLECMDID_SELECTALL: browser_->selectAll(); break;
    case OLECMDID_ZOOM: ApplyZoom(value); break;
    default: break;
  }
}

// zoomIn is relative, so the steps already applied are subtracted. From the usual level, 4 gives 4
// steps and zoomIn(4); level 1 after that gives -2 steps and zoomIn(-6).
void CHtmlView::ApplyZoom(int level) {
  const int steps = (level - kUsualZoom) * kPointsPerZoomLevel;
  browser_->zoomIn(steps - zoomSteps_);
  zoomSteps_ = steps;
}

}  // namespace zarn
