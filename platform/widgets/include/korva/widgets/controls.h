#pragma once
// The small set of plain controls the screens are built from: flat tool
// buttons with a glyph above a bold navy caption, a tool bar to hold them,
// panels, the bevel line, and popup menus whose shortcuts follow the focus.

#include <functional>

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

class QHBoxLayout;

namespace korva::widgets {

class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr) : ToolButton(QString(), parent) {}
    ToolButton(const QString& caption, QWidget* parent);
    // The hint is kept even when not shown, like the screens' designs.
    void setHint(const QString& hint, bool show = true);
    QString hint() const { return hint_; }
    void setGlyph(const QIcon& glyph) { setIcon(glyph); }

    std::function<void()> OnClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Glyph above the caption, both inside the button's height: the caption
    // keeps its descenders and its accelerator's underline.
    void paintEvent(QPaintEvent* event) override;

private:
    QString hint_;
};

// A printer, drawn for the Print buttons.
QIcon printerGlyph();
// A pencil over a sheet, drawn for the buttons that open a record to change it.
QIcon editGlyph();

// The style's standard icon WHICH, decoded when first painted: the style's
// own call decodes every size of the picture at once, which for a screen's
// tool bars (and those of the hidden windows made with it) is a megabyte
// before anything is shown.
QIcon standardGlyph(QStyle::StandardPixmap which);

// A plain push button with an OnClick.
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr) : Button(QString(), parent) {}
    Button(const QString& caption, QWidget* parent);
    std::function<void()> OnClick;
};

class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    void setColor(const QColor& color);
};

// A single line drawn along the bottom of its parent's top strip.
class Bevel : public QFrame {
    Q_OBJECT
public:
    explicit Bevel(QWidget* parent = nullptr);
};

class ToolBar : public QFrame {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ToolButton* addButton(const QString& name, const QString& caption, const QString& hint = {}, bool showHint = true);
    // A blank gap of the given width.
    QWidget* addSeparator(const QString& name, int width);
    void addStretch();

private:
    QHBoxLayout* layout_;
};

// Popup menu whose items carry shortcuts. Attached to an owner control, it
// opens on a right click there, and its shortcuts work while the focus is on
// the owner or inside it; the focused control's own menu is tried first, then
// its parents', up to the form's.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    QAction* addItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> onClick);
    QAction* addSeparatorItem(const QString& name);
    QAction* item(const QString& name) const;

    void attachTo(QWidget* owner);
    // The popup menu attached to a control, or null.
    static PopupMenu* of(const QWidget* owner);

    // Triggers the first enabled, visible item with this shortcut; true when
    // one was found.
    bool dispatchShortcut(const QKeySequence& keys);
};

// The key sequence of a key event, modifiers included (keypad Enter counts as
// Return, as users expect).
QKeySequence keySequenceOf(const QKeyEvent* event);

}  // namespace korva::widgets
