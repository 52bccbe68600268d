#include "korva/framework/control_roles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "korva/widgets/controls.h"

namespace korva::framework {

namespace {

// The widget layer's classes that play the classic grid and the data-aware
// edit. Named rather than included so the framework builds while the widget
// layer grows; the names are what metaObject() reports.
constexpr const char* kClassicGrid = "korva::widgets::ClassicGrid";
constexpr const char* kDataEdit = "korva::widgets::DBEdit";

const QAbstractItemView* asView(const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w); }

}  // namespace

bool isMemo(const QObject* c) {
    return c && (qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QTextEdit*>(c));
}

bool isClassicGrid(const QObject* c) { return c && c->inherits(kClassicGrid); }
bool isDataEdit(const QObject* c) { return c && c->inherits(kDataEdit); }

bool isExactlySpeedButton(const QObject* c) {
    return c && c->metaObject() == &korva::widgets::ToolButton::staticMetaObject;
}
bool isExactlyMenuItem(const QObject* c) { return c && c->metaObject() == &QAction::staticMetaObject; }
bool isExactlyClassicGrid(const QObject* c) {
    return c && qstrcmp(c->metaObject()->className(), kClassicGrid) == 0;
}

int gridSelectedColumn(const QWidget* grid) {
    const auto* v = asView(grid);
    return v ? v->currentIndex().column() : -1;
}

int gridColumnCount(const QWidget* grid) {
    const auto* v = asView(grid);
    return v && v->model() ? v->model()->columnCount() : 0;
}

void setGridSelectedColumn(QWidget* grid, int column) {
    auto* v = qobject_cast<QAbstractItemView*>(grid);
    if (!v || !v->model())
        return;
    const int row = std::max(0, v->currentIndex().row());
    const QModelIndex index = v->model()->index(row, column);
    if (index.isValid())
        v->setCurrentIndex(index);
}

bool gridReadOnly(const QWidget* grid) {
    if (grid->metaObject()->indexOfProperty("readOnly") >= 0)
        return grid->property("readOnly").toBool();
    const auto* v = asView(grid);
    return v && v->editTriggers() == QAbstractItemView::NoEditTriggers;
}

void setGridReadOnly(QWidget* grid, bool readOnly) {
    if (grid->metaObject()->indexOfProperty("readOnly") >= 0) {
        grid->setProperty("readOnly", readOnly);
        return;
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(grid))
        v->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
}

}  // namespace korva::framework
