// The window layer's side of the document's windows: the two templates, which open a child
// frame with a diagram view on a DIAGRAM instance or with an HTML text view on a TEXTBOX, and
// the main window's frames (the active view, maximising, the local loop of a placement, the
// modal loop of a form). CDocumentWindows registers them for its lifetime.
#pragma once

#include <vector>

#include "app/DocumentSeams.h"

class QEventLoop;

namespace zarn {

class CzARNWin32MainFrame;

class CDiagramTemplate final : public IDocumentTemplate {
 public:
  explicit CDiagramTemplate(CzARNWin32MainFrame& main) : main_(main) {}
  IDocumentView* OpenWindow(CzARNWin32Doc& document, CInstance& instance,
                            bool maximise) override;

 private:
  CzARNWin32MainFrame& main_;
};

class CTextBoxTemplate final : public IDocumentTemplate {
 public:
  explicit CTextBoxTemplate(CzARNWin32MainFrame& main) : main_(main) {}
  IDocumentView* OpenWindow(CzARNWin32Doc& document, CInstance& instance,
                            bool maximise) override;

 private:
  CzARNWin32MainFrame& main_;
};

class CMainFrameWindows final : public IDocumentFrames {
 public:
  explicit CMainFrameWindows(CzARNWin32MainFrame& main) : main_(main) {}
  IDocumentView* GetActiveView() override;
  void MaximiseFrame(IDocumentView& view) override;
  // Paced by a short timer, so that a loop with nothing to do does not spin.
  bool RunLocalLoop(const std::function<bool()>& done,
                    const std::function<void()>& idle) override;
  // The modal form's own window blocks the others' input; the state is what scripts and the
  // document ask about.
  bool IsModalState() const override { return modalDepth_ > 0; }
  bool RunModalLoop(const std::function<bool()>& done) override;
  void EndModalLoop(int result) override;

 private:
  CzARNWin32MainFrame& main_;
  int modalDepth_ = 0;
  std::vector<QEventLoop*> modalLoops_;
};

class CDocumentWindows {
 public:
  explicit CDocumentWindows(CzARNWin32MainFrame& main);
  ~CDocumentWindows();
  CDocumentWindows(const CDocumentWindows&) = delete;
  CDocumentWindows& operator=(const CDocumentWindows&) = delete;

 private:
  CDiagramTemplate diagram_;
  CTextBoxTemplate textBox_;
  CMainFrameWindows frames_;
};

}  // namespace zarn
