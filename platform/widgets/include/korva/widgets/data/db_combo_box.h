#pragma once
// A drop-down list bound to a text field: it shows the item equal to the
// field's value (blanks around it ignored; no item when none matches) and
// writes the item the user picks. No free text.

#include <functional>

#include <QComboBox>

#include "korva/widgets/data/data_controls.h"

namespace korva::widgets {

class DBComboBox : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& fieldName);
    // After the user picked an item and the field took it.
    std::function<void()> OnChange;

private:
    void refresh();
    void store(int index);
    bool loading_ = false;
};

}  // namespace korva::widgets
