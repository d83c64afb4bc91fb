/*
 * Builds a child frame's tool bars and connects palette buttons to the tool bar definition of the
 * instance shown in the frame. CreateToolbars stores the instance, makes the bars and hands the
 * palette to the definition to be filled. Afterwards the router's command ids come back to the
 * frame, which turns an id into an option index to run the option, set its state or find its tip
 * text. The definition is looked up afresh each time, so an instance that has gone stale gives
 * none.
 */
#include "app/ui/ChildFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

#include "app/DocumentCommandScope.h"
#include "app/ui/FrameBars.h"
#include "app/ui/IconMenuDrawing.h"
#include "app/ui/MainFrame.h"
#include "app/zARNWin32Doc.h"
#include "diagram/ImageList.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "model/files/LinkedDocuments.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

constexpr int kFrameBarId = 59392;
constexpr Qt::ToolBarAreas kEverySide = Qt::AllToolBarAreas;

// The first palette id gives 0, the one after it 1. An id below the range would wrap, so callers
// check HandlesCommand first.
int OptionIndex(unsigned id) { return static_cast<int>(id - kFirstPaletteCommand); }

}  // namespace

// --- The palette

CPaletteBar::CPaletteBar(CzARNWin32ChildFrame& frame, CCommandRouter& router)
    : QToolBar("Palette", frame.ToolHost()), frame_(frame), router_(router) {
  setObjectName("Palette");
  setProperty(kBarIdProperty, kFrameBarId);
  setAllowedAreas(kEverySide);
}

// The empty actions are placeholders that hold each position until Replace puts a real button or
// gap there; a count of 3 allows indexes 0 to 2.
void CPaletteBar::SetButtonCount(int count) {
  for (QAction* button : buttons_) delete button;
  buttons_.clear();
  for (int i = 0; i < count; ++i) buttons_.push_back(addAction(QString()));
}

// Takes over the action: an index out of range deletes it, otherwise the bar keeps it and the
// placeholder is deleted.
void CPaletteBar::Replace(int index, QAction* action) {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) {
    delete action;
    return;
  }
  QAction* old = buttons_[static_cast<std::size_t>(index)];
  // The old action marks the place, so it leaves only after the new one is in; without it the new
  // action would land at the end of the bar.
  insertAction(old, action);
  removeAction(old);
  delete old;
  buttons_[static_cast<std::size_t>(index)] = action;
}

void CPaletteBar::SetSeparator(int index, int width) {
  auto* gap = new QWidget;
  gap->setFixedWidth(width);
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(gap);
  Replace(index, action);
}

void CPaletteBar::SetButton(int index, unsigned commandId, int image) {
  QAction* action = router_.MakeAction(commandId, QString(), this, &frame_);
  if (images_ != nullptr) {
    const QImage picture = ImageListImage(*images_, image);
    if (!picture.isNull()) action->setIcon(QIcon(QPixmap::fromImage(picture)));
  }
  Replace(index, action);
  // The bar makes the button's widget only when the action is added, so the filter can be
  // installed only after Replace.
  if (QWidget* button = widgetForAction(action)) button->installEventFilter(this);
}

bool CPaletteBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QToolBar::eventFilter(watched, event);
  // The tip is asked when it shows: the option's text for the instance shown then.
  auto* button = qobject_cast<QToolButton*>(watched);
  const QAction* action = button ? button->defaultAction() : nullptr;
  std::string text;
  if (action != nullptr && frame_.GetToolTipText(CCommandRouter::CommandOf(*action), text)) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ToQString(text), button);
  } else {
    QToolTip::hideText();
  }
  // Consuming the event keeps the button from showing a tip of its own.
  return true;
}

// --- The frame

CzARNWin32ChildFrame::CzARNWin32ChildFrame(QMdiArea& area) : CMDIChildFrame(area) {
  PreCreateWindow();
}

void CzARNWin32ChildFrame::PreCreateWindow() {
  style_ = kWsChild | kWsSysMenu;
  extendedStyle_ = 0;
  ApplyWindowFlags();
}

void CzARNWin32ChildFrame::ApplyInstanceStyle(std::uint32_t style, std::uint32_t extendedStyle,
                                              const std::string& caption) {
  // Styles are otherwise only added to those already set, so the system menu from PreCreateWindow
  // has to be taken out here when the instance does not ask for it.
  if ((style & kWsSysMenu) == 0) style_ &= ~kWsSysMenu;
  style_ |= style;
  extendedStyle_ |= extendedStyle;
  ApplyWindowFlags();
  SetCaption(caption);
  if (style_ & kWsMaximize) setWindowState(windowState() | Qt::WindowMaximized);
}

void CzARNWin32ChildFrame::ApplyWindowFlags() {
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint;
  // The caption style is made of more than one bit, so all of them must be set; a border alone
  // gives no title.
  if ((style_ & kWsCaption) == kWsCaption) {
    flags |= Qt::WindowTitleHint;
  } else if ((style_ & kWsThickFrame) == 0) {
    flags |= Qt::FramelessWindowHint;
  }
  if (style_ & kWsSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style_ & kWsMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  if (style_ & kWsMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  if (extendedStyle_ & kWsExContextHelp) flags |= Qt::WindowContextHelpButtonHint;
  // Changing window flags can hide a widget in Qt, so visibility is read first and restored after.
  const bool shown = isVisible();
  setWindowFlags(flags);
  if (shown) show();
}

CzARNWin32MainFrame* CzARNWin32ChildFrame::MainFrame() const {
  QMdiArea* area = mdiArea();
  return area ? qobject_cast<CzARNWin32MainFrame*>(area->window()) : nullptr;
}

bool CzARNWin32ChildFrame::CreateToolbars(CInstance* instance, bool standard) {
  // Set before anything else because ToolBarDefinition reads it below.
  shownInstance_ = instance;
  CzARNWin32MainFrame* main = MainFrame();
  if (main == nullptr) return false;
  CCommandRouter& router = main->Commands();
  QMainWindow& host = *ToolHost();
  setWindowIcon(GlyphIcon(standard ? Glyph::kDocument : Glyph::kDiagram));
  if (standard) {
    standard_ = new QToolBar("Standard", &host);
    standard_->setObjectName("Standard");
    standard_->setProperty(kBarIdProperty, kFrameBarId);
    standard_->setAllowedAreas(kEverySide);
    standard_->setIconSize(QSize(kBarImageWidth, kBarImageHeight));
    FillBar(*standard_, BrowserToolBarButtons(), router, this);
    host.addToolBar(Qt::TopToolBarArea, standard_);
    router.WatchBar(*standard_, this);
  }
  palette_ = new CPaletteBar(*this, router);
  if (CMenuDef* definition = ToolBarDefinition()) {
    const CImageList* images = MetaModelImages(*shownInstance_);
    // The images must be in place before FillToolBar, since SetButton takes its icon from them at
    // once.
    palette_->SetImageList(images != nullptr ? images : main->GetMenuIconImages());
    if (const CImageList* shown = palette_->GetImageList())
      palette_->setIconSize(QSize(shown->GetImageWidth(), shown->GetImageHeight()));
    // Numbering starts at the constant that OptionIndex subtracts: id kFirstPaletteCommand + 2
    // leads back to option 2.
    unsigned nextId = kFirstPaletteCommand;
    definition->FillToolBar(*palette_, nextId);
  }
  host.addToolBar(Qt::TopToolBarArea, palette_);
  router.WatchBar(*palette_, this);
  return true;
}

CMenuDef* CzARNWin32ChildFrame::ToolBarDefinition() const {
  if (shownInstance_ == nullptr) return nullptr;
  // The views clear the instance when they lose it; a handle from a script may be stale still.
  if (document_ != nullptr &&
      ValidateInstance(document_->GetStore(), shownInstance_, 255) != ERR_NONE)
    return nullptr;
  // The cast reads the object itself, so it may only follow the validation above.
  const auto* menus = dynamic_cast<const IDocumentMenus*>(shownInstance_);
  return menus ? menus->GetRootToolBar() : nullptr;
}

bool CzARNWin32ChildFrame::HandlesCommand(unsigned id) const {
  return id >= kFirstPaletteCommand && id <= kLastPaletteCommand;
}

void CzARNWin32ChildFrame::OnCommand(unsigned id) {
  if (!HandlesCommand(id)) return;
  CMenuDef* definition = ToolBarDefinition();
  if (definition == nullptr) return;
  // The handler may close this window or the project: the frame goes once it returns.
  RunningCommand running(*this);
  // Declared after the running guard, so it ends first, while the frame is still kept.
  CDocumentCommandScope scope(document_, dynamic_cast<IDocumentView*>(GetView()), shownInstance_);
  int index = OptionIndex(id);
  definition->RunOption(shownInstance_, index);
}

bool CzARNWin32ChildFrame::OnUpdateCommand(CCmdUI& ui) {
  if (!HandlesCommand(ui.GetID())) return false;
  CMenuDef* definition = ToolBarDefinition();
  if (definition == nullptr) {
    // Without a definition the command still counts as handled and stays enabled; OnCommand
    // returns early for it.
    ui.Enable();
    return true;
  }
  // Enabled is the starting value, which holds if GetOptionState leaves the state alone.
  int state = kOptionEnabled;
  {
    // Pre-conditions are scripts too.
    RunningCommand running(*this);
    CDocumentCommandScope scope(document_, dynamic_cast<IDocumentView*>(GetView()),
                                shownInstance_);
    int index = OptionIndex(ui.GetID());
    definition->GetOptionState(shownInstance_, index, state);
  }
  ui.Enable((state & kOptionEnabledBit) != 0);
  ui.SetCheck((state & kOptionCheckedBit) != 0);
  return true;
}

// On false the text is left untouched, and the palette's event filter hides the tip.
bool CzARNWin32ChildFrame::GetToolTipText(unsigned id, std::string& text) const {
  if (id == 0 || !HandlesCommand(id)) return false;
  CMenuDef* definition = ToolBarDefinition();
  const CMenuOption* option = definition ? definition->GetOption(OptionIndex(id)) : nullptr;
  if (option == nullptr) return false;
  text = option->GetText();
  return true;
}

// Ignoring the event stops Qt from closing the window itself, leaving DestroyFrame as the one way
// out.
void CzARNWin32ChildFrame::closeEvent(QCloseEvent* event) {
  // Closing destroys the frame, deferred as every destruction of a frame is.
  event->ignore();
  DestroyFrame();
}

}  // namespace zarn
