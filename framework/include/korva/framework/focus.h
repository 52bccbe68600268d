#pragma once

class QWidget;

namespace korva::framework {

// Takes the focus away from every control of WINDOW, as leaving the focused
// control would: a data-aware edit or memo first writes what was typed into
// its field (even while the window is not the active one). Returns the
// control that had the focus, or null.
QWidget* takeFocusAway(QWidget* window);

}  // namespace korva::framework
