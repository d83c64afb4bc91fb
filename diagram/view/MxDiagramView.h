// CMxDiagramView: the window in which one diagram is shown and edited: its coordinate mapping
// (0.1 mm, y up, times the zoom), scrolling and zoom, grid, rulers, page breaks, tooltips, the
// status prompt and its reactions to the document's hints.
// Files: MxDiagramView.cpp (window, erasing, commands, hints), MxDiagramViewDrawing.cpp (the
// paint pass by state, drag outlines, auto-scroll, applying moves and resizes),
// MxDiagramViewScroll.cpp (scrolling, wheel, tooltips), MxDiagramViewSelection.cpp,
// MxDiagramViewClipboard.cpp (copy, cut, paste, image export), MxDiagramViewPrinting.cpp,
// MxDiagramViewInput.cpp (mouse and keys), MxDiagramViewPlacement.cpp (placing new objects
// and links), MxDiagramViewMenu.cpp (the context menu, its commands and the context help),
// DiagramControls.cpp (the controls of window drawables).
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/DocumentSeams.h"
#include "base/zARNPLError.h"
#include "base/SortedPtrSet.h"
#include "diagram/DrawableControls.h"
#include "diagram/Geometry.h"
#include "platform/qt/PrintPreview.h"
#include "platform/qt/ScrollView.h"

class QPrinter;

namespace zarn {

class CClipboardSource;
class CDiagram;
class CDrawable;
class CIconMenu;
class CInstance;
class CLink;
class CMetaLink;
class CMetaType;
class CMenuDef;
class IPopupMenu;
class CPaintContext;
class CWindowDrawable;
struct CPrintInfo;
class CzARNWin32ChildFrame;
class CzARNWin32Doc;

// The interaction states; their painting and transitions belong to the drawing pass and the
// input handlers.
enum diagram_view_state_t : std::int32_t {
  STATE_IDLE = 0,
  STATE_PRESSED = 1,
  STATE_MOVING = 2,
  STATE_MOVE_RELEASED = 3,
  STATE_RESIZE_PRESSED = 4,
  STATE_RESIZING = 5,
  STATE_RESIZE_RELEASED = 6,
  STATE_MOVING_AUTOSCROLL = 7,
  STATE_MOVING_AFTER_SCROLL = 8,
  STATE_RESIZING_AUTOSCROLL = 9,
  STATE_RESIZING_AFTER_SCROLL = 10,
  STATE_PLACING = 11,
  STATE_PLACING_AFTER_SCROLL = 12,
  STATE_REPAINT_AFTER_SCROLL = 13,
  STATE_BAND_PRESSED = 14,
  STATE_BAND_DRAGGING = 15,
  STATE_BAND_RELEASED = 16,
  STATE_BAND_AFTER_SCROLL = 17,
  STATE_BAND_AUTOSCROLL = 18,
  STATE_LIST_CLICK_REPEAT = 19,
};

// Direction bits of ScrollBy.
enum : unsigned {
  SCROLL_RIGHT = 1,  // contents right, position down by dx
  SCROLL_LEFT = 2,
  SCROLL_DOWN = 4,  // contents down, position down by dy
  SCROLL_UP = 8,
};

class CMxDiagramView : public CScrollView, public IDiagramWindow, public IDrawableControlHost {
  Q_OBJECT

 public:
  static constexpr const char* kDefaultPrompt = "Right click for options";
  static constexpr std::int32_t kPasteOffset = 100;

  CMxDiagramView();
  // Destroys the controls that window drawables show here; a placement still running is
  // cancelled first.
  ~CMxDiagramView() override;

  // Puts the view into frame (which owns it from then on) for document (may be null), which
  // tells it of changes until it goes.
  bool Create(CzARNWin32ChildFrame& frame, CzARNWin32Doc* document);
  // The first update: the hints' reaction to "changed", the scroll sizes.
  void OnInitialUpdate();
  CzARNWin32Doc* GetDocument() const { return document_; }
  CzARNWin32ChildFrame* GetParentFrame() const;

  // --- What the document and the drawables call

  void SetDiagram(CDiagram* diagram);
  CDiagram* GetDiagram() const { return diagram_; }
  // Scrolls a drawable of the shown diagram to the middle, selects it when Selectable, and
  // repaints everything.
  void ShowInstance(CInstance* instance) override;
  void UpdateScrollSizes();
  // Adds every link among the diagram's children whose source or destination, or an ancestor
  // of it, is selected.
  void SelectLinksOfSelection();
  // Drops from the selection and the redraw list what is no longer inside the shown diagram;
  // nothing while a move or resize is applied.
  void PruneSelection();
  // Scales the selection to the size the Rescale dialog is given, about its top-left corner.
  void RescaleSelection();
  // The selected drawable of type or a type derived from it (any with null), from the end of
  // the selection; with unique, null when more than one matches.
  CInstance* GetSelectedOfType(CMetaType* type, bool unique) override;
  // Starts placing a new object of type; with a link type and source its first end.
  bool StartPlacement(CMetaType& type, CInstance* source, int usePressPoint) override;
  // IDrawableControlHost (DiagramControls.cpp): the controls are children of the viewport.
  void AddWindowDrawable(CDrawable* drawable) override;
  void RemoveWindowDrawable(CDrawable* drawable) override;
  IDrawableControl* CreateButton(int id, const std::string& caption, const CRect& rect) override;
  IAnimationControl* CreateAnimation(int id, const CRect& rect) override;
  IEmbeddedFormControl* CreateEmbeddedForm(CObject& form, CWindowDrawable& drawable,
                                           const CRect& rect) override;
  const std::vector<CDrawable*>& GetWindowDrawables() const { return windowDrawables_; }
  void SetStatusPrompt(const std::string& text);
  // State 0 and the default prompt.
  void ShowDefaultPrompt() override;
  // IDiagramWindow
  CInstance* GetShownDiagram() const override;
  void Repaint() override { Invalidate(true); }
  // Moves the contents by dx, dy pixels by the direction bits (no range check); false for none.
  bool ScrollBy(unsigned direction, int dx, int dy);
  // While placing: arms the auto-scroll once the cursor is inside, and once armed lets the
  // next pass scroll when it is outside. The document calls it while it waits for a placement.
  void CheckAutoScroll() override;
  // Apply a drag of the selection (or of the dragged link's point) by (dx, dy) model units to
  // the model, with the grid, running the OnMove or OnResize scripts; the document is marked
  // modified and told that the diagram changed. False when a script's loop freed the view on
  // the way: the caller then touches nothing of it.
  bool ApplyMove(std::int32_t dx, std::int32_t dy);
  bool ApplyResize(std::int32_t dx, std::int32_t dy);

  // --- Selection

  // Takes the selection off from its end, each drawable repainted without marks next pass.
  void ClearSelection();
  // Deletes the deletable members of the selection through the document (with ask, after the
  // question); nothing without a diagram, in a read-only document or with none deletable.
  void DeleteSelection(bool ask);
  void OnEditSelectAll();
  // Not a property instance, and its type lets it be deleted.
  static bool IsInstanceDeletable(const CInstance* instance);

  // --- Clipboard and image export

  // The selected drawables (those not inside another selected one) as an enhanced metafile,
  // written to file when one is given, else offered to source; 38 when it cannot be written.
  error_t CopySelectionAsMetafile(CClipboardSource* source, const std::string* file);
  // Offers the selection's record to source, which resets the paste offsets of every view;
  // false, after the script error box, when the record could not be written.
  bool CopySelectionToClipboard(CClipboardSource& source);
  // Pastes a record: the copies selected, moved by the paste offset, their OnPaste scripts run.
  void PasteFromClipboard(const std::vector<unsigned char>& record);
  // Asks for a path and saves the whole diagram there: an EMF for ".emf", else a BMP.
  void SaveImageAs();

  // --- Printing (MxDiagramViewPrinting.cpp)

  // Prints with the fit byte (one page, or page by page at true size), after the print dialog
  // with showDialog; false when cancelled or the printer cannot be opened.
  bool PrintDiagram(QPrinter& printer, bool showDialog);
  // Paints the pages of a preview with the fit byte: one page when fitting, else every page
  // with something on it (one for an empty diagram).
  void PaintPreview(QPrinter& printer);
  // The preview this view shows in the main window; null when none.
  CPrintPreview* GetPreview() const { return IsPreviewing() ? preview_.data() : nullptr; }
  bool IsPreviewing() const;
  void SetFitToPage(bool fit) { fitToPage_ = fit ? 1 : 0; }
  bool OnPreparePrinting(CPrintInfo& info, QPrinter& printer, bool showDialog);
  // The printing part on top of the window's preparation when info is given.
  void OnPrepareDC(CDC& dc, CPrintInfo* info);
  void OnPrint(CDC& dc, CPrintInfo& info);
  // The canvas point at the top-left of page (from 1) for a printable rectangle in 0.1 mm.
  static CPoint GetPageOrigin(std::int32_t page, const CRect& printable);
  // The first page from first on that something of printSet lies on; 0 when none is left.
  std::int32_t FindNextNonEmptyPage(std::int32_t first, const CRect& printable,
                                    const CSortedPtrSet* printSet);

  // --- Context menu and help (MxDiagramViewMenu.cpp)

  // Shows a built context menu at a screen point and answers the chosen command id, 0 for none.
  using ContextMenuTracker = std::function<unsigned(CIconMenu& menu, const QPoint& at)>;
  // Replaces how context menus are tracked (empty: the menu's own modal loop); the previous.
  static ContextMenuTracker SetContextMenuTracker(ContextMenuTracker tracker);
  // The items of the target's context menu with ids from ID_CONTEXT_FIRST, then the options of
  // its menu definition; nothing without a target.
  void BuildContextMenu(IPopupMenu& menu);
  // A command of the context menu on the target; the target is cleared afterwards.
  void OnContextMenuCommand(unsigned id);
  // The help page of the selection's types, else the diagram's, else the tool's own.
  void OnContextHelp();
  CInstance* GetMenuTarget() const { return target_; }

  // --- State, for the drawing pass, the input handlers and their tests

  std::int32_t GetState() const { return state_; }
  float GetZoom() const { return zoom_; }
  bool RulersOn() const { return rulersOn_ != 0; }
  bool GridPointsOn() const { return gridPointsOn_ != 0; }
  const CGridSteps* GetGrid() const { return grid_; }
  const std::string& GetStatusPrompt() const { return statusPrompt_; }
  std::int32_t GetPasteOffset() const { return pasteOffset_; }
  CSortedPtrSet& GetSelection() { return selection_; }
  bool IsDiagramGone() const { return diagramGone_ != 0; }

  // A client point in model units, through the prepared context and the zoom.
  void DeviceToModel(CPoint device, std::int32_t& x, std::int32_t& y);
  // The ruler bands' width in pixels.
  CSize RulerBandPixels();

  // IDocumentView
  void OnUpdate(IDocumentView* sender, long hint, CObject* object) override;

  // ICommandTarget: the zoom, grid and ruler commands with their updates.
  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;
  bool OnUpdateCommand(CCmdUI& ui) override;

 protected:
  void OnPrepareDC(CDC& dc) override;
  void OnDraw(CDC& dc) override;
  bool OnEraseBkgnd(CDC& dc) override;
  void OnHScroll(int code, int position) override;
  void OnVScroll(int code, int position) override;
  bool OnMouseWheel(unsigned flags, int delta, CPoint at) override;
  bool OnToolHitTest(CPoint point, CRect& rect) override;
  std::string GetToolTipText() override { return toolTipText_; }
  void OnLButtonDown(unsigned flags, CPoint point) override;
  void OnLButtonUp(unsigned flags, CPoint point) override;
  void OnLButtonDblClk(unsigned flags, CPoint point) override;
  void OnMouseMove(unsigned flags, CPoint point) override;
  void OnRButtonDown(unsigned flags, CPoint point) override;
  bool OnKeyDown(unsigned key) override;

 private:
  // Tests drive the states directly, as the input handlers do.
  friend class MxDiagramViewProbe;

  // --- Clipboard commands (MxDiagramViewClipboard.cpp)

  static bool IsClipboardCommand(unsigned id);
  void OnClipboardCommand(unsigned id);
  // The states of Copy, Cut, Paste and Rescale Selection; false for other commands.
  bool UpdateClipboardCommand(CCmdUI& ui);
  // Copy: the picture, then the record, on the clipboard; whether the record was offered.
  bool CopyToClipboard();
  bool HasWritableDiagram() const;

  // --- Print commands (MxDiagramViewPrinting.cpp)

  static bool IsPrintCommand(unsigned id);
  void OnPrintCommand(unsigned id);
  // The print preview over the main window's document area.
  void StartPreview();
  // The job's pages on printer, from the first to the last the job has.
  bool PrintPages(QPrinter& printer, CPrintInfo& info);
  // The states of the print and preview commands; false for other commands.
  bool UpdatePrintCommand(CCmdUI& ui) const;

  // --- The paint pass (MxDiagramViewDrawing.cpp)

  // Grid points and page breaks over the clip box with its margin.
  void PaintGridAndPages(CDC& dc);
  // Grid points, page breaks, then the drawables with their selection marks.
  void FullPaint(CPaintContext& context);
  void DrawRulers(CDC& dc);
  // States 1 and 4: the selection (or the dragged link) taken out of the picture, and the
  // first outline at (0, 0).
  void BeginDragFeedback(CPaintContext& context);
  // States 2 and 5: the outline follows the delta, or the view starts to scroll.
  void TrackDrag(CPaintContext& context);
  // States 7 and 9: the scrolled-in part painted without what is dragged.
  void RedrawDuringAutoScroll(CPaintContext& context);
  // States 8 and 10: the outline at the cursor's new place.
  void ResumeAfterAutoScroll(CPaintContext& context);
  // Inverted outlines of what a move or a resize by (dx, dy) would change.
  void DrawMoveOutlines(CPaintContext& context, std::int32_t dx, std::int32_t dy);
  void DrawResizeOutlines(CPaintContext& context, std::int32_t dx, std::int32_t dy);
  // The drag's outline at (dx, dy): resize outlines in the resize states, else move outlines.
  void DrawDragOutlines(CPaintContext& context, std::int32_t dx, std::int32_t dy);
  // The link whose point is dragged, when the dragged link is one.
  CLink* DraggedLinkPoint() const;
  // Inverted: the placed object's outline erased as it was drawn when one is shown, and with
  // draw drawn at the delta.
  void DrawPlacementFeedback(CDC& dc, bool draw);
  // The outline of the placed type at the model position (x, y), in logical units.
  std::vector<CPoint> PlacementOutlineAt(std::int32_t x, std::int32_t y) const;
  // The inverted rubber band from the press point to the press point plus (dx, dy).
  void DrawBand(CDC& dc, std::int32_t dx, std::int32_t dy);
  // The directions in which the view may scroll toward the cursor outside the client area;
  // sets the auto-scroll steps.
  unsigned GetAutoScrollDirection();
  // Delta and last delta from the cursor's model point.
  void UpdateDragPoint(CDC& dc);
  // DeviceToModel through dc, which the caller has prepared.
  void DeviceToModel(const CDC& dc, CPoint device, std::int32_t& x, std::int32_t& y) const;
  // State 19: the held click on a list shape, repeated every 50 passes.
  void RepeatListClick(CDC& dc);
  void EndApply();

  void SetZoom(float zoom);
  // Moves the controls shown here by (dx, dy) pixels, as the contents scrolled.
  void MoveControlsBy(int dx, int dy);
  // Scroll handlers: moves by amount along one bar, clamped to the range; state 13 and an
  // update at once when anything moved.
  void ScrollAlong(int bar, int amount);
  // Forgets everything the interaction holds; a placement is reported as cancelled first.
  void ResetInteraction();
  void ForgetDiagram();

  // --- Input (MxDiagramViewInput.cpp, MxDiagramViewPlacement.cpp)

  // The drawables hit at a model point, topmost first.
  std::vector<CDrawable*> HitsAt(std::int32_t x, std::int32_t y);
  // The drawable a press on drawable acts on: its drawable parent when its type is
  // ControlParent.
  static CDrawable* ActingDrawable(CDrawable* drawable);
  // Still a drawable of the shown diagram (scripts run by the handlers may delete anything,
  // and the purge frees it, so the pointer is looked up before it is read).
  bool IsLiveInDiagram(const CInstance* instance) const;
  bool IsReadOnly() const;
  void LeftPressIdle(unsigned flags, std::int32_t x, std::int32_t y);
  void LeftPressPlacing(unsigned flags);
  void MouseMoveIdle(std::int32_t x, std::int32_t y);
  void MovePlacement(unsigned flags, std::int32_t x, std::int32_t y);
  void SelectBand();
  void PurgeDeleted();
  // The type placed when it is a link type; null otherwise.
  CMetaLink* PlacedLinkType() const;
  bool PickLinkSource(std::int32_t x, std::int32_t y);
  bool PickLinkDestination(std::int32_t x, std::int32_t y);
  void FinishLink();
  // Appends the current position as a bend point when the link type allows one more.
  void AddPlacementBendPoint();
  void CancelPlacement();

  // --- Context menu (MxDiagramViewMenu.cpp)

  // The diagram's RootMenu or the drawable's DiagramMenu; null for none.
  CMenuDef* TargetMenu() const;
  bool IsLiveTarget() const;
  // The frame is on its way out: no menu is shown and no command runs for it.
  bool IsClosing() const;
  // Builds the target's menu and tracks it at the client point.
  void ShowContextMenu(CPoint point);
  // 0 forward, 1 back, 2 to the front, 3 to the back.
  void ChangeTargetDepth(unsigned step);
  // A bend point inserted in the segment hit at the press point, or the nearest one removed.
  void ChangeTargetPoints(bool add);
  void RunTargetOption(int index);
  // Takes the placement outline off the screen when one is drawn.
  void EndPlacementFeedback();

  // The fields, in their order.
  std::uint8_t diagramGone_ = 0;
  std::uint8_t applying_ = 0;
  std::int32_t state_ = STATE_IDLE;
  CSortedPtrSet selection_{10};
  std::vector<CDrawable*> redrawList_;
  std::vector<CDrawable*> windowDrawables_;
  float zoom_ = 1.0f;
  std::uint8_t rulersOn_ = 0;
  std::string statusPrompt_ = kDefaultPrompt;
  std::string toolTipText_;
  std::int32_t autoScrollStepX_ = 0;
  std::int32_t autoScrollStepY_ = 0;
  std::int32_t pasteOffset_ = kPasteOffset;
  std::uint8_t gridPointsOn_ = 0;
  CGridSteps gridSteps_;
  const CGridSteps* grid_ = &gridSteps_;
  // First outline drawn; nothing moved; placement outline drawn; placement auto-scroll armed;
  // placement needs a full repaint.
  std::uint8_t firstOutlineDrawn_ = 0;
  std::uint8_t nothingMoved_ = 1;
  std::uint8_t placementOutlineDrawn_ = 0;
  std::uint8_t placementScrollArmed_ = 0;
  std::uint8_t placementFullRepaint_ = 0;
  std::uint8_t morePages_ = 0;
  std::uint8_t fitToPage_ = 0;
  CDiagram* diagram_ = nullptr;
  std::int32_t diagramOid_ = 0;
  CMetaType* placedType_ = nullptr;
  std::vector<std::int32_t> placementPoints_;
  // The placement outline last drawn, which the next erase inverts.
  std::vector<CPoint> placementOutline_;
  CInstance* placementSource_ = nullptr;
  CInstance* placementDestination_ = nullptr;
  CInstance* target_ = nullptr;
  CDrawable* draggedLink_ = nullptr;
  // Passes between two repeats of a held click on a list shape.
  static constexpr std::int32_t kClickRepeatPasses = 50;
  std::int32_t clickCountdown_ = 0;
  std::int32_t pressX_ = -1;
  std::int32_t pressY_ = -1;
  std::int32_t deltaX_ = 0;
  std::int32_t deltaY_ = 0;
  std::int32_t lastDeltaX_ = 0;
  std::int32_t lastDeltaY_ = 0;
  std::int32_t handle_ = 0;

  CzARNWin32Doc* document_ = nullptr;
  QPointer<CPrintPreview> preview_;
};

}  // namespace zarn
