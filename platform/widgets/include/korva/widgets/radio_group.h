#pragma once
// A framed group of radio items in columns, chosen by index. The user's pick
// raises OnEditing (before), then OnChange and OnClick (after); setting the
// index from code raises nothing.

#include <functional>

#include <QGroupBox>
#include <QPointer>
#include <QStringList>

class QGridLayout;
class QRadioButton;

namespace korva::widgets {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    // Items are named "<group>_<index>" after the group.
    void setItems(const QStringList& items, int columns = 1);
    QStringList items() const { return items_; }
    QRadioButton* itemButton(int index) const;

    int itemIndex() const { return index_; }  // -1: none
    virtual void setItemIndex(int index);

    // As the user picking item index (nothing happens while disabled).
    void selectItem(int index);

    std::function<void()> OnEditing, OnChange, OnClick;

protected:
    // Stores the user's pick; the data-aware group writes its field here.
    virtual void storeUserChoice(int index) { setItemIndex(index); }
    void showIndex(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGridLayout* layout_;
    QStringList items_;
    QList<QRadioButton*> buttons_;
    int index_ = -1;
    QPointer<QWidget> enteredFrom_;  // the item that has (or last had) the focus
};

}  // namespace korva::widgets
