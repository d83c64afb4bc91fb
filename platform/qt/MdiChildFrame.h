// CMDIChildFrame: the frame around one document window, a sub-window of the main window's MDI
// area with a caption and one view, inside a small main window of its own where its tool bars
// dock. Commands reach it after its view; it is destroyed only once control is back in the
// event loop, so the handlers of its own view may ask for that.
#pragma once

#include <QMdiSubWindow>
#include <string>

#include "platform/Command.h"

class QMainWindow;
class QMdiArea;

namespace zarn {

class CMDIChildFrame : public QMdiSubWindow, public ICommandTarget {
  Q_OBJECT

 public:
  // The frame joins area, hidden until it is activated.
  explicit CMDIChildFrame(QMdiArea& area);
  ~CMDIChildFrame() override;

  // view becomes the frame's one view (the frame owns it).
  void SetView(QWidget* view);
  QWidget* GetView() const;
  // Where the frame's tool bars dock, around the view.
  QMainWindow* ToolHost() const { return host_; }

  void SetCaption(const std::string& caption);
  std::string GetCaption() const;

  // Shows the frame and makes it the active one of its area.
  void ActivateFrame();
  bool IsIconic() const { return isMinimized(); }
  void RestoreIfIconic();
  // Hides the frame now and deletes it, its view with it, once control returns to the event
  // loop and no command of the frame's own runs any more; asking twice is asking once.
  void DestroyFrame();
  bool IsBeingDestroyed() const { return destroying_; }

  // Held while a command of the frame's own runs, or a paint pass of its view: a destruction
  // asked meanwhile, even from a nested loop, waits until the last one ends.
  class RunningCommand {
   public:
    explicit RunningCommand(CMDIChildFrame& frame) : frame_(frame) { ++frame_.running_; }
    ~RunningCommand() { frame_.CommandEnded(); }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

   private:
    CMDIChildFrame& frame_;
  };

  // The frame of the area's current window (null for none or another kind of window).
  static CMDIChildFrame* ActiveFrameOf(const QMdiArea& area);

  // ICommandTarget: the frame handles nothing of its own yet.
  bool HandlesCommand(unsigned /*id*/) const override { return false; }
  void OnCommand(unsigned /*id*/) override {}

 private:
  void CommandEnded();

  QMainWindow* host_;
  bool destroying_ = false;
  int running_ = 0;
};

}  // namespace zarn
