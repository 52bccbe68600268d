#include "korva/framework/enter_key.h"

#include <QApplication>

#include "korva/framework/control_roles.h"
#include "korva/widgets/form.h"

namespace korva::framework {

namespace {

// A cell editor open inside a grid counts as the grid: the user is still "in
// the grid" while typing into a cell.
QWidget* owningGrid(QWidget* focused) {
    for (QWidget* w = focused; w && !w->isWindow(); w = w->parentWidget())
        if (isClassicGrid(w)) return w;
    return nullptr;
}

}  // namespace

void handleEnterKey(korva::widgets::Form& form, QChar& key, MemoEnter memo) {
    if (key != QChar(13)) return;
    QWidget* focused = form.focusWidget();
    if (QWidget* grid = owningGrid(focused)) {
        const int count = gridColumnCount(grid);
        const int next = gridSelectedColumn(grid) + 1;
        setGridSelectedColumn(grid, next < count ? next : 0);
        return;
    }
    if (memo == MemoEnter::NewLine && isMemo(focused)) return;
    key = QChar();
    form.selectNext();
}

}  // namespace korva::framework
