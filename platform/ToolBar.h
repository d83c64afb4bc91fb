// The tool bar as the core fills it: a row of buttons, each a command with an image or a
// separator. The window layer implements it; tests record the calls.
#pragma once

namespace zarn {

// A tool bar whose buttons are replaced as a whole and then set one by one.
class IToolBar {
 public:
  virtual ~IToolBar() = default;
  // Drops every button and makes count blank ones, with no command ids yet.
  virtual void SetButtonCount(int count) = 0;
  // Makes button index a separator of that width in pixels.
  virtual void SetSeparator(int index, int width) = 0;
  // Makes button index a push button sending commandId and showing image of the bar's list.
  virtual void SetButton(int index, unsigned commandId, int image) = 0;
};

}  // namespace zarn
