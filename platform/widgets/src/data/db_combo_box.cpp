/*
 * A fixed drop-down list bound to one field: the source's signals select the item that matches the
 * field's text, and the user's pick is written back.
 */
#include "korva/widgets/data/db_combo_box.h"

#include "korva/widgets/guard.h"

namespace korva::widgets {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, guard([this](int index) { store(index); }));
}

void DBComboBox::bind(DataSource* source, const QString& fieldName) {
    bindTo(this, source, fieldName, [this] { refresh(); });
}

void DBComboBox::refresh() {
    const dataset::Field* f = field();
    const QString value = f ? QString::fromStdString(f->asString()).trimmed() : QString();
    loading_ = true;
    setCurrentIndex(value.isEmpty() ? -1 : findText(value));
    loading_ = false;
}

void DBComboBox::store(int index) {
    dataset::Field* f = field();
    if (loading_ || !f || index < 0) return;
    const QString text = itemText(index);
    // Trimmed as in refresh(), so a field holding AB padded with spaces equals the item AB and
    // opens no edit.
    if (QString::fromStdString(f->asString()).trimmed() == text) return;
    dataSource()->edit();
    f->setAsString(text.toStdString());
    if (OnChange) OnChange();
}

}  // namespace korva::widgets
