// The windows of an open user-defined form as the forms core drives them: a control, a
// container's window or the form's view. The window layer implements them over its widgets;
// core tests fake them.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

class CFont;
class IDocumentView;

// The style bits that forms set and read back.
enum : std::uint32_t {
  WS_TABSTOP = 0x00010000,
  WS_GROUP = 0x00020000,
  WS_BORDER = 0x00800000,
};

class IControlWindow {
 public:
  virtual ~IControlWindow() = default;

  // Texts are raw 8-bit bytes.
  virtual std::string GetWindowText() const = 0;
  virtual void SetWindowText(const std::string& text) = 0;
  virtual bool IsWindowVisible() const = 0;
  virtual void ShowWindow(bool show) = 0;
  virtual bool IsWindowEnabled() const = 0;
  virtual void EnableWindow(bool enable) = 0;
  // A shadow style word: it reads back the bits as they were last set, whatever the widget
  // makes of them, because scripts read them as numbers.
  virtual std::uint32_t GetStyle() const = 0;
  // Clears remove, then sets add; with frameChanged the window's frame is drawn again.
  virtual void ModifyStyle(std::uint32_t remove, std::uint32_t add, bool frameChanged) = 0;
  // The control writes in font from now on; the description is copied.
  virtual void SetFont(const CFont& font, bool redraw) = 0;
  // Repaints the window, its background erased first with erase.
  virtual void Invalidate(bool erase) = 0;
  // The window that holds this one; null for a top-level window.
  virtual IControlWindow* GetParentWindow() const = 0;
  // The view this window is when it is a form's view, as the document lists its form views;
  // null for every other window.
  virtual IDocumentView* GetFormView() { return nullptr; }
};

}  // namespace zarn
