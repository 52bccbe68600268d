#include "korva/framework/focus.h"

#include "korva/widgets/data/data_controls.h"

namespace korva::framework {

QWidget* takeFocusAway(QWidget* window) {
    QWidget* focused = window->focusWidget();
    if (!focused) return nullptr;
    // Leaving the control is what writes it; do it here so that it happens
    // whether or not the window is active and the focus-out event comes.
    if (auto* edit = qobject_cast<korva::widgets::DBEdit*>(focused))
        edit->updateRecord();
    else if (auto* memo = qobject_cast<korva::widgets::DBMemo*>(focused))
        memo->updateRecord();
    focused->clearFocus();
    return focused;
}

}  // namespace korva::framework
