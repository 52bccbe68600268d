/*
 * A widget that is filled by one GridView and passes grid calls on to it. setView must come first:
 * until then those calls throw from require, with the widget's object name in the message.
 */
#include "korva/cutmix/grade.h"

#include <stdexcept>

#include <QVBoxLayout>

#include "korva/widgets/data/grid_view.h"

namespace korva::cutmix {

Grade::Grade(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void Grade::setView(korva::widgets::GridView* view) {
    view_ = view;
    layout()->addWidget(view);
    // Focus given to this widget goes to the view, so keys reach the grid itself.
    setFocusProxy(view);
}

korva::widgets::GridView* Grade::require() const {
    if (!view_) throw std::runtime_error("A grade " + objectName().toStdString() + " não tem visão");
    return view_;
}

int Grade::gridRowCount() { return require()->gridRowCount(); }
int Grade::gridCurrentRow() const { return require()->gridCurrentRow(); }
void Grade::setGridRow(int row) { require()->setGridRow(row); }
void Grade::activateGridRow() { require()->activateGridRow(); }
void Grade::editGridCell(const QString& column, const QString& value) { require()->editGridCell(column, value); }
QString Grade::gridCellText(const QString& column) { return require()->gridCellText(column); }

}  // namespace korva::cutmix
