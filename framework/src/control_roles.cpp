/*
 * Answers what kind of control an object is and reads or sets grid properties without the caller
 * knowing the grid class. The "is" tests accept descendants, the "isExactly" tests do not, and the
 * grid accessors fall back to neutral values on null or on a control that is no ClassicGrid.
 */
#include "korva/framework/control_roles.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::framework {

using korva::widgets::ClassicGrid;

bool isMemo(const QObject* c) {
    return c && (qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QTextEdit*>(c));
}

bool isClassicGrid(const QObject* c) { return qobject_cast<const ClassicGrid*>(c) != nullptr; }
bool isDataEdit(const QObject* c) { return qobject_cast<const korva::widgets::DBEdit*>(c) != nullptr; }

// Comparing the meta-object, not casting, leaves out descendants that declare Q_OBJECT; one
// without it shares its base's meta-object and still matches.
bool isExactlySpeedButton(const QObject* c) {
    return c && c->metaObject() == &korva::widgets::ToolButton::staticMetaObject;
}
bool isExactlyMenuItem(const QObject* c) { return c && c->metaObject() == &QAction::staticMetaObject; }
bool isExactlyClassicGrid(const QObject* c) { return c && c->metaObject() == &ClassicGrid::staticMetaObject; }

// The -1 for a non-grid means "no column", so a caller adding 1 lands on column 0.
int gridSelectedColumn(const QWidget* grid) {
    const auto* g = qobject_cast<const ClassicGrid*>(grid);
    return g ? g->selectedColumn() : -1;
}

int gridColumnCount(const QWidget* grid) {
    const auto* g = qobject_cast<const ClassicGrid*>(grid);
    return g ? g->visibleColumnCount() : 0;
}

void setGridSelectedColumn(QWidget* grid, int column) {
    if (auto* g = qobject_cast<ClassicGrid*>(grid)) g->setSelectedColumn(column);
}

bool gridReadOnly(const QWidget* grid) {
    const auto* g = qobject_cast<const ClassicGrid*>(grid);
    return g && g->isReadOnly();
}

void setGridReadOnly(QWidget* grid, bool readOnly) {
    if (auto* g = qobject_cast<ClassicGrid*>(grid)) g->setReadOnly(readOnly);
}

}  // namespace korva::framework
