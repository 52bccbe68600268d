#pragma once
// Controls that show and edit one field of a data source. Each shows the
// current record's value, follows scrolling and edits, and writes back what
// the user changed (putting the query in edit first). Failures on the way
// (a refused edit, a rule's abort) go to the application's handler.

#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include "korva/widgets/data/data_source.h"
#include "korva/widgets/radio_group.h"

namespace korva::widgets {

// What every data-aware control keeps: its source and field.
class FieldBinding {
public:
    DataSource* dataSource() const { return source_; }
    const QString& dataField() const { return fieldName_; }
    dataset::Field* field() const { return source_ ? source_->field(fieldName_) : nullptr; }

protected:
    void bindTo(QObject* control, DataSource* source, const QString& fieldName, std::function<void()> refresh);

private:
    QPointer<DataSource> source_;
    QString fieldName_;
    QList<QMetaObject::Connection> connections_;
};

class DBEdit : public QLineEdit, public FieldBinding {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& fieldName);
    // Turns what the user types into upper case.
    void setUpperCase(bool on) { upperCase_ = on; }
    // Writes the typed text into the field now (also done on leaving the edit).
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    bool upperCase_ = false;
    bool dirty_ = false;
};

class DBText : public QLabel, public FieldBinding {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& fieldName);
};

class DBCheckBox : public QCheckBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& fieldName);
    QString valueChecked = QStringLiteral("1");
    QString valueUnchecked = QStringLiteral("0");
    std::function<void()> OnClick;  // after the field took the new value

private:
    void refresh();
};

class DBRadioGroup : public RadioGroup, public FieldBinding {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& fieldName);
    // The field value of each item, in item order.
    void setValues(const QStringList& values) {
        values_ = values;
        refresh();
    }
    QStringList values() const { return values_; }
    // From code too, the field follows the group.
    void setItemIndex(int index) override;

protected:
    void storeUserChoice(int index) override;

private:
    void refresh();
    void writeIndex(int index);
    QStringList values_;
};

class DBMemo : public QPlainTextEdit, public FieldBinding {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& fieldName);
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    bool dirty_ = false;
    bool loading_ = false;
};

}  // namespace korva::widgets
