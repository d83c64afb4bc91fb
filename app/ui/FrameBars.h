// The frames' bar resources: the buttons of the main toolbar (128), the browser toolbar (146)
// and the menu-icon toolbar (147), their images and the Navigator's default bitmap (179), all
// drawn here in code, and the image lists cut from them.
#pragma once

#include <QIcon>
#include <QImage>
#include <memory>
#include <span>

class QAction;
class QToolBar;

namespace zarn {

class CCommandRouter;
class CImageList;
class CMDIChildFrame;

// The pictures of the bar buttons, and of the Navigator's default images.
enum class Glyph {
  kNew, kOpen, kSave, kPrint, kPreview, kUndo, kRedo, kCut, kCopy, kPaste, kHelp, kContextHelp,
  kAbout, kBack, kForward, kRefresh, kStop, kHome, kFolder, kDocument, kDiagram, kNode, kLink,
  kText,
};

// One button of a toolbar resource: id 0 is a separator.
struct BarButton {
  unsigned id;
  Glyph glyph;
  const char* tip;
};

inline constexpr int kBarImageWidth = 16;
inline constexpr int kBarImageHeight = 15;
inline constexpr int kNavigatorImageHeight = 16;
// The property of a bar that holds its window id.
inline constexpr const char* kBarIdProperty = "zarnBarId";
// The colour that toolbar and menu bitmaps mask out and draw as their background.
inline constexpr unsigned kBitmapMaskColour = 0xFFFFFF;

std::span<const BarButton> MainToolBarButtons();      // 128
std::span<const BarButton> BrowserToolBarButtons();   // 146
std::span<const BarButton> MenuIconToolBarButtons();  // 147

// One image of width by height on the mask colour.
QImage DrawGlyph(Glyph glyph, int width = kBarImageWidth, int height = kBarImageHeight);
QIcon GlyphIcon(Glyph glyph);
// The Navigator's default images side by side, 16 by 16 each (bitmap 179).
QImage NavigatorBitmap();
// The images of the buttons that are no separators, side by side.
QImage ButtonStrip(std::span<const BarButton> buttons);
// The strip cut into images width wide, the mask colour transparent; null when it cannot be.
std::unique_ptr<CImageList> ImageListFromStrip(const QImage& strip, int width);
// Fills bar with the buttons, their commands sent through router (as commands of frame, when
// given); each button's tool tip and status bar text is its tip.
void FillBar(QToolBar& bar, std::span<const BarButton> buttons, CCommandRouter& router,
             CMDIChildFrame* frame = nullptr);

}  // namespace zarn
