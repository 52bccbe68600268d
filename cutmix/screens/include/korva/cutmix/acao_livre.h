#pragma once
// A menu entry that the record editor's read-only pass leaves as it is: the
// pass turns off every plain menu item of the window, yet some entries only
// read (where-used) or answer a user without the right with a message of
// their own (balance) instead of doing nothing.

#include <QAction>

#include "korva/widgets/controls.h"

namespace korva::cutmix {

class AcaoLivre : public QAction {
    Q_OBJECT
public:
    AcaoLivre(QObject* parent, const QString& name, const QString& caption, const QKeySequence& shortcut)
        : QAction(caption, parent) {
        setObjectName(name);
        setShortcut(shortcut);
        // The windows' key router dispatches the shortcut; Qt must not.
        setShortcutContext(Qt::WidgetShortcut);
    }
};

// A toolbar button the read-only pass leaves enabled, for the same reasons.
class BotaoLivre : public korva::widgets::ToolButton {
    Q_OBJECT
public:
    using ToolButton::ToolButton;
};

}  // namespace korva::cutmix
