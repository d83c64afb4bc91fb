// The leaf controls of an open form over Qt widgets: an edit (a line edit, or a plain-text
// edit when multi-line), a button (push button, check box, radio button or group box, each an
// inner widget of one outer widget so that a new style swaps it), a static text, a scroll
// bar, a progress bar, and a list or combo box kept in order by our own code. They report to
// their host in Win32's timing: setting a text reports like typing, selections only when the
// user makes them, a check state set by the program not at all. The keys they hand to the form
// (Tab, Enter, the arrows of a button's group, F1, the edit keys) are taken by the form view's
// widget before them.
#pragma once

#include <functional>
#include <vector>

#include "forms/view/FormWindows.h"

namespace zarn {

// What a control reports: the form event its notification stands for.
using ControlReport = std::function<void(int id, int event)>;

// One leaf control of spec as a child of parent's widget; null when spec names no class.
// restyled is called when a button has taken a new style.
IControlWindow* CreateQtControl(QWidget* parent, IControlWindow* parentWindow,
                                const IControlHost::ControlSpec& spec, ControlReport report,
                                std::function<void()> restyled);

// Puts the radio buttons among controls, in creation order, into one exclusive group per run
// that starts at a control with WS_GROUP.
void GroupRadioButtons(const std::vector<IControlWindow*>& controls);

}  // namespace zarn
