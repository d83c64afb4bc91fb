// The diagram view's context menu: its items for the diagram, a drawable and a link, their
// commands, the menu definition's options run with the view as the document's command
// context, and the context help.
#include <QPointer>
#include <utility>

#include "app/DocumentCommandScope.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/IconMenu.h"
#include "app/ui/IconMenuDrawing.h"
#include "app/ui/MainFrame.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/ImageList.h"
#include "diagram/Link.h"
#include "diagram/MetaDrawable.h"
#include "diagram/MetaLink.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MenuDef.h"
#include "model/MetaKind.h"

namespace zarn {

namespace {

// The fixed items of each menu, in id order from ID_CONTEXT_FIRST.
enum : unsigned {
  // These numbers must match the order in which BuildContextMenu appends its items. They overlap
  // because the target decides their meaning: 6 is Remove Link Point on a link, but option 1 (6 -
  // 5) on another drawable.
  kDiagramSelectAll = 0,
  kDiagramSaveImage = 1,
  kDiagramOptions = 2,
  kForward = 0,
  kBack = 1,
  kToFront = 2,
  kToBack = 3,
  kDelete = 4,
  kDrawableOptions = 5,
  kAddLinkPoint = 5,
  kRemoveLinkPoint = 6,
  kLinkOptions = 7,
};

constexpr const char* kDefaultHelpPage = "/tool.htm";

CMxDiagramView::ContextMenuTracker& Tracker() {
  // One tracker shared by all views; while it is empty, ShowContextMenu runs the real menu.
  static CMxDiagramView::ContextMenuTracker tracker;
  return tracker;
}

unsigned Grayed(bool grayed) { return grayed ? MF_GRAYED : MF_STRING; }

// The images of the target's meta-model, else the main window's menu icons.
const CImageList* MenuImagesFor(const CInstance& target, const QWidget& view) {
  if (const CImageList* own = MetaModelImages(target)) return own;
  const auto* main = qobject_cast<const CzARNWin32MainFrame*>(view.window());
  return main ? main->GetMenuIconImages() : nullptr;
}

}  // namespace

CMxDiagramView::ContextMenuTracker CMxDiagramView::SetContextMenuTracker(
    ContextMenuTracker tracker) {
  // Hands back the previous tracker, so a caller can put it back later.
  return std::exchange(Tracker(), std::move(tracker));
}

// Both building the menu and running an option fetch the definition here, so an option's index
// refers to the same definition in both. Null means that the target has no options.
CMenuDef* CMxDiagramView::TargetMenu() const {
  if (!target_) return nullptr;
  if (target_ == diagram_) return diagram_->GetRootMenu();
  const CDrawable* drawable = CDrawable::From(target_);
  return drawable ? drawable->GetDiagramMenu() : nullptr;
}

void CMxDiagramView::BuildContextMenu(IPopupMenu& menu) {
  if (!diagram_ || !target_) return;
  // Each item takes the next id and separators take none. Items that do not apply are grayed, not
  // left out, so the ids of those after them do not shift.
  unsigned id = ID_CONTEXT_FIRST;
  if (target_ == diagram_) {
    menu.AppendItem(MF_STRING, id++, "Select All\tCtrl+A", -1);
    menu.AppendItem(MF_STRING, id++, "Save &Image As...", -1);
    menu.AppendSeparator();
  } else if (CDrawable* drawable = CDrawable::From(target_)) {
    const bool readOnly = IsReadOnly();
    for (const char* text : {"Move Forward", "Move Back", "Bring to Front", "Send to Back"})
      menu.AppendItem(Grayed(readOnly), id++, text, -1);
    menu.AppendSeparator();
    menu.AppendItem(Grayed(readOnly || !IsInstanceDeletable(drawable)), id++, "Delete\tDel", -1);
    menu.AppendSeparator();
    if (auto* link = dynamic_cast<CLink*>(drawable)) {
      const auto* type = dynamic_cast<const CMetaLink*>(link->GetMetaType());
      const int points = link->GetPointCount();
      // A link whose type is not a CMetaLink has no known maximum and is not treated as full.
      const bool full = type && points >= type->GetMaxPoints();
      menu.AppendItem(Grayed(readOnly || full), id++, "Add Link Point", -1);
      // A link keeps at least its two end points.
      menu.AppendItem(Grayed(readOnly || points <= 2), id++, "Remove Link Point", -1);
      menu.AppendSeparator();
    }
  } else {
    return;
  }
  if (CMenuDef* options = TargetMenu()) {
    // The options' pre-conditions run as commands of this view and diagram.
    CDocumentCommandScope context(GetDocument(), this, diagram_);
    // The options continue the numbering after the fixed items: from offset 2 for the diagram, 5
    // for a drawable and 7 for a link.
    options->BuildPopup(menu, id, ID_CONTEXT_LAST, target_);
  }
}

void CMxDiagramView::ShowContextMenu(CPoint point) {
  // Needs a target, which is dereferenced at once; OnRButtonDown sets one before it calls this.
  CIconMenu menu(MenuImagesFor(*target_, *this));
  BuildContextMenu(menu);
  // Scripts run by the pre-conditions may have taken the target away or closed the window.
  if (!IsLiveTarget() || IsClosing()) {
    target_ = nullptr;
    return;
  }
  const QPoint at = mapToGlobal(QPoint(0, 0)) + QPoint(point.x + 10, point.y);
  // What runs inside the menu's loop may close this window, which is then freed in there.
  const QPointer<CMxDiagramView> alive(this);
  const unsigned chosen = Tracker() ? Tracker()(menu, at) : menu.Track(at);
  // This test has to come before IsClosing(), which itself reads the view.
  if (!alive) return;
  if (IsClosing()) {
    target_ = nullptr;
    return;
  }
  // A result outside the range, as when no item was chosen, runs no command.
  if (chosen >= ID_CONTEXT_FIRST && chosen <= ID_CONTEXT_LAST) OnContextMenuCommand(chosen);
}

bool CMxDiagramView::IsClosing() const {
  const CzARNWin32ChildFrame* frame = GetParentFrame();
  return frame && frame->IsBeingDestroyed();
}

bool CMxDiagramView::IsLiveTarget() const {
  // The diagram is compared by itself, since IsLiveInDiagram is asked about what the diagram
  // holds.
  return target_ && (target_ == diagram_ || IsLiveInDiagram(target_));
}

void CMxDiagramView::OnContextMenuCommand(unsigned id) {
  ShowDefaultPrompt();
  // Checked again here because the menu's loop has run since the target was set.
  if (!diagram_ || !IsLiveTarget() || id < ID_CONTEXT_FIRST || id > ID_CONTEXT_LAST) {
    target_ = nullptr;
    return;
  }
  const unsigned n = id - ID_CONTEXT_FIRST;
  // A script run by the command may close this window, and a loop it runs free the view.
  CzARNWin32Doc* document = document_;
  const QPointer<CMxDiagramView> alive(this);
  if (target_ == diagram_) {
    if (n == kDiagramSelectAll) {
      OnEditSelectAll();
    } else if (n == kDiagramSaveImage) {
      SaveImageAs();
    } else {
      // For the diagram, offset 2 is option 0.
      RunTargetOption(static_cast<int>(n - kDiagramOptions));
    }
  } else if (auto* drawable = CDrawable::From(target_)) {
    const bool isLink = drawable->GetKind() == LINK;
    if (n <= kToBack) {
      ChangeTargetDepth(n);
    } else if (n == kDelete) {
      // Deletes the whole selection, not just the target; the right click has made sure that the
      // target belongs to it.
      DeleteSelection(true);
    } else if (isLink && (n == kAddLinkPoint || n == kRemoveLinkPoint)) {
      ChangeTargetPoints(n == kAddLinkPoint);
    } else {
      // Takes off the fixed items to get the option's index: offset 9 is option 2 on a link (9 -
      // 7) and option 4 on another drawable (9 - 5).
      RunTargetOption(static_cast<int>(n - (isLink ? kLinkOptions : kDrawableOptions)));
    }
  }
  // Goes through the local copy of the pointer instead of PurgeDeleted(), because the view may be
  // gone by now while the purge is still due.
  if (document) document->PurgeDeletedInstances();
  if (alive) target_ = nullptr;
}

void CMxDiagramView::ChangeTargetDepth(unsigned step) {
  // Keys and accelerators reach here past the menu's graying.
  if (IsReadOnly() || !document_) return;
  // Splits the four steps into a direction and a distance: Bring to Front is forward and absolute,
  // Move Back is backward by a relative step.
  const bool toFront = step == kForward || step == kToFront;
  const bool absolute = step == kToFront || step == kToBack;
  // On an error the order is not reported as changed.
  if (document_->ChangeZOrder(target_, toFront, absolute) != ERR_NONE) return;
  document_->NotifyInstanceChanged(target_, false, nullptr);
}

void CMxDiagramView::ChangeTargetPoints(bool add) {
  if (IsReadOnly()) return;
  auto* link = dynamic_cast<CLink*>(CDrawable::From(target_));
  if (!link) return;
  // Works at the point of the right click, kept in pressX_ and pressY_, not where the menu item
  // was clicked.
  const bool changed = add ? link->InsertPoint(pressX_, pressY_, -1, grid_)
                           : link->DeletePoint(pressX_, pressY_, -1);
  if (!changed) return;
  const QPointer<CMxDiagramView> alive(this);
  // A changed point counts as a move, so the type's OnMove script runs. It may delete the link,
  // which is why the link is looked up again before the change is announced.
  link->FireEvent(link->GetDrawableType().GetOnMove());
  if (alive && document_ && IsLiveInDiagram(link))
    document_->NotifyInstanceChanged(link, false, nullptr);
}

void CMxDiagramView::RunTargetOption(int index) {
  CMenuDef* options = TargetMenu();
  if (!options || index < 0) return;
  const QPointer<CMxDiagramView> alive(this);
  {
    // The inner block ends the command context as soon as the option has run, before the view's
    // own state is tidied.
    CDocumentCommandScope context(GetDocument(), this, diagram_);
    options->RunOption(target_, index);
  }
  if (!alive) return;
  // The option's script may have deleted what the view holds.
  PruneSelection();
  Invalidate(false);
}

void CMxDiagramView::OnContextHelp() {
  if (!diagram_ || !document_) return;
  std::string nodePage, linkPage;
  // Runs from the last selected to the first and overwrites as it goes, so the earliest one with a
  // help page wins. With pages at 2 and 0, the one at 0 remains. Links and other drawables are
  // kept apart.
  for (int i = selection_.GetSize() - 1; i >= 0; --i) {
    const auto* drawable = dynamic_cast<CDrawable*>(selection_.GetAt(i));
    if (!drawable) continue;
    const std::string& url = drawable->GetMetaType()->GetHelpUrl();
    if (url.empty()) continue;
    (drawable->GetKind() == LINK ? linkPage : nodePage) = url;
  }
  // Another drawable's page goes before a link's; failing both, the diagram type's page is used,
  // then the default.
  std::string page = !nodePage.empty() ? nodePage : linkPage;
  if (page.empty()) page = diagram_->GetMetaType()->GetHelpUrl();
  if (page.empty()) page = kDefaultHelpPage;
  document_->ShowMetaModelHelp(diagram_, page.c_str(), false);
}

}  // namespace zarn
