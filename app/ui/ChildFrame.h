// CzARNWin32ChildFrame: the frame around one window on a DIAGRAM or TEXTBOX document instance:
// its window style from the instance's type, the browser toolbar of text windows, and the
// palette filled from the instance's toolbar definition, whose commands run the definition's
// options on the instance the frame shows.
#pragma once

#include <QToolBar>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ToolBar.h"
#include "platform/qt/MdiChildFrame.h"

namespace zarn {

class CCommandRouter;
class CImageList;
class CInstance;
class CMenuDef;
class CzARNWin32ChildFrame;
class CzARNWin32Doc;
class CzARNWin32MainFrame;

// The raw style bits that a frame takes besides those of its type.
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsMaximize = 0x01000000;

// The palette of a child frame: a tool bar whose buttons send the palette commands, with the
// images of a replaceable list; its tool tips are asked from the frame when they show.
class CPaletteBar final : public QToolBar, public IToolBar {
  Q_OBJECT

 public:
  // A bar of frame's tool host.
  CPaletteBar(CzARNWin32ChildFrame& frame, CCommandRouter& router);

  // The images of the buttons set from now on (not owned; null for none).
  void SetImageList(const CImageList* images) { images_ = images; }
  const CImageList* GetImageList() const { return images_; }

  void SetButtonCount(int count) override;
  void SetSeparator(int index, int width) override;
  void SetButton(int index, unsigned commandId, int image) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Replace(int index, QAction* action);

  CzARNWin32ChildFrame& frame_;
  CCommandRouter& router_;
  const CImageList* images_ = nullptr;
  std::vector<QAction*> buttons_;
};

class CzARNWin32ChildFrame : public CMDIChildFrame {
  Q_OBJECT

 public:
  // Made with the style of PreCreateWindow.
  explicit CzARNWin32ChildFrame(QMdiArea& area);

  // The style before the type's is added: a child with a system menu.
  void PreCreateWindow();
  // Adds style and extendedStyle to the frame's (the system menu stays only when style has it)
  // and shows caption; the flags of the sub-window follow the raw words, which are kept.
  void ApplyInstanceStyle(std::uint32_t style, std::uint32_t extendedStyle,
                          const std::string& caption);
  std::uint32_t GetStyle() const { return style_; }
  std::uint32_t GetExtendedStyle() const { return extendedStyle_; }

  // Shows instance and builds the bars: with standard the browser toolbar, then the palette,
  // filled from the instance's toolbar definition. False when the frame lies in no main window.
  bool CreateToolbars(CInstance* instance, bool standard);
  QToolBar* GetStandardToolBar() const { return standard_; }
  CPaletteBar* GetPalette() const { return palette_; }

  // The document whose command view and instance the palette's commands set (not owned).
  void SetDocument(CzARNWin32Doc* document) { document_ = document; }
  // Set when a view loads or reloads its instance, cleared when it loses it.
  void SetShownInstance(CInstance* instance) { shownInstance_ = instance; }
  void ClearShownInstance() { shownInstance_ = nullptr; }
  CInstance* GetShownInstance() const { return shownInstance_; }

  // The palette commands: with a toolbar definition they run and update its options; without
  // one they are enabled and do nothing.
  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;
  bool OnUpdateCommand(CCmdUI& ui) override;
  // The tip of a palette command's option; false when there is none to show.
  bool GetToolTipText(unsigned id, std::string& text) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CzARNWin32MainFrame* MainFrame() const;
  // The shown instance's toolbar definition; null without one or when the instance is gone.
  CMenuDef* ToolBarDefinition() const;
  void ApplyWindowFlags();

  QToolBar* standard_ = nullptr;
  CPaletteBar* palette_ = nullptr;
  CInstance* shownInstance_ = nullptr;
  CzARNWin32Doc* document_ = nullptr;
  std::uint32_t style_ = 0;
  std::uint32_t extendedStyle_ = 0;
};

}  // namespace zarn
