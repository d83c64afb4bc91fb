/*
 * Keeps a browser page in step with one document instance and turns internal links followed on
 * that page into program commands. SetObject and the hints in OnUpdate lead to ShowObject, which
 * navigates or fills a written template. A followed link passes from OnBeforeNavigate2 to
 * RunInternalLink together with the origin of the shown page, which decides what it may do. The
 * instance is held as a plain pointer beside its oid: deletion clears the pointer, and a reload
 * finds the instance again by the oid. After a deletion the window closes at the next idle hint.
 */
#include "forms/view/MxHtmlTextView.h"

#include <QMdiArea>
#include <QTimer>

#include "app/DocumentCommandScope.h"
#include "app/HelpPages.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MenuBars.h"
#include "app/zARNWin32Doc.h"
#include "diagram/DiagramDisplay.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaKind.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/MetaType.h"
#include "model/files/LinkedDocuments.h"
#include "platform/Shell.h"
#include "platform/Url.h"
#include "platform/UserInterface.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {

CMxHtmlTextView::CMxHtmlTextView() = default;

// The found view and command view are cleared only where they still name this view, since another
// view may hold those places by now. Leaving the view list ends the hints, which would otherwise
// reach a destroyed view.
CMxHtmlTextView::~CMxHtmlTextView() {
  if (document_) {
    if (document_->GetFoundView() == this) document_->SetFoundView(nullptr);
    if (document_->GetCommandView() == this) document_->SetCommandView(nullptr);
    document_->RemoveView(this);
  }
}

bool CMxHtmlTextView::Create(CzARNWin32ChildFrame& frame, CzARNWin32Doc* document) {
  frame.SetView(this);
  document_ = document;
  if (document_) document_->AddView(this);
  return true;
}

void CMxHtmlTextView::OnInitialUpdate() {
  // The blank page comes first so that there can be a document to set design mode on; if the
  // browser still has none, the mode is left alone.
  Navigate2(kBlankPage);
  if (std::shared_ptr<CHtmlDocument> shown = GetHtmlDocument()) shown->SetDesignMode("Off");
}

CzARNWin32ChildFrame* CMxHtmlTextView::GetParentFrame() const {
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
    if (auto* frame = qobject_cast<CzARNWin32ChildFrame*>(widget)) return frame;
  }
  return nullptr;
}

// Goes through the MDI area to its top-level window. The result is null when the view has no child
// frame, the frame is in no area, or the window is of another class, so callers test it.
CzARNWin32MainFrame* CMxHtmlTextView::MainFrame() const {
  CzARNWin32ChildFrame* frame = GetParentFrame();
  QMdiArea* area = frame ? frame->mdiArea() : nullptr;
  return area ? qobject_cast<CzARNWin32MainFrame*>(area->window()) : nullptr;
}

// --- The object and its page

void CMxHtmlTextView::SetObject(CInstance* object) {
  object_ = object;
  objectOid_ = object ? object->GetOid() : 0;
  ShowObject();
}

// Leaves objectOid_ as it is, because HINT_RELOADED looks the instance up by it right after this
// call.
void CMxHtmlTextView::ForgetObject() {
  object_ = nullptr;
  page_.reset();
}

void CMxHtmlTextView::ShowObject() {
  // Dropped before anything is shown, so that SetTitle, SetBodyHtml and SetScriptText do nothing
  // while a URL or the blank page is up.
  page_.reset();
  // A null object gives a null cast too, so no object and an object without text box fields both
  // end on the blank page.
  const auto* fields = dynamic_cast<const ITextBoxFields*>(object_);
  if (fields == nullptr) {
    Navigate2(kBlankPage);
    return;
  }
  if (!fields->GetUrl().empty()) {
    Navigate2(fields->GetUrl());
    return;
  }
  // The setters below work through page_, so the template has to be written and kept first.
  page_ = WriteTemplate();
  if (page_ == nullptr) return;
  SetTitle(fields->GetTitle());
  SetBodyHtml(fields->GetBody());
  SetScriptText(fields->GetScript());
}

std::shared_ptr<CHtmlDocument> CMxHtmlTextView::WriteTemplate() {
  std::shared_ptr<CHtmlDocument> shown = GetHtmlDocument();
  if (shown == nullptr) return nullptr;
  shown->Write(kPageTemplate);
  shown->Close();
  return shown;
}

void CMxHtmlTextView::SetBodyHtml(const std::string& text) {
  if (page_) page_->SetBodyInnerHtml(text);
}

bool CMxHtmlTextView::SetTitle(const std::string& text) {
  return page_ != nullptr && page_->SetTitle(text);
}

bool CMxHtmlTextView::SetScriptText(const std::string& text) {
  return page_ != nullptr && page_->SetFirstScriptText(text);
}

// --- Links

std::vector<std::string> CMxHtmlTextView::HelpFolders() const {
  std::vector<std::string> folders;
  if (document_ == nullptr) return folders;
  folders.push_back(document_->GetHelpFolder());
  if (const CMetaModelRegistry* registry = document_->GetMetaModelRegistry()) {
    const CObList& models = registry->GetMetaModels();
    // GetNext returns the entry at the position and moves the position on, so the loop needs no
    // step of its own; entries that are not a CMetaModel are skipped.
    for (POSITION at = models.GetHeadPosition(); at != nullptr;) {
      if (const auto* model = dynamic_cast<const CMetaModel*>(models.GetNext(at)))
        folders.push_back(model->GetHelpFolder());
    }
  }
  return folders;
}

PageOrigin CMxHtmlTextView::OriginOfShownPage() const {
  const std::shared_ptr<CHtmlDocument> shown = GetHtmlDocument();
  return OriginOfPage(shown && shown->IsWritten(), GetLocationUrl(), HelpFolders());
}

void CMxHtmlTextView::OnBeforeNavigate2(const std::string& url, bool& cancel) {
  InternalLink link;
  // Ordinary addresses leave cancel untouched and load as usual.
  if (!ParseInternalLink(url, link)) return;
  // Set before the test below, so an internal address is not loaded as a page even when its
  // command is not run.
  cancel = true;
  // Only a link that the user follows on a page of ours is a command; an address that the
  // view is sent to (a TEXTBOX's URL, Home) is none.
  if (!IsFollowingLink()) return;
  CzARNWin32ChildFrame* frame = GetParentFrame();
  if (frame == nullptr) {
    RunInternalLink(link, OriginOfShownPage());
    return;
  }
  // A script or a box's loop may close this window: it goes once the command is done.
  CMDIChildFrame::RunningCommand running(*frame);
  // The origin is worked out before the command starts, while the page that held the link is still
  // the one shown.
  RunInternalLink(link, OriginOfShownPage());
}

// A refused link ends here without a message. Script links carry the origin on, because
// RunScriptLink checks again whether the user must be asked.
void CMxHtmlTextView::RunInternalLink(const InternalLink& link, PageOrigin origin) {
  const LinkPermission permission = PermissionOf(link.command, origin);
  if (permission == LinkPermission::kRefused) return;
  CzARNWin32MainFrame* main = MainFrame();
  switch (link.command) {
    case LinkCommand::kMetaModelPage:
      // ShowMetaModelPage uses object_ without a test of its own, so the test belongs here; the
      // same holds for document_ and ShowProgramPage.
      if (object_) ShowMetaModelPage(link.argument);
      break;
    case LinkCommand::kScript:
      if (object_) RunScriptLink(ScriptOfArgument(link.argument), origin);
      break;
    case LinkCommand::kProgramPage:
      if (document_) ShowProgramPage(link.argument);
      break;
    case LinkCommand::kFinish:
      // A zero timer closes the main window from the event loop, after this navigation handler has
      // returned. With main as its context, the call is dropped if the window goes first.
      if (main) QTimer::singleShot(0, main, [main] { main->close(); });
      break;
    case LinkCommand::kOpenProject:
      if (main) main->Commands().Post(ID_FILE_OPEN);
      break;
    case LinkCommand::kNewProject:
      if (main) main->Commands().Post(ID_FILE_NEW);
      break;
    case LinkCommand::kCloseWindow:
      if (CzARNWin32ChildFrame* frame = GetParentFrame()) frame->DestroyFrame();
      break;
    case LinkCommand::kBack:
      GoBack();
      break;
    case LinkCommand::kWeb:
      if (IsWebAddress(link.argument)) Shell().Open(link.argument);
      break;
    case LinkCommand::kUnknown:
      break;
  }
}

void CMxHtmlTextView::RunScriptLink(const std::string& script, PageOrigin origin) {
  if (PermissionOf(LinkCommand::kScript, origin) == LinkPermission::kAsk) {
    // With no way to ask, the script is not run.
    if (!CanAskUser()) return;
    const std::string question = "The page of \"" + object_->GetName() +
                                 "\" asks to run this script:\n\n" + script + "\n\nRun it?";
    // MB_DEFBUTTON2 makes No the default, so pressing Enter at once does not run the script.
    if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  }
  // The box's loop may have let the object go.
  if (object_ == nullptr || document_ == nullptr ||
      ValidateInstance(document_->GetStore(), object_, TEXTBOX) != ERR_NONE)
    return;
  // The scope lasts until the function returns and so spans the whole of FireEvent.
  CDocumentCommandScope scope(document_, this, object_);
  object_->FireEvent(script);
}

void CMxHtmlTextView::ShowMetaModelPage(const std::string& argument) {
  const auto* model = dynamic_cast<const CMetaModel*>(object_->GetMetaType()->GetMetaModel());
  std::string page;
  // HelpFolderPage fills page from the argument; on failure the shown page stays. GetHelpPath then
  // rewrites page in place into the address to open.
  if (model == nullptr || !HelpFolderPage(model->GetHelpFolder(), argument, page)) return;
  model->GetHelpPath(page, false);
  Navigate2(page);
}

void CMxHtmlTextView::ShowProgramPage(const std::string& argument) {
  const std::string folder = document_->GetHelpFolder();
  std::string page;
  if (!HelpFolderPage(folder, argument, page)) return;
  MakeHelpUrl(folder, page, false);
  Navigate2(page);
}

// Back is disabled until a first page has finished loading and stays enabled from then on.
void CMxHtmlTextView::OnDocumentComplete(const std::string& /*url*/) { backEnabled_ = 1; }

// --- Commands

bool CMxHtmlTextView::HandlesCommand(unsigned id) const {
  switch (id) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_VIEW_ZOOM_IN:
    case ID_VIEW_ZOOM_OUT:
    case ID_BROWSER_BACK:
    case ID_BROWSER_FORWARD:
    case ID_BROWSER_STOP:
    case ID_BROWSER_REFRESH:
    case ID_BROWSER_HOME:
      return true;
    default:
      return false;
  }
}

// Does not check the level: OnCommand keeps it within 0 to kMaxZoom. From the start level 2, two
// steps in reach 4 and a third is ignored.
void CMxHtmlTextView::SetZoom(int level) {
  zoomLevel_ = level;
  ExecWB(OLECMDID_ZOOM, zoomLevel_);
}

void CMxHtmlTextView::OnCommand(unsigned id) {
  switch (id) {
    case ID_EDIT_CUT: ExecWB(OLECMDID_CUT); break;
    case ID_EDIT_COPY: ExecWB(OLECMDID_COPY); break;
    case ID_EDIT_PASTE: ExecWB(OLECMDID_PASTE); break;
    case ID_EDIT_SELECT_ALL: ExecWB(OLECMDID_SELECTALL); break;
    case ID_VIEW_ZOOM_IN:
      if (zoomLevel_ < kMaxZoom) SetZoom(zoomLevel_ + 1);
      break;
    case ID_VIEW_ZOOM_OUT:
      if (zoomLevel_ > 0) SetZoom(zoomLevel_ - 1);
      break;
    case ID_BROWSER_BACK: GoBack(); break;
    case ID_BROWSER_FORWARD: GoForward(); break;
    case ID_BROWSER_STOP: Stop(); break;
    case ID_BROWSER_REFRESH: Refresh(); break;
    // Home is the object's own URL, so on a page built from its fields the command does nothing.
    case ID_BROWSER_HOME:
      if (const auto* fields = dynamic_cast<const ITextBoxFields*>(object_);
          fields && !fields->GetUrl().empty())
        Navigate2(fields->GetUrl());
      break;
    default: break;
  }
}

bool CMxHtmlTextView::OnUpdateCommand(CCmdUI& ui) {
  const bool hasPage = GetHtmlDocument() != nullptr;
  // Paste and Cut need a document that may be changed, while Copy below needs just a page and a
  // selection and so works in a read-only document.
  const bool editable = hasPage && object_ != nullptr && !object_->IsDocumentReadOnly();
  switch (ui.GetID()) {
    case ID_EDIT_PASTE: ui.Enable(editable); return true;
    case ID_EDIT_CUT: ui.Enable(editable && IsSelectionText()); return true;
    case ID_EDIT_COPY: ui.Enable(hasPage && IsSelectionText()); return true;
    case ID_VIEW_ZOOM_IN: ui.Enable(zoomLevel_ < kMaxZoom); return true;
    case ID_VIEW_ZOOM_OUT: ui.Enable(zoomLevel_ > 0); return true;
    case ID_BROWSER_BACK: ui.Enable(backEnabled_ != 0); return true;
    default: return false;
  }
}

// --- Hints

void CMxHtmlTextView::OnUpdate(IDocumentView* /*sender*/, long hint, CObject* object) {
  CzARNWin32ChildFrame* frame = GetParentFrame();
  // The flag bit is masked out, so an idle hint is recognised with or without it. This comes
  // before the object_ test because a deletion has already cleared object_ when the window is due
  // to close.
  if ((hint & ~static_cast<long>(HINT_VIEWS_ONLY)) == HINT_IDLE) {
    if (closed_ && frame) frame->DestroyFrame();
    return;
  }
  if (object_ == nullptr || (hint & HINT_VIEWS_ONLY) != 0) return;
  auto* instance = dynamic_cast<CInstance*>(object);
  switch (hint) {
    case HINT_CHANGED:
      // A hint without an instance counts as a change to everything; otherwise the object itself
      // or something below it must have changed.
      if (instance == nullptr || instance == object_ || instance->IsDescendantOf(object_, true)) {
        ShowObject();
        update();
      }
      break;
    case HINT_DELETED:
      // The opposite direction from HINT_CHANGED: the object goes when it or an instance above it
      // is deleted.
      if (instance && (instance == object_ || object_->IsDescendantOf(instance, false))) {
        ForgetObject();
        if (frame) frame->ClearShownInstance();
        closed_ = 1;
      }
      break;
    case HINT_FIND_VIEW:
      // The first matching view with a frame takes the found place, and later ones see it filled
      // and stay in the background.
      if (instance == object_ && document_ && !document_->GetFoundView() && frame) {
        frame->ActivateFrame();
        document_->SetFoundView(this);
      }
      break;
    case HINT_FIND_ACTIVE_VIEW:
      // Second half of HINT_FIND_VIEW: the view that took the place gives it up and restores its
      // window if minimised.
      if (instance == object_ && document_ && document_->GetFoundView() == this) {
        document_->SetFoundView(nullptr);
        if (frame) frame->RestoreIfIconic();
      }
      break;
    case HINT_RELOADED: {
      // The object held was replaced with everything else: it is found again, never read.
      ForgetObject();
      CInstance* found = document_ ? document_->FindInstanceByOid(objectOid_) : nullptr;
      // The oid may be gone after the reload or belong to an instance of another kind; either way
      // the window has nothing to show.
      if (found == nullptr || found->GetKind() != TEXTBOX) {
        if (frame) {
          frame->ClearShownInstance();
          // The frame owns this view, so nothing of the view is touched after this call.
          frame->DestroyFrame();
        }
        break;
      }
      object_ = found;
      if (frame) frame->SetShownInstance(found);
      ShowObject();
      update();
      break;
    }
    default:
      break;
  }
}

}  // namespace zarn
