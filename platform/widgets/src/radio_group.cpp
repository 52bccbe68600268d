/*
 * Shows a list of texts as radio buttons in a grid and keeps them in step with one selected index,
 * index_, where -1 means none checked. showIndex does the painting for setItems, setItemIndex and
 * clicks, and calls no callback; a click then goes on to selectItem, which does. An event filter
 * on the buttons uses enteredFrom_ to tell focus coming from outside from focus moving inside the
 * group.
 */
#include "korva/widgets/radio_group.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

#include "korva/widgets/guard.h"

namespace korva::widgets {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), layout_(new QGridLayout(this)) {
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (int i = 0; i < buttons_.size(); ++i)
            buttons_[i]->setObjectName(name + QLatin1Char('_') + QString::number(i));
    });
}

void RadioGroup::setItems(const QStringList& items, int columns) {
    qDeleteAll(buttons_);
    buttons_.clear();
    items_ = items;
    // At least one column, or the division and remainder below would divide by zero. With 3
    // columns, item 4 lands in row 1, column 1.
    columns = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QLatin1Char('_') + QString::number(i));
        layout_->addWidget(b, i / columns, i % columns);
        // The button has already toggled itself; undo that and let the
        // group decide, so a refused pick leaves the old item shown.
        connect(b, &QRadioButton::clicked, this, [this, i] {
            showIndex(index_);
            selectItem(i);
        });
        b->installEventFilter(this);
        buttons_.push_back(b);
    }
    // The new buttons start unchecked, so the old index is shown again if the new list still
    // reaches it; index 4 with three items becomes -1.
    showIndex(index_ < items.size() ? index_ : -1);
}

QRadioButton* RadioGroup::itemButton(int index) const {
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void RadioGroup::showIndex(int index) {
    index_ = index >= 0 && index < buttons_.size() ? index : -1;
    for (int i = 0; i < buttons_.size(); ++i) {
        QRadioButton* b = buttons_[i];
        // Qt refuses to uncheck the checked button of an auto-exclusive set, so showing -1 would
        // fail with exclusivity left on.
        b->setAutoExclusive(false);
        b->setChecked(i == index_);
        b->setAutoExclusive(true);
    }
}

void RadioGroup::setItemIndex(int index) { showIndex(index); }

// Coming into the group from outside lands on the checked item, with the
// focus mark drawn however the focus came (Tab, Enter, a shortcut).
bool RadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* b = qobject_cast<QRadioButton*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QRadioButton* checked = itemButton(index_);
        if (b && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            if (QWidget* w = window()) w->setAttribute(Qt::WA_KeyboardFocusChange);
            const bool fromOutside = !enteredFrom_ || !isAncestorOf(enteredFrom_);
            if (checked && checked != b && fromOutside && checked->isEnabled()) {
                // Recorded before setFocus, which can re-enter this filter for the checked button;
                // returning true then drops the first button's event.
                enteredFrom_ = checked;
                checked->setFocus(reason);
                return true;
            }
            b->update();
        }
        enteredFrom_ = b;
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // Switching windows or opening a popup keeps enteredFrom_, so coming back is not taken as
        // a new entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && (!next || !isAncestorOf(next)))
            enteredFrom_ = nullptr;
    }
    return QGroupBox::eventFilter(watched, event);
}

void RadioGroup::selectItem(int index) {
    if (!isEnabled() || index < 0 || index >= buttons_.size()) return;
    runGuarded([&] {
        if (OnEditing) OnEditing();
        // Picking the current item again still runs OnEditing, but stores nothing and skips
        // OnChange and OnClick.
        if (index == index_) return;
        storeUserChoice(index);
        if (OnChange) OnChange();
        if (OnClick) OnClick();
    });
}

}  // namespace korva::widgets
