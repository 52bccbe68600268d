/*
 * Form controls that show and edit one field of a data source's current record. Binding a control
 * subscribes its refresh to the source's signals, so the field's text flows into the widget; a
 * user's change puts the query into edit and goes back through setAsString(). The line edit and
 * the memo hold typed text behind a dirty flag until updateRecord() runs on loss of focus, or on
 * Return in the line edit, while the check box and the radio group write at once.
 */
#include "korva/widgets/data/data_controls.h"

#include <QFocusEvent>

#include "korva/widgets/guard.h"

namespace korva::widgets {

namespace {

QString textOf(const dataset::Field* f) { return f ? QString::fromStdString(f->asString()) : QString(); }

}  // namespace

// Drops the earlier subscriptions first, so binding again does not leave two refreshes per signal.
// The control is the connections' context, so Qt removes them when it is destroyed. The refresh at
// the end runs with or without a source, since binding itself fires none of these signals.
void FieldBinding::bindTo(QObject* control, DataSource* source, const QString& fieldName,
                          std::function<void()> refresh) {
    for (const auto& c : connections_) QObject::disconnect(c);
    connections_.clear();
    source_ = source;
    fieldName_ = fieldName;
    if (source) {
        auto run = [refresh] { runGuarded(refresh); };
        connections_ << QObject::connect(source, &DataSource::rebound, control, run)
                     << QObject::connect(source, &DataSource::openedOrClosed, control, run)
                     << QObject::connect(source, &DataSource::rowsChanged, control, run)
                     << QObject::connect(source, &DataSource::scrolled, control, run)
                     << QObject::connect(source, &DataSource::stateChanged, control, run)
                     << QObject::connect(source, &DataSource::fieldChanged, control, [this, run](dataset::Field* f) {
                            // A null field passes the filter, so a change not tied to one field
                            // still refreshes; a change to another field is ignored.
                            if (!f || f == field()) run();
                        });
    }
    runGuarded(refresh);
}

// --- DBEdit -------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, guard([this](const QString& text) {
                if (upperCase_ && text != text.toUpper()) {
                    const int pos = cursorPosition();
                    // setText() does not emit textEdited, so this does not come back here, but it
                    // moves the cursor to the end, hence the saved position.
                    setText(text.toUpper());
                    setCursorPosition(pos);
                }
                if (!field()) return;
                // Set before edit(), whose state change can run refresh() at once: without the
                // flag the field's old text would replace what was typed.
                dirty_ = true;
                dataSource()->edit();
            }));
    connect(this, &QLineEdit::returnPressed, this, guard([this] { updateRecord(); }));
}

void DBEdit::bind(DataSource* source, const QString& fieldName) {
    bindTo(this, source, fieldName, [this] { refresh(); });
}

void DBEdit::refresh() {
    dataset::Field* f = field();
    if (dirty_ && f && dataSource()->dataSet()->state() != dataset::DataSetState::Browse)
        return;  // the user's typing is not in the field yet
    dirty_ = false;
    setText(textOf(f));
}

void DBEdit::updateRecord() {
    dataset::Field* f = field();
    if (!dirty_ || !f) return;
    dataSource()->edit();
    // Cleared only after edit(): until then a refresh keeps the typed text, and a throw from
    // edit() leaves it pending. A refresh set off by the write below then shows the value as the
    // field gives it.
    dirty_ = false;
    if (QString::fromStdString(f->asString()) != text()) f->setAsString(text().toStdString());
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    runGuarded([this] { updateRecord(); });
    QLineEdit::focusOutEvent(event);
}

// --- DBText -------------------------------------------------------------------

DBText::DBText(QWidget* parent) : QLabel(parent) {}

void DBText::bind(DataSource* source, const QString& fieldName) {
    bindTo(this, source, fieldName, [this] { setText(textOf(field())); });
}

// --- DBCheckBox -----------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::clicked, this, guard([this](bool checked) {
                if (dataset::Field* f = field()) {
                    dataSource()->edit();
                    f->setAsString((checked ? valueChecked : valueUnchecked).toStdString());
                }
                // Runs with or without a field, and after the write, so the handler reads the new
                // value; a throw above skips it.
                if (OnClick) OnClick();
            }));
    // Whatever failed above, the box shows what the field holds.
    connect(this, &QCheckBox::clicked, this, [this] { runGuarded([this] { refresh(); }); });
}

void DBCheckBox::bind(DataSource* source, const QString& fieldName) {
    bindTo(this, source, fieldName, [this] { refresh(); });
}

void DBCheckBox::refresh() {
    dataset::Field* f = field();
    if (dataSource()) setCheckable(true);
    // The match is exact: no field, or text other than valueChecked, shows as unticked.
    setChecked(f && textOf(f) == valueChecked);
}

// --- DBRadioGroup ---------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget* parent) : RadioGroup(parent) {}

void DBRadioGroup::bind(DataSource* source, const QString& fieldName) {
    bindTo(this, source, fieldName, [this] { refresh(); });
}

void DBRadioGroup::refresh() {
    dataset::Field* f = field();
    // With values A and B, a field holding B gives 1; one holding C gives -1, the same as no
    // field.
    showIndex(f ? static_cast<int>(values_.indexOf(textOf(f))) : -1);
}

void DBRadioGroup::writeIndex(int index) {
    dataset::Field* f = field();
    // Picking the value already held returns here, before edit(), so it does not open an edit.
    if (!f || index < 0 || index >= values_.size() || textOf(f) == values_[index]) return;
    dataSource()->edit();
    f->setAsString(values_[index].toStdString());
}

void DBRadioGroup::setItemIndex(int index) {
    writeIndex(index);
    // Shows the index asked for even when writeIndex() wrote nothing, whereas storeUserChoice()
    // goes back to what the field holds.
    showIndex(index);
}

void DBRadioGroup::storeUserChoice(int index) {
    writeIndex(index);
    refresh();
}

// --- DBMemo -------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, guard([this] {
                // Unlike textEdited, textChanged also fires for setPlainText(); loading_ keeps a
                // refresh from counting as typing.
                if (loading_ || !field()) return;
                dirty_ = true;
                dataSource()->edit();
            }));
}

void DBMemo::bind(DataSource* source, const QString& fieldName) {
    bindTo(this, source, fieldName, [this] { refresh(); });
}

void DBMemo::refresh() {
    dataset::Field* f = field();
    if (dirty_ && f && dataSource()->dataSet()->state() != dataset::DataSetState::Browse) return;
    dirty_ = false;
    const QString text = textOf(f);
    // setPlainText() resets the cursor and the undo history, so equal text is left alone.
    if (text != toPlainText()) {
        loading_ = true;
        setPlainText(text);
        loading_ = false;
    }
}

void DBMemo::updateRecord() {
    dataset::Field* f = field();
    if (!dirty_ || !f) return;
    dataSource()->edit();
    dirty_ = false;
    if (textOf(f) != toPlainText()) f->setAsString(toPlainText().toStdString());
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    runGuarded([this] { updateRecord(); });
    QPlainTextEdit::focusOutEvent(event);
}

}  // namespace korva::widgets
