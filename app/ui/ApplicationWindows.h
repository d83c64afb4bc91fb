// The application object's windows under Qt: the main frame with its bars, the splash, the New
// Project dialog and the About box, posted commands and the printer's page.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/zARNWin32App.h"
#include "platform/qt/PrintDialog.h"

class QPrinter;
class QWidget;

namespace zarn {

class CDocumentWindows;
class CFormFrameFactory;
class CMenuBars;
class CSplashDialog;
class CWindowCommands;

class CApplicationWindows final : public IApplicationWindows {
 public:
  CApplicationWindows();
  ~CApplicationWindows() override;

  // Where posted commands go.
  void SetApplication(CzARNWin32App* application);
  // Called once the main frame is made, before anything is shown over it.
  void SetFrameCreatedHandler(std::function<void(CzARNWin32MainFrame&)> handler) {
    frameCreated_ = std::move(handler);
  }
  // Null until the main frame is made.
  CzARNWin32MainFrame* MainFrame() const { return mainFrame_.get(); }
  CMenuBars* MenuBars() const { return menuBars_; }
  CWindowCommands* WindowCommands() const { return windowCommands_.get(); }

  void ShowSplash() override;
  void EndSplash(int pauseMilliseconds) override;
  bool CreateMainFrame() override;
  void ShowMainFrame() override;
  bool IsPrintPreview() const override;
  void ShowBars(bool show) override;
  void PostCommand(unsigned id) override;
  void PostCall(std::function<void()> call) override;
  bool RunNewProjectDialog(const std::string& metaModelsFolder, std::string& choice) override;
  void RunAboutBox() override;
  void RunPrintSetup() override;
  bool IsBarVisible(int bar) const override;
  void ShowBar(int bar, bool show) override;
  void CloseDocumentWindows(CzARNWin32Doc& document) override;
  void DisposeDocument(std::unique_ptr<CzARNWin32Doc> document) override;
  void GetPrintableArea(int& width, int& height) override;

 private:
  void ConnectMessageWindow();
  // The Navigator's tree in the frame's Navigator dock, registered as the document's Navigator
  // and as the instances' observer.
  void ConnectNavigator();
  // The menus, the routing to the main frame and the application, idle passes and closing.
  void ConnectCommands();
  void DisconnectMessageWindow();
  // The open project's title before the program's name, or the name alone; at idle time, as
  // the frame follows its document.
  void UpdateFrameTitle();
  // The docking bar BAR_NAVIGATOR or BAR_MESSAGE_WINDOW; null for another or without a frame.
  QWidget* Bar(int bar) const;
  // Deletes the retired documents once no frame waits for its destruction; else looks again
  // a little later.
  void SweepRetiredDocuments();
  // The program's printer (registered as such while the windows live), the default one as
  // print setup and the print dialog left it; null without a printer.
  QPrinter* Printer();

  CzARNWin32App* application_ = nullptr;
  std::unique_ptr<CzARNWin32MainFrame> mainFrame_;
  // The title last given to the main window; a maximized document window adds its own to it.
  QString frameTitle_;
  // The document templates and the main window's frames, registered while the frame lives.
  std::unique_ptr<CDocumentWindows> documentWindows_;
  // Registered while the main frame lives: open forms' frames are its children.
  std::unique_ptr<CFormFrameFactory> formFrames_;
  std::unique_ptr<CWindowCommands> windowCommands_;
  CMenuBars* menuBars_ = nullptr;  // a child of the main frame, deleted before it
  std::unique_ptr<CSplashDialog> splash_;
  std::unique_ptr<QPrinter> printer_;
  PrinterSource previousPrinter_;
  std::vector<std::unique_ptr<CzARNWin32Doc>> retired_;
  std::function<void(CzARNWin32MainFrame&)> frameCreated_;
};

}  // namespace zarn
