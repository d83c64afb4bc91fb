// The program's main window: an MDI area for the document windows; the status bar, the main
// toolbar, the Navigator docked at the left and the Message Window along the bottom; the images
// of the menus and of the Navigator; the print-preview state; closing through the application;
// and the router of the commands of its menus and bars.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "base/IdStringList.h"
#include "model/MetaModelRegistry.h"
#include "platform/DC.h"

class QDockWidget;
class QLabel;
class QMdiArea;
class QToolBar;

namespace zarn {

class CCommandRouter;
class CImageList;
class CMessageWindow;
class CzARNWin32App;
struct DrawItemRequest;
struct MeasureItemRequest;

class CzARNWin32MainFrame : public QMainWindow, public INavigatorImageHost {
  Q_OBJECT

 public:
  static constexpr int kMainToolBarId = 59392;
  static constexpr int kStatusBarId = 59393;
  static constexpr int kMessageWindowBarId = 59644;
  static constexpr int kNavigatorBarId = 59645;
  static constexpr int kNavigatorWidth = 200;
  static constexpr int kNavigatorHeight = 500;
  static constexpr int kMessageWindowWidth = 800;
  static constexpr int kMessageWindowHeight = 100;
  // The size the window starts at where the screen has room for it.
  static constexpr int kDefaultWidth = 1024;
  static constexpr int kDefaultHeight = 768;
  // The status bar's lock indicators, in order after the message pane.
  static constexpr const char* kIndicators[] = {"CAP", "NUM", "SCRL"};

  explicit CzARNWin32MainFrame(QWidget* parent = nullptr);
  ~CzARNWin32MainFrame() override;

  QMdiArea* MdiArea() const { return mdi_area_; }
  CMessageWindow* MessageWindow() const { return message_window_; }
  // The Navigator's bar; its tree is set as the bar's widget.
  QDockWidget* NavigatorBar() const { return navigator_; }
  QToolBar* MainToolBar() const { return main_toolbar_; }
  // The indicator pane of kIndicators[index]: its text while the lock is on, else blank.
  QLabel* Indicator(int index) const { return indicators_[index]; }
  void ShowLocks(bool capsLock, bool numLock, bool scrollLock);
  CCommandRouter& Commands() const { return *commands_; }

  // The application that closing asks and that the server's messages go to (not owned; null
  // for none). The frame becomes its meta-model registry's Navigator image host meanwhile.
  void SetApplication(CzARNWin32App* application);

  // Shows or hides the Navigator and the Message Window together.
  void ShowBars(bool show);
  // Puts the window at the top left of free (the part of a screen that its panels leave), at
  // its default size or smaller where free has no room for that with the window's frame.
  void PlaceWithin(const QRect& free);
  // The screen rectangle left to the document windows by the bars.
  void GetClientAreaRect(CRect& rect) const;

  // --- Images

  // The images cut from the Navigator's default bitmap: the Navigator's list while no
  // meta-model gives one, and the fallback of palettes and icon menus.
  const CImageList* GetMenuIconImages() const { return menuIcons_.get(); }
  // The Navigator gets imageList (a CImageList), or the menu-icon list for null.
  void SetNavigatorImageList(CObject* imageList) override;
  const CImageList* GetNavigatorImageList() const { return navigatorImages_; }
  // Where the Navigator takes its image list; called at once with the current one.
  void SetNavigatorImageSink(std::function<void(const CImageList*)> sink);

  // --- Menus drawn with icons

  // The images of the menu-icon toolbar, and the index of the button of commandId among them
  // (-1 when none has it).
  const CImageList* GetMenuIconToolBarImages() const { return menuIconBarImages_.get(); }
  int MenuIconIndex(unsigned commandId) const;
  // Stores the text of a menu item made owner-drawn; its entry is the item's data. Equal texts
  // share one entry, so items made again never grow the list.
  int AddMenuText(const std::string& text, unsigned commandId);
  const CIdStringList& GetMenuTexts() const { return menuTexts_; }
  // Sizes and draws the item of entry (of text when entry is -1), with the icon of commandId's
  // button.
  void MeasureMenuItem(MeasureItemRequest& request, int entry, const std::string& text) const;
  void DrawMenuItem(const DrawItemRequest& request, int entry, const std::string& text,
                    unsigned commandId) const;

  // --- Previews

  void OnSetPreviewMode(bool preview);
  bool IsPrintPreview() const { return printPreview_; }
  // Set by the document before it previews a report.
  void SetReportPreview(bool on) { reportPreview_ = on; }
  bool IsReportPreview() const { return reportPreview_; }
  // The hidden child that prints and previews reports; the frame keeps it hidden.
  void SetReportView(QWidget* view);
  QWidget* GetReportView() const { return reportView_; }

  // --- Closing and messages

  // Whether the frame may close now: in print preview only the preview ends.
  bool OnClose();
  // Whether the session may end: the open project was closed (or start-up has not finished).
  bool OnQueryEndSession();
  // The message server's texts are run.
  void OnCommsMessage();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateStatusBar();
  void CreateToolBars();
  void CreateDockingBars();
  void ConnectSession();

  std::unique_ptr<CImageList> menuIcons_;
  bool printPreview_ = false;
  bool reportPreview_ = false;
  CIdStringList menuTexts_;
  std::unique_ptr<CImageList> menuIconBarImages_;
  QMdiArea* mdi_area_;
  QLabel* indicators_[3] = {};
  QToolBar* main_toolbar_ = nullptr;
  QDockWidget* navigator_ = nullptr;
  CMessageWindow* message_window_;
  QPointer<QWidget> reportView_;
  CCommandRouter* commands_;
  CzARNWin32App* application_ = nullptr;
  const CImageList* navigatorImages_ = nullptr;
  std::function<void(const CImageList*)> navigatorSink_;
};

}  // namespace zarn
