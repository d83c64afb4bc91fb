// The diagram view's window, its display (erasing, the full paint, rulers), its commands and
// its reactions to the document's hints.
#include "diagram/view/MxDiagramView.h"

#include <QPalette>

#include "app/ui/ChildFrame.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "model/MetaKind.h"
#include "platform/qt/PrintPreview.h"
#include "platform/qt/QtColour.h"
#include "platform/qt/StatusText.h"

namespace zarn {
// Runs a diagram view's window: it erases the background, converts device points to model
// coordinates, carries out commands and follows the document's hints. The view holds a plain
// pointer to its diagram and also the diagram's oid, with which it finds the diagram again after a
// reload. Zooming and hints mostly end in Invalidate, and the following paint brings the display
// up to date. Drawables with a control in this view register here, so that the destructor can have
// those controls destroyed. When the diagram is deleted, the view lets go of it at once, but its
// frame closes at the next idle hint.
CMxDiagramView::CMxDiagramView() = default;

CMxDiagramView::~CMxDiagramView() {
  // Its pages are painted by this view.
  if (preview_) preview_->EndPreview();
  // Done while document_ is still at hand, because a placement under way is called off through it.
  ResetInteraction();
  // Each drawable leaves the list as its control goes.
  const std::vector<CDrawable*> drawables = windowDrawables_;
  // DestroyControl calls back into RemoveWindowDrawable, so this runs while the view's members
  // still exist.
  for (CDrawable* drawable : drawables) drawable->DestroyControl(this);
  if (document_) {
    // The document must not keep this view as its found or command view once it is gone.
    if (document_->GetFoundView() == this) document_->SetFoundView(nullptr);
    if (document_->GetCommandView() == this) document_->SetCommandView(nullptr);
    document_->RemoveView(this);
  }
}

bool CMxDiagramView::Create(CzARNWin32ChildFrame& frame, CzARNWin32Doc* document) {
  frame.SetView(this);
  document_ = document;
  if (document_) document_->AddView(this);
  return true;
}

void CMxDiagramView::OnInitialUpdate() {
  // With no object the hint counts as a change to the whole diagram, so the view repaints if it
  // has one.
  OnUpdate(nullptr, HINT_CHANGED, nullptr);
  UpdateScrollSizes();
}

CzARNWin32ChildFrame* CMxDiagramView::GetParentFrame() const {
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
    if (auto* frame = qobject_cast<CzARNWin32ChildFrame*>(widget)) return frame;
  }
  return nullptr;
}

// --- What the document and the drawables call

void CMxDiagramView::SetDiagram(CDiagram* diagram) {
  diagram_ = diagram;
  // The oid outlives the pointer: ForgetDiagram leaves it alone, and HINT_RELOADED searches by it.
  diagramOid_ = diagram ? static_cast<std::int32_t>(diagram->GetOid()) : 0;
}

CInstance* CMxDiagramView::GetShownDiagram() const { return diagram_; }

void CMxDiagramView::UpdateScrollSizes() {
  const DiagramScrollSizes sizes = ScrollSizesAt(zoom_);
  SetScrollSizes(MM_LOMETRIC, sizes.total, sizes.page, sizes.line);
}

void CMxDiagramView::AddWindowDrawable(CDrawable* drawable) {
  windowDrawables_.push_back(drawable);
}

void CMxDiagramView::RemoveWindowDrawable(CDrawable* drawable) {
  // Does nothing when the drawable is not in the list.
  std::erase(windowDrawables_, drawable);
}

void CMxDiagramView::SetStatusPrompt(const std::string& text) {
  SetStatusText(*this, text);
  statusPrompt_ = text;
}

void CMxDiagramView::ShowDefaultPrompt() {
  state_ = STATE_IDLE;
  SetStatusPrompt(kDefaultPrompt);
}

void CMxDiagramView::DeviceToModel(CPoint device, std::int32_t& x, std::int32_t& y) {
  CClientDC dc(*this);
  DeviceToModel(dc, device, x, y);
}

void CMxDiagramView::DeviceToModel(const CDC& dc, CPoint device, std::int32_t& x,
                                   std::int32_t& y) const {
  const CPoint logical = dc.DPtoLP(device);
  x = UnzoomUnits(logical.x, zoom_);
  // Logical y grows upward and model y downward, hence the sign: at zoom 1, a logical y of -250 is
  // a model y of 250. The negation is done in 64 bits because the lowest 32-bit value has no
  // positive counterpart.
  y = Saturate(-std::int64_t{UnzoomUnits(logical.y, zoom_)});
}

CSize CMxDiagramView::RulerBandPixels() {
  CClientDC dc(*this);
  return dc.LPtoDP(CSize{kRulerBand, kRulerBand});
}

// --- Display

void CMxDiagramView::OnPrepareDC(CDC& dc) {
  CScrollView::OnPrepareDC(dc);
  // Logical units are tenths of a millimetre with y upward, which the sign change in DeviceToModel
  // relies on.
  dc.SetMapMode(MM_LOMETRIC);
}

bool CMxDiagramView::OnEraseBkgnd(CDC& dc) {
  if (state_ == STATE_PLACING) {
    // Erasing wipes the placement outline off the screen, so it is recorded as not drawn and a
    // full repaint is noted.
    placementOutlineDrawn_ = 0;
    placementFullRepaint_ = 1;
  }
  const CRect box = dc.GetDeviceClipBox();
  if (!box.IsRectEmpty()) {
    const COLORREF colour = diagram_ ? diagram_->GetBackgroundColour()
                                     : ToColourRef(palette().color(QPalette::Button));
    // The clip box is in device pixels, so the mapping is reduced to pixels with zero origins
    // before the fill.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    dc.FillSolidRect(box.left, box.top, box.Width(), box.Height(), colour);
  }
  return true;
}

// --- Commands

bool CMxDiagramView::HandlesCommand(unsigned id) const {
  // Lists the same commands that OnCommand carries out; a new command has to be added in both
  // places.
  return IsZoomCommand(id) || id == ID_GRID_SNAP || id == ID_GRID_POINTS ||
         id == ID_VIEW_RULERS || IsClipboardCommand(id) || IsPrintCommand(id) ||
         id == ID_EDIT_SELECT_ALL || id == ID_RESCALE_SELECTION || id == ID_CONTEXT_HELP ||
         (id >= ID_CONTEXT_FIRST && id <= ID_CONTEXT_LAST);
}

void CMxDiagramView::OnCommand(unsigned id) {
  if (IsZoomCommand(id)) {
    // SetZoom uses the diagram without a check, so the test for it must come first.
    if (diagram_ && ZoomCommandActs(id, zoom_)) SetZoom(ZoomAfterCommand(id, zoom_));
    return;
  }
  if (IsPrintCommand(id)) {
    OnPrintCommand(id);
    return;
  }
  if (IsClipboardCommand(id)) {
    OnClipboardCommand(id);
    return;
  }
  if (id >= ID_CONTEXT_FIRST && id <= ID_CONTEXT_LAST) {
    OnContextMenuCommand(id);
    return;
  }
  switch (id) {
    case ID_CONTEXT_HELP:
      OnContextHelp();
      break;
    case ID_EDIT_SELECT_ALL:
      OnEditSelectAll();
      break;
    case ID_RESCALE_SELECTION:
      RescaleSelection();
      break;
    case ID_GRID_SNAP:
      // A non-null grid_ means snapping is on. Nothing on the screen depends on it here, so there
      // is no repaint, unlike for the points and rulers.
      grid_ = grid_ ? nullptr : &gridSteps_;
      break;
    case ID_GRID_POINTS:
      gridPointsOn_ = !gridPointsOn_;
      Invalidate(true);
      break;
    case ID_VIEW_RULERS:
      rulersOn_ = !rulersOn_;
      Invalidate(true);
      break;
    default:
      break;
  }
}

bool CMxDiagramView::OnUpdateCommand(CCmdUI& ui) {
  const unsigned id = ui.GetID();
  if (UpdateClipboardCommand(ui) || UpdatePrintCommand(ui)) return true;
  if (IsZoomCommand(id)) {
    UpdateZoomCommand(ui, zoom_);
  } else if (id == ID_GRID_SNAP) {
    ui.SetCheck(grid_ != nullptr);
  } else if (id == ID_GRID_POINTS) {
    ui.SetCheck(gridPointsOn_ != 0);
  } else if (id == ID_VIEW_RULERS) {
    ui.SetCheck(rulersOn_ != 0);
  } else {
    // Select all, rescaling and the context commands get no state here unless the clipboard or
    // print helpers claim them.
    return false;
  }
  return true;
}

void CMxDiagramView::SetZoom(float zoom) {
  // Needs a diagram. The controls are hidden at their old size; the repaint then moves them to the
  // new zoom before showing them.
  diagram_->HideControlWindows(this);
  zoom_ = zoom;
  UpdateScrollSizes();
  Invalidate(true);
}

// --- Hints

void CMxDiagramView::OnUpdate(IDocumentView* /*sender*/, long hint, CObject* object) {
  // The flag is taken off so that the comparisons below see the bare hint.
  hint &= ~static_cast<long>(HINT_VIEWS_ONLY);
  CzARNWin32ChildFrame* frame = GetParentFrame();
  // Comes before the check for a diagram, because diagram_ is already null once diagramGone_ is
  // set. Destroying the frame may take this view with it, so nothing follows but the return.
  if (hint == HINT_IDLE) {
    if (diagramGone_ && frame) frame->DestroyFrame();
    return;
  }
  if (!diagram_) return;
  auto* instance = dynamic_cast<CInstance*>(object);
  switch (hint) {
    case HINT_CHANGED:
    case HINT_PAGE_SIZE:
      // Reacts to a hint without an instance, to the diagram itself and to what it encloses;
      // changes in other diagrams cause no repaint.
      if (!instance || instance == diagram_ || CDiagram::Enclosing(instance) == diagram_) {
        PruneSelection();
        Invalidate(true);
        if (instance == diagram_ && frame) frame->SetCaption(diagram_->GetName());
      }
      break;
    case HINT_DELETED:
      // Deleting something above the diagram removes the diagram too, so its ancestors count as
      // well.
      if (instance && (instance == diagram_ || diagram_->IsDescendantOf(instance, false))) {
        ForgetDiagram();
        if (frame) frame->ClearShownInstance();
        diagramGone_ = 1;
      }
      break;
    case HINT_FIND_VIEW:
      // The first view to answer records itself, and the others showing the same diagram then stay
      // as they are.
      if (instance == diagram_ && document_ && !document_->GetFoundView() && frame) {
        frame->ActivateFrame();
        document_->SetFoundView(this);
        frame->RestoreIfIconic();
      }
      break;
    case HINT_FIND_ACTIVE_VIEW:
      // Only the view recorded by HINT_FIND_VIEW answers, and it clears the record so that a later
      // search starts afresh.
      if (instance == diagram_ && document_ && document_->GetFoundView() == this) {
        document_->SetFoundView(nullptr);
        if (frame) frame->RestoreIfIconic();
      }
      break;
    case HINT_CLIPBOARD:
      pasteOffset_ = kPasteOffset;
      break;
    case HINT_RELOADED: {
      // The diagram held was replaced with everything else: nothing it led to may be read.
      diagram_ = nullptr;
      ForgetDiagram();
      CInstance* found =
          document_ ? document_->FindInstanceByOid(static_cast<std::uint32_t>(diagramOid_)) : nullptr;
      // The oid may be absent after the reload or belong to something that is not a diagram;
      // either way the frame is closed.
      if (found && found->GetKind() == DIAGRAM && CDiagram::From(found)) {
        diagram_ = CDiagram::From(found);
        if (frame) frame->SetShownInstance(found);
        Invalidate(true);
      } else if (frame) {
        frame->ClearShownInstance();
        frame->DestroyFrame();
      }
      break;
    }
    default:
      break;
  }
}

void CMxDiagramView::ResetInteraction() {
  // The state must be read before it is set to idle below, or the document would not hear that the
  // placement was given up.
  if ((state_ == STATE_PLACING || state_ == STATE_PLACING_AFTER_SCROLL) && document_) {
    document_->SetPlacementResult(nullptr, nullptr, nullptr, nullptr);
  }
  state_ = STATE_IDLE;
  ReleaseCapture();
  target_ = nullptr;
  draggedLink_ = nullptr;
  placedType_ = nullptr;
  placementSource_ = nullptr;
  placementDestination_ = nullptr;
  placementPoints_.clear();
}

void CMxDiagramView::ForgetDiagram() {
  // Dropping the diagram also drops the selection and the redraw list, which could otherwise point
  // into it.
  ResetInteraction();
  selection_.RemoveAll();
  redrawList_.clear();
  diagram_ = nullptr;
}

}  // namespace zarn
