// CMxHtmlTextView: the view of a window on a TEXTBOX document instance. It shows the page at
// the instance's URL, or a page built from its title, body and script; catches the internal
// command links ("http://zarn_...") on pages of ours; and carries the edit, zoom and browser
// commands and the reactions to the document's hints.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/HtmlLinks.h"
#include "platform/Command.h"
#include "platform/Document.h"
#include "platform/qt/HtmlView.h"

namespace zarn {

class CInstance;
class CzARNWin32ChildFrame;
class CzARNWin32Doc;
class CzARNWin32MainFrame;

class CMxHtmlTextView final : public CHtmlView, public IDocumentView, public ICommandTarget {
  Q_OBJECT

 public:
  static constexpr const char* kPageTemplate =
      "<HTML><HEAD><TITLE></TITLE><SCRIPT></SCRIPT></HEAD><BODY></BODY></HTML>";
  static constexpr int kMaxZoom = 4;
  static constexpr int kStartZoom = 2;

  CMxHtmlTextView();
  ~CMxHtmlTextView() override;

  // Puts the view into frame (which owns it from then on) for document, which tells it of
  // changes until it goes.
  bool Create(CzARNWin32ChildFrame& frame, CzARNWin32Doc* document);
  // A blank page, design mode off.
  void OnInitialUpdate();
  CzARNWin32ChildFrame* GetParentFrame() const;

  void SetObject(CInstance* object);
  CInstance* GetObject() const { return object_; }
  // The object's URL, or else the page built from its title, body and script.
  void ShowObject();
  // The template written into the browser's page; null when it has none.
  std::shared_ptr<CHtmlDocument> WriteTemplate();
  // Each on a built page only.
  void SetBodyHtml(const std::string& text);
  bool SetTitle(const std::string& text);
  bool SetScriptText(const std::string& text);
  std::shared_ptr<CHtmlDocument> GetPage() const { return page_; }

  int GetZoomLevel() const { return zoomLevel_; }
  bool IsClosed() const { return closed_ != 0; }
  bool IsBackEnabled() const { return backEnabled_ != 0; }

  // IDocumentView
  void OnUpdate(IDocumentView* sender, long hint, CObject* object) override;
  // ICommandTarget
  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

 protected:
  void OnBeforeNavigate2(const std::string& url, bool& cancel) override;
  void OnDocumentComplete(const std::string& url) override;

 private:
  void RunInternalLink(const InternalLink& link, PageOrigin origin);
  void RunScriptLink(const std::string& script, PageOrigin origin);
  // The page that argument names in the help folder of the object's meta-model, or of the
  // program, when it lies there.
  void ShowMetaModelPage(const std::string& argument);
  void ShowProgramPage(const std::string& argument);
  // The program's and every loaded meta-model's help folders.
  std::vector<std::string> HelpFolders() const;
  PageOrigin OriginOfShownPage() const;
  CzARNWin32MainFrame* MainFrame() const;
  void ForgetObject();
  void SetZoom(int level);

  std::uint8_t closed_ = 0;
  std::uint8_t backEnabled_ = 0;
  int zoomLevel_ = kStartZoom;
  CInstance* object_ = nullptr;
  std::uint32_t objectOid_ = 0;
  std::shared_ptr<CHtmlDocument> page_;
  CzARNWin32Doc* document_ = nullptr;
};

}  // namespace zarn
