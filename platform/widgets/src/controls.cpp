/*
 * Builds the small controls that screens are made of: caption buttons with a glyph above the text,
 * coloured panels, tool bars and context menus, with some of the glyphs they show. Buttons and
 * menu items hand a click on to a stored callback. A menu is tied to a widget by attachTo, which
 * records the pair in one table that all menus share, and of finds the menu again from the widget.
 * For keys, keySequenceOf turns a key press into the form that dispatchShortcut compares with the
 * items' shortcuts.
 */
#include "korva/widgets/controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QIconEngine>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

#include "korva/widgets/guard.h"

namespace korva::widgets {

namespace {

// Never destroyed: a plug-in whose host skipped its exit call closes its
// windows from the library's destructor, after the static objects are gone,
// and each owner going away still looks itself up here.
QHash<const QWidget*, QPointer<PopupMenu>>& attachedMenus() {
    static auto* menus = new QHash<const QWidget*, QPointer<PopupMenu>>;
    return *menus;
}

// Stands for a standard icon until something needs its pixels, and then
// decodes only the picture of the size asked: the tool bars' glyphs are
// small, and the style's small picture is one file of a few hundred bytes.
class StandardGlyphEngine : public QIconEngine {
public:
    explicit StandardGlyphEngine(QStyle::StandardPixmap which) : which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon(size).pixmap(size, mode, state);
    }
    // Asked by layouts before any painting: a standard icon scales to any
    // size, so the size asked is the size given.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return full().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("korva-standard-glyph"); }
    QIconEngine* clone() const override { return new StandardGlyphEngine(which_); }

private:
    const QIcon& icon(const QSize& size) {
        // The small picture is fetched at most once. The flag is needed because a style may have
        // none, and a null small_ alone would make every call ask again. If the picture is 16 by
        // 16, a request for 16 by 16 gets it, while 16 by 24 fails on the height and goes to the
        // full icon.
        if (!smallTried_) {
            smallTried_ = true;
            const QPixmap small = QApplication::style()->standardPixmap(which_);
            if (!small.isNull()) small_ = QIcon(small);
            smallSize_ = small.size();
        }
        if (!small_.isNull() && size.width() <= smallSize_.width() && size.height() <= smallSize_.height())
            return small_;
        return full();
    }
    const QIcon& full() {
        if (full_.isNull()) full_ = QApplication::style()->standardIcon(which_);
        return full_;
    }

    QStyle::StandardPixmap which_;
    bool smallTried_ = false;
    QSize smallSize_;
    QIcon small_, full_;
};

}  // namespace

QIcon standardGlyph(QStyle::StandardPixmap which) { return QIcon(new StandardGlyphEngine(which)); }

ToolButton::ToolButton(const QString& caption, QWidget* parent) : QToolButton(parent) {
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
    setMinimumSize(65, 26);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(p);
    connect(this, &QToolButton::clicked, this, guard([this] {
                if (OnClick) OnClick();
            }));
}

// The ampersand marks the mnemonic and is not drawn, so it is left out of the width. The 17 added
// with an icon matches paintEvent: one free row and a glyph of 16 above the text. With a font 15
// high, a caption 60 wide gives 72 by 32 with an icon and 72 by 26 without.
QSize ToolButton::sizeHint() const {
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(QString(text()).remove(QLatin1Char('&')));
    const int height = icon().isNull() ? std::max(26, fm.height() + 6) : std::max(26, fm.height() + 17);
    return {std::max(65, textWidth + 12), height};
}

QSize ToolButton::minimumSizeHint() const { return sizeHint(); }

// The style draws only the button's frame, from a copy of the option without text and icon; glyph
// and caption are then placed by hand to fit the height sizeHint asks for.
void ToolButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    QStyleOptionToolButton panel = opt;
    panel.text.clear();
    panel.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, panel);

    const QFontMetrics fm(font());
    const QRect r = rect();
    const bool down = opt.state & (QStyle::State_Sunken | QStyle::State_On);
    const QPoint shift = down ? QPoint(1, 1) : QPoint();
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : QIcon::Normal;
    QRect textRect = r;
    if (!icon().isNull()) {
        // The glyph takes the height the caption leaves, between 8 and 16 pixels. At 32 high with
        // a font of 15 it gets 16 and covers rows 1 to 16, leaving rows 17 to 31 for the text; at
        // 26 high it shrinks to 10.
        const int side = std::clamp(r.height() - fm.height() - 1, 8, 16);
        const QRect glyph(r.center().x() - side / 2 + 1, 1, side, side);
        icon().paint(&p, glyph.translated(shift), Qt::AlignCenter, mode);
        textRect = QRect(r.left(), glyph.bottom() + 1, r.width(), r.bottom() - glyph.bottom());
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(textRect.translated(shift), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

// Painted back to front, so the order matters: the body covers the lower edge of the upper sheet,
// and the lower sheet lies over the body.
QIcon printerGlyph() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(64, 64, 64);
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);  // paper going in
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(1, 6, 13, 6);  // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);  // paper coming out
    p.setPen(QColor(0, 128, 0));
    p.drawPoint(12, 8);  // lamp
    p.setPen(ink);
    p.drawLine(5, 12, 9, 12);
    p.end();
    return QIcon(pm);
}

QIcon editGlyph() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    const QRectF sheet(2.5, 1.5, 13, 18);
    p.drawRect(sheet);
    for (int line = 1; line <= 3; ++line)
        p.drawLine(QPointF(sheet.left() + 3, sheet.top() + 4 * line),
                   QPointF(sheet.right() - 3, sheet.top() + 4 * line));
    // The pencil across the sheet's corner, point down to the left.
    p.translate(14.5, 14.5);
    // From here shapes are given upright around the origin and turned by the painter. The tip at
    // (0, 8.5) turns to about (-6, 6) and so lands near (8.5, 20.5) on the pixmap.
    p.rotate(45);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(240, 180, 0));
    p.drawRect(QRectF(-2.5, -9, 5, 13));  // body
    p.setBrush(QColor(230, 120, 120));
    p.drawRect(QRectF(-2.5, -11.5, 5, 2.5));  // eraser
    p.setBrush(QColor(245, 222, 179));
    p.drawPolygon(QPolygonF({QPointF(-2.5, 4), QPointF(2.5, 4), QPointF(0, 8.5)}));  // point
    p.end();
    return QIcon(pm);
}

void ToolButton::setHint(const QString& hint, bool show) {
    hint_ = hint;
    setToolTip(show ? hint : QString());
}

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAutoDefault(false);  // Enter belongs to the screen's own handling
    connect(this, &QPushButton::clicked, this, guard([this] {
                if (OnClick) OnClick();
            }));
}

Panel::Panel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }

// Without the auto fill a child widget leaves its background to its parent, and the colour would
// not show.
void Panel::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

Bevel::Bevel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setFixedHeight(3);
}

ToolBar::ToolBar(QWidget* parent) : QFrame(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

// Buttons, gaps and stretches share one row in the order they are added. The bar is the button's
// parent and owns it, so the caller need not delete it.
ToolButton* ToolBar::addButton(const QString& name, const QString& caption, const QString& hint, bool showHint) {
    auto* b = new ToolButton(caption, this);
    b->setObjectName(name);
    b->setHint(hint, showHint);
    layout_->addWidget(b);
    return b;
}

QWidget* ToolBar::addSeparator(const QString& name, int width) {
    auto* gap = new QWidget(this);
    gap->setObjectName(name);
    gap->setFixedWidth(width);
    layout_->addWidget(gap);
    return gap;
}

void ToolBar::addStretch() { layout_->addStretch(1); }

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent) {}

QAction* PopupMenu::addItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                            std::function<void()> onClick) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    // Shown in the menu; dispatched by the key router, not by Qt's shortcut
    // map, so two menus on the focus path may share a key.
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetShortcut);
    if (onClick) connect(a, &QAction::triggered, a, guard(std::move(onClick)));
    addAction(a);
    return a;
}

QAction* PopupMenu::addSeparatorItem(const QString& name) {
    QAction* a = addSeparator();
    a->setObjectName(name);
    return a;
}

QAction* PopupMenu::item(const QString& name) const {
    for (QAction* a : actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void PopupMenu::attachTo(QWidget* owner) {
    auto& menus = attachedMenus();
    // Only an owner not yet in the table gets the cleanup, so replacing its menu does not connect
    // it again. The connection has no context object and therefore outlives the menu. The owner is
    // already partly destroyed when it fires, so its pointer serves only as a key.
    if (!menus.contains(owner)) connect(owner, &QObject::destroyed, [owner] { attachedMenus().remove(owner); });
    menus.insert(owner, this);
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this, [this, owner](const QPoint& pos) {
        QWidget* from = owner;
        // A scroll area reports the position in its viewport's coordinates, so mapping from the
        // area itself would be off by its frame and headers.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(owner)) from = area->viewport();
        popup(from->mapToGlobal(pos));
    });
}

// Null both for a widget without an entry and for one whose menu has been deleted, since the table
// holds guarded pointers.
PopupMenu* PopupMenu::of(const QWidget* owner) { return attachedMenus().value(owner); }

bool PopupMenu::dispatchShortcut(const QKeySequence& keys) {
    for (QAction* a : actions()) {
        // A hidden or disabled item does not block its key: the search goes on, and a later item
        // with the same shortcut may run. At most one item is triggered.
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->shortcut() != keys) continue;
        a->trigger();
        return true;
    }
    return false;
}

// A modifier pressed alone gives an empty sequence. Keypad Enter counts as Return and the keypad
// flag is dropped, so Ctrl with keypad Enter gives the same Ctrl+Return as the main key.
QKeySequence keySequenceOf(const QKeyEvent* event) {
    int key = event->key();
    switch (key) {
        case Qt::Key_unknown:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr: return {};
        case Qt::Key_Enter: key = Qt::Key_Return; break;
        default: break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

}  // namespace korva::widgets
