/*
 * Shows the records of a query as a column of equal panels, of which only the current record's
 * holds real editors. That one panel is moved over the current record's place, while the row
 * panels beneath paint the other records from the query's values. Keys, wheel, scroll bar and
 * clicks change the current record through moveToRow, which first saves what the focused edit
 * holds. Moves and the data source's signals end in relayout, which brings scroll position, panel
 * and scroll bar back in line with the query. A navigator adds buttons for inserting and deleting.
 */
#include "korva/widgets/data/control_grid.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include "korva/dataset/query.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/guard.h"

namespace korva::widgets {

namespace {

// A cross-cast from the widget to its binding side; null for an editor that has none, so callers
// must test the result.
FieldBinding* bindingOf(QWidget* w) { return dynamic_cast<FieldBinding*>(w); }

}  // namespace

// One panel of the column. The current record's panel holds the live
// editors; every other one draws its record's values where they stand.
class ControlGrid::RowPanel : public QWidget {
public:
    RowPanel(ControlGrid& grid, int index, QWidget* parent) : QWidget(parent), grid_(grid), index_(index) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, height() - 1, width(), height() - 1);
        const int record = grid_.top_ + index_;
        // The current record's place is covered by the live panel, and places past the last record
        // stay empty; both get only the dividing line.
        if (index_ == grid_.currentPanel() || record >= grid_.recordCount()) return;
        for (QWidget* e : grid_.editors_) {
            // Asked relative to the panel, because the panel itself may be hidden, and then a
            // plain visibility test would leave out every editor in every row.
            if (!e->isVisibleTo(grid_.panel_)) continue;
            // An editor's geometry is relative to the live panel. It holds here too because
            // relayout gives both kinds of panel the same size and left edge.
            const QRect r = e->geometry();
            const QString text = grid_.cellText(record, e);
            if (auto* combo = qobject_cast<QComboBox*>(e)) {
                QStyleOptionComboBox o;
                o.initFrom(combo);
                o.rect = r;
                // The option is filled from the live editor, which may have the focus or the mouse
                // over it; without this each painted row would look focused or hovered as well.
                o.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
                o.currentText = text;
                o.frame = true;
                style()->drawComplexControl(QStyle::CC_ComboBox, &o, &p, combo);
                style()->drawControl(QStyle::CE_ComboBoxLabel, &o, &p, combo);
            } else {
                QStyleOptionFrame o;
                o.initFrom(e);
                o.rect = r;
                o.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
                o.state |= QStyle::State_Sunken;
                o.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e);
                style()->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &p, e);
                p.setPen(e->palette().color(QPalette::Text));
                p.setFont(e->font());
                p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        runGuarded([&] { grid_.clickedPanel(index_, event->position().toPoint()); });
    }

private:
    ControlGrid& grid_;
    int index_;
};

ControlGrid::ControlGrid(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    body_ = new QWidget(this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("ScrollBar"));
    row->addWidget(body_, 1);
    row->addWidget(scroll_);
    panel_ = new QWidget(body_);
    panel_->setObjectName(QStringLiteral("Panel"));
    panel_->setAutoFillBackground(true);
    setRowCount(8);
    // The signal comes when the slider position has already moved but the value has not, so the
    // position is the record wanted. The value itself follows in relayout.
    connect(scroll_, &QScrollBar::actionTriggered, this, guard([this](int) {
                // The scroll bar moves the current record as the keys do.
                const int target = scroll_->sliderPosition();
                if (target != gridCurrentRow()) moveToRow(target);
            }));
}

// At least one row is kept, so 0 gives 1. New panels are stacked above their older siblings, so
// the live panel must be raised again or they would cover it. relayout indexes panels_ up to rows_
// and may run only once both agree.
void ControlGrid::setRowCount(int rows) {
    rows_ = std::max(1, rows);
    for (RowPanel* p : panels_) delete p;
    panels_.clear();
    for (int i = 0; i < rows_; ++i) {
        auto* p = new RowPanel(*this, i, body_);
        p->setObjectName(QStringLiteral("Row%1").arg(i + 1));
        panels_.push_back(p);
    }
    panel_->raise();
    body_->setMinimumSize(panelSize_.width(), panelSize_.height() * rows_);
    relayout();
}

void ControlGrid::setPanelSize(QSize size) {
    panelSize_ = size;
    body_->setMinimumSize(panelSize_.width(), panelSize_.height() * rows_);
    relayout();
}

// The old source is disconnected first, or its signals would go on moving this grid. A changed
// field moves nothing, so it needs only a repaint. Null is accepted and leaves the grid without a
// query, which hides the live panel.
void ControlGrid::setDataSource(DataSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        auto again = [this] { relayout(); };
        connect(source, &DataSource::rebound, this, again);
        connect(source, &DataSource::openedOrClosed, this, again);
        connect(source, &DataSource::rowsChanged, this, again);
        connect(source, &DataSource::scrolled, this, again);
        connect(source, &DataSource::stateChanged, this, again);
        connect(source, &DataSource::fieldChanged, this, [this](dataset::Field*) {
            for (RowPanel* p : panels_) p->update();
        });
    }
    relayout();
}

// The editor is not reparented here: it must already be a child of the live panel, since its
// geometry and visibility are read relative to that panel. The event filter lets the grid see keys
// before the editor does. The order of the calls is the tab order.
void ControlGrid::addEditor(QWidget* editor) {
    editors_.push_back(editor);
    editor->installEventFilter(this);
    for (std::size_t i = 1; i < editors_.size(); ++i) QWidget::setTabOrder(editors_[i - 1], editors_[i]);
}

dataset::Query* ControlGrid::query() const { return source_ && source_->active() ? source_->dataSet() : nullptr; }

int ControlGrid::recordCount() const {
    dataset::Query* q = query();
    return q ? static_cast<int>(q->recordCount()) : 0;
}

// Gives the place of the current record among the rows in view, or -1. With top_ at 5 and 8 rows,
// record 7 is at place 2, while record 13 would be at 8 and gives -1.
int ControlGrid::currentPanel() const {
    dataset::Query* q = query();
    if (!q || q->currentIndex() < 0 || recordCount() == 0) return -1;
    const int p = static_cast<int>(q->currentIndex()) - top_;
    return p >= 0 && p < rows_ ? p : -1;
}

void ControlGrid::relayout() {
    // A call that arrives while the layout is being done, such as from a signal it causes, is
    // dropped rather than nested.
    if (relayingOut_) return;
    relayingOut_ = true;
    const int count = recordCount();
    dataset::Query* q = query();
    const int current = q && count > 0 ? static_cast<int>(q->currentIndex()) : -1;
    // Keep the current record in sight with the least scrolling.
    if (current >= 0) {
        // With 8 rows and top_ at 0, moving to record 10 sets top_ to 3, so that record 10 stands
        // on the last row.
        if (current < top_)
            top_ = current;
        else if (current >= top_ + rows_)
            top_ = current - rows_ + 1;
    }
    // Leaves no empty rows at the end while there are records to fill them: 20 records in 8 rows
    // allow a top_ of at most 12, and fewer than 8 records force it to 0.
    top_ = std::clamp(top_, 0, std::max(0, count - rows_));
    const int w = std::max(panelSize_.width(), body_->width());
    for (int i = 0; i < rows_; ++i) {
        panels_[static_cast<std::size_t>(i)]->setGeometry(0, i * panelSize_.height(), w, panelSize_.height());
        panels_[static_cast<std::size_t>(i)]->update();
    }
    // An empty list still offers its editors on the first panel: typing
    // there starts the first record.
    const int p = count == 0 ? (q ? 0 : -1) : currentPanel();
    panel_->setVisible(p >= 0);
    if (p >= 0) panel_->setGeometry(0, p * panelSize_.height(), w, panelSize_.height());
    // The bar stands for the current record, not for the first row in view, so 20 records give it
    // the range 0 to 19.
    scroll_->blockSignals(true);
    scroll_->setRange(0, std::max(0, count - 1));
    scroll_->setPageStep(rows_);
    scroll_->setValue(std::max(0, current));
    scroll_->blockSignals(false);
    relayingOut_ = false;
    // The callback runs last, with the guard flag cleared, so it may move the grid itself. The new
    // position is stored before the call, so a nested relayout at the same record does not report
    // it again.
    if (current != lastCurrent_) {
        lastCurrent_ = current;
        if (OnRowChanged) runGuarded(OnRowChanged);
    }
}

void ControlGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    relayout();
}

void ControlGrid::wheelEvent(QWheelEvent* event) {
    runGuarded([&] {
        // One notch of a usual wheel is 120, positive when turned away from the user, so 240 moves
        // two records up.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0 && recordCount() > 0) moveToRow(std::clamp(gridCurrentRow() - steps, 0, recordCount() - 1));
    });
    // Accepted even when nothing moved, so a scroll area around the grid does not scroll instead.
    event->accept();
}

// What a focused edit still holds goes into its record before another
// record becomes current.
void ControlGrid::finishEditorInput() {
    QWidget* f = QApplication::focusWidget();
    // Only an edit lying directly on this grid's panel is written; a focused edit elsewhere in the
    // window is left alone.
    if (auto* e = qobject_cast<DBEdit*>(f); e && e->parentWidget() == panel_) e->updateRecord();
}

// The order matters: typed text goes to the record first, then checkBrowseMode settles the query,
// and only then is the count read for the clamp. Records count from 0 here but from 1 in setRecNo,
// so record 4 becomes 5. A record out of range goes to the nearest end.
void ControlGrid::moveToRow(int record) {
    dataset::Query* q = query();
    if (!q) return;
    finishEditorInput();
    q->checkBrowseMode();
    const int count = recordCount();
    if (count == 0) return;
    q->setRecNo(std::clamp(record, 0, count - 1) + 1);
    relayout();
}

void ControlGrid::insertRow() {
    dataset::Query* q = query();
    if (!q) return;
    finishEditorInput();
    q->insert();
    relayout();
}

// Nothing here asks the user for confirmation; a caller that wants a question must ask it
// beforehand.
void ControlGrid::deleteRow() {
    dataset::Query* q = query();
    if (!q || recordCount() == 0) return;
    finishEditorInput();
    if (q->state() == dataset::DataSetState::Insert) {
        q->cancel();  // a new record not posted yet simply goes
    } else {
        q->checkBrowseMode();
        q->remove();
    }
    relayout();
}

void ControlGrid::clickedPanel(int panelIndex, QPoint at) {
    const int record = top_ + panelIndex;
    if (record >= recordCount()) return;
    // The clicked row is already in view, so the move normally leaves top_ alone and brings the
    // live editors to the very place clicked. That is why the point can then be compared with
    // their geometry.
    moveToRow(record);
    for (QWidget* e : editors_)
        if (e->isVisibleTo(panel_) && e->geometry().contains(at)) {
            e->setFocus(Qt::MouseFocusReason);
            return;
        }
    if (!editors_.empty()) editors_.front()->setFocus(Qt::MouseFocusReason);
}

bool ControlGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && editor &&
        std::find(editors_.begin(), editors_.end(), editor) != editors_.end()) {
        // Stays false unless handleKey says otherwise, and then the editor gets the key as usual.
        bool handled = false;
        runGuarded([&] { handled = handleKey(editor, static_cast<QKeyEvent*>(event)); });
        if (handled) return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool ControlGrid::handleKey(QWidget* editor, QKeyEvent* key) {
    // The keypad flag is masked out, so the keypad's arrows and Insert count as plain keys.
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key->key();
    auto focusable = [this] {
        std::vector<QWidget*> list;
        for (QWidget* e : editors_)
            if (e->isVisibleTo(panel_) && e->isEnabled() && (e->focusPolicy() & Qt::TabFocus)) list.push_back(e);
        return list;
    };
    const int current = gridCurrentRow();
    const int count = recordCount();
    if (k == Qt::Key_Insert && mods == Qt::NoModifier) {
        insertRow();
        if (!editors_.empty()) focusable().front()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (k == Qt::Key_Delete && mods == Qt::ControlModifier) {
        deleteRow();
        return true;
    }
    if ((k == Qt::Key_Up || k == Qt::Key_Down) && mods == Qt::NoModifier) {
        const int target = current + (k == Qt::Key_Down ? 1 : -1);
        // At either end there is no record to go to, but the typed text is still saved and the key
        // is still used up. The focus stays in the same editor, so the arrows run down one column.
        if (target >= 0 && target < count)
            moveToRow(target);
        else
            finishEditorInput();
        editor->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        // Shift+Tab may arrive as Backtab or as Tab with Shift, so both count as going back.
        const bool back = k == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const auto list = focusable();
        if (list.empty()) return false;
        const auto at = std::find(list.begin(), list.end(), editor);
        if (at == list.end()) return false;
        if (!back && at + 1 != list.end()) {
            (*(at + 1))->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (back && at != list.begin()) {
            (*(at - 1))->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Past the last editor Tab goes on to the next record's first editor, and before the first
        // one it goes back to the previous record's last: from record 3 that means 4 or 2. In an
        // empty list the target 0 is not below the count, so the key is left to the window.
        const int target = current + (back ? -1 : 1);
        if (target < 0 || target >= count)
            return false;  // off the first or last record: on to the next control of the window
        moveToRow(target);
        (back ? list.back() : list.front())->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

// Matches the object name exactly or the field name in any letter case; the first editor added
// wins.
QWidget* ControlGrid::editorFor(const QString& column) const {
    for (QWidget* e : editors_) {
        FieldBinding* b = bindingOf(e);
        if (e->objectName() == column || (b && b->dataField().compare(column, Qt::CaseInsensitive) == 0)) return e;
    }
    return nullptr;
}

// Empty for anything that cannot be read: no open query, an editor without a binding, a record
// that does not exist or a field the query lacks. Surrounding blanks are cut off.
QString ControlGrid::cellText(int record, QWidget* editor) const {
    dataset::Query* q = query();
    FieldBinding* b = bindingOf(editor);
    if (!q || !b || record < 0 || !q->rowExists(static_cast<std::size_t>(record))) return {};
    dataset::Field* f = q->findField(b->dataField().toStdString());
    if (!f) return {};
    return QString::fromStdString(q->row(static_cast<std::size_t>(record)).values.at(f->index()).toString()).trimmed();
}

int ControlGrid::gridRowCount() { return recordCount(); }

int ControlGrid::gridCurrentRow() const {
    dataset::Query* q = query();
    return q && recordCount() > 0 ? static_cast<int>(q->currentIndex()) : -1;
}

void ControlGrid::setGridRow(int row) { moveToRow(row); }

void ControlGrid::activateGridRow() {
    if (!editors_.empty()) editors_.front()->setFocus(Qt::OtherFocusReason);
}

// Acts as a user would: the editor takes the focus first, then the value. Setting an index or a
// text from code does not send the signals for user input, so they are sent by hand. An unknown
// column or combo item throws, while a disabled or read-only editor ignores the value. Longer
// texts are cut, so a limit of 5 turns ABCDEFG into ABCDE.
void ControlGrid::editGridCell(const QString& column, const QString& value) {
    QWidget* e = editorFor(column);
    if (!e) throw std::runtime_error("No editor " + column.toStdString() + " in the control grid");
    if (!e->isEnabled()) return;
    e->setFocus(Qt::OtherFocusReason);
    if (auto* combo = qobject_cast<QComboBox*>(e)) {
        const int i = combo->findText(value);
        if (i < 0)
            throw std::runtime_error("No item \"" + value.toStdString() + "\" in " + e->objectName().toStdString());
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    } else if (auto* edit = qobject_cast<DBEdit*>(e)) {
        if (edit->isReadOnly()) return;
        edit->setText(value.left(edit->maxLength()));
        Q_EMIT edit->textEdited(edit->text());
        edit->updateRecord();
    }
}

QString ControlGrid::gridCellText(const QString& column) {
    QWidget* e = editorFor(column);
    if (!e) throw std::runtime_error("No editor " + column.toStdString() + " in the control grid");
    // Reads the record, not the editor, so text typed but not yet written is not seen. Without a
    // current record the row is -1 and the result is empty.
    return cellText(gridCurrentRow(), e);
}

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto button = [&](const char* name, QStyle::StandardPixmap icon, const char* hint, auto action) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(standardGlyph(icon));
        b->setToolTip(QString::fromUtf8(hint));
        // The focus stays in the edit being typed in, where finishEditorInput looks for it when
        // the button inserts or deletes.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(25, 25);
        // The grid is looked up at each click, so the buttons can exist before a grid is set and
        // do nothing until then.
        connect(b, &QToolButton::clicked, this, guard([this, action] {
                    if (grid_) action(*grid_);
                }));
        row->addWidget(b);
    };
    button("Insert", QStyle::SP_FileDialogNewFolder, "Inserir registro", [](ControlGrid& g) { g.insertRow(); });
    button("Delete", QStyle::SP_TrashIcon, "Excluir registro", [](ControlGrid& g) { g.deleteRow(); });
}

}  // namespace korva::widgets
