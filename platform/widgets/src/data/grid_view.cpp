#include "korva/widgets/data/grid_view.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include "cell_texts.h"
#include "grid_model.h"
#include "korva/dataset/errors.h"
#include "korva/widgets/data/grid_layouts.h"
#include "korva/widgets/grid_texts.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/number_format.h"

namespace korva::widgets {

namespace {

constexpr int kFooterHeight = 20;

// The drop-down of a list cell: the list's rows with a key (a row without
// one is no choice), showing the list's columns with their captions when the
// column names them, sized to its content.
void fillListEditor(QComboBox& combo, const GridColumn& column) {
    auto* items = new QStandardItemModel(&combo);
    std::vector<GridColumn::ListColumn> shown = column.lookupListColumns;
    if (shown.empty()) shown.push_back({column.lookupDisplayField, QString()});
    items->setColumnCount(static_cast<int>(shown.size()));
    for (std::size_t c = 0; c < shown.size(); ++c)
        items->setHeaderData(static_cast<int>(c), Qt::Horizontal, shown[c].caption);
    DataSource* list = column.lookupSource;
    dataset::Query* q = list ? list->dataSet() : nullptr;
    if (q && q->active()) {
        dataset::Field* key = q->findField(column.lookupKeyField.toStdString());
        std::vector<dataset::Field*> fields;
        for (const auto& c : shown) fields.push_back(q->findField(c.field.toStdString()));
        for (std::size_t i = 0; key && q->rowExists(i); ++i) {
            const auto& values = q->row(i).values;
            if (values[key->index()].isNull()) continue;
            QList<QStandardItem*> row;
            for (dataset::Field* f : fields)
                row.push_back(new QStandardItem(f ? QString::fromStdString(values[f->index()].toString()) : QString()));
            row.front()->setData(QString::fromStdString(values[key->index()].toString()), Qt::UserRole);
            items->appendRow(row);
        }
    }
    combo.setModel(items);
    combo.setModelColumn(0);
    auto* table = new QTableView(&combo);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->horizontalHeader()->setVisible(!column.lookupListColumns.empty());
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    combo.setView(table);
    table->resizeColumnsToContents();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    int width = 0;
    for (int c = 0; c < items->columnCount(); ++c) width += table->columnWidth(c) + 8;
    table->setMinimumWidth(width + table->verticalScrollBar()->sizeHint().width());
}

bool isClearKey(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace) &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

// A list cell's editor, which Delete and Backspace empty when its column
// allows it.
class ListCellEditor : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onClear;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (onClear && isClearKey(*event)) {
            onClear();
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
};

// List cells edit through a drop-down of the list's rows; the pick itself
// commits. Other cells use the standard editors.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridView& view, GridModel& model) : QStyledItemDelegate(&view), view_(view), model_(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const GridColumn* column = view_.columns().at(static_cast<std::size_t>(index.column()));
        if (column->kind != GridColumn::Kind::Lookup) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new ListCellEditor(parent);
        combo->setObjectName(column->objectName() + QStringLiteral("_Editor"));
        if (column->clearable)
            combo->onClear = [this, combo, cell = QPersistentModelIndex(index)] {
                // Closed first, so that nothing of the editor's own is written.
                Q_EMIT const_cast<GridDelegate*>(this)->closeEditor(combo, QAbstractItemDelegate::NoHint);
                view_.clearListCell(cell);
            };
        // The cell keeps its width; only the opened list is as wide as its rows.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(1);
        combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        fillListEditor(*combo, *column);
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<GridDelegate*>(this);
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        return combo;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        // Never over the next column.
        QRect r = editor->geometry();
        if (r.width() > option.rect.width() || r.left() < option.rect.left()) editor->setGeometry(option.rect);
    }
    // Check boxes sit in the middle of their cell and a click anywhere in
    // the cell (or Space on it) ticks them, as the original grids did.
    void paint(QPainter* painter, const QStyleOptionViewItem& given, const QModelIndex& index) const override {
        // In a grid that selects whole rows, the cell that holds the focus
        // keeps its own colours inside a frame of the selection's colour:
        // on a row all in that colour it could not be told apart.
        QStyleOptionViewItem option = given;
        const bool focusedCell = view_.selectionBehavior() == QAbstractItemView::SelectRows &&
                                 (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
        if (focusedCell) option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        paintCell(painter, option, index);
        if (focusedCell) {
            painter->save();
            painter->setPen(QPen(view_.gridStyle().selection, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }
    // A text cell as the style paints it (its panel, selection and focus),
    // the text drawn from the laid-out texts kept between paints. A text
    // of several lines, or a cell tall enough to wrap one, or one being
    // edited, is left to the style.
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool oneLine = !opt.text.contains(QLatin1Char('\n')) && !(opt.state & QStyle::State_Editing) &&
                             (!(opt.features & QStyleOptionViewItem::WrapText) ||
                              opt.rect.height() < 2 * opt.fontMetrics.lineSpacing());
        if (!oneLine || !(opt.features & QStyleOptionViewItem::HasDisplay) ||
            (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)))
            return QStyledItemDelegate::paint(painter, option, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // Without text or focus the item is its panel alone.
        if (opt.state & QStyle::State_HasFocus)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        else
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        if (text.isEmpty()) return;
        // The style's margins, alignment and colours.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText& laidOut = texts_.shown(text, opt.font, room.width(), opt.textElideMode);
        // As the style places a line: across within the room, by fractions
        // of a pixel; down by whole pixels.
        const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        const qreal spare = room.width() - laidOut.size().width();
        const qreal x = room.x() + ((align & Qt::AlignRight) ? spare : (align & Qt::AlignHCenter) ? spare / 2 : 0);
        const int y = QStyle::alignedRect(Qt::LayoutDirectionAuto, align & Qt::AlignVertical_Mask,
                                          laidOut.size().toSize(), room)
                          .top();
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->setClipRect(opt.rect, Qt::IntersectClip);
        painter->drawStaticText(QPointF(x, y), laidOut);
        painter->restore();
    }
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid()) return paintText(painter, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, opt.widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, opt.widget));
        box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid() || !(index.flags() & Qt::ItemIsUserCheckable))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                           option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        return model->setData(index, state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString(), Qt::UserRole));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentData(Qt::UserRole).toString(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    GridView& view_;
    GridModel& model_;
    mutable CellTexts texts_;
};

std::optional<bool> parseFlag(const QString& v) {
    const QString t = v.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true")) return true;
    if (t == QLatin1String("0") || t == QLatin1String("false")) return false;
    return std::nullopt;
}

}  // namespace

// --- style ----------------------------------------------------------------------

GridStyle GridStyle::windowsStandard() {
    GridStyle s;
    s.content = Qt::white;
    s.contentOdd = Qt::white;
    s.contentEven = QColor(241, 240, 237);
    s.contentText = Qt::black;
    s.header = QColor(222, 222, 188);
    s.headerText = Qt::black;
    s.footer = QColor(212, 208, 200);
    s.footerText = Qt::black;
    s.selection = QColor(10, 36, 106);
    s.selectionText = Qt::white;
    s.inactive = QColor(10, 36, 106);
    s.inactiveText = Qt::white;
    s.fontFamily = QStringLiteral("Verdana");
    s.fontPointSize = 8;
    return s;
}

// --- footer ---------------------------------------------------------------------

class GridView::Footer : public QWidget {
public:
    explicit Footer(GridView& view) : QWidget(&view), view_(view) { setObjectName(QStringLiteral("Footer")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const GridStyle& s = view_.gridStyle();
        p.fillRect(rect(), s.footer);
        p.setPen(s.footerText);
        for (const auto& summary : view_.summaries_) {
            if (!summary.column || !summary.column->visible()) continue;
            const int i = summary.column->index();
            const QRect cell(view_.horizontalHeader()->sectionViewportPosition(i), 0,
                             view_.horizontalHeader()->sectionSize(i), height());
            p.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, view_.footerText(summary.column));
        }
        // A sum reads every row; the grid shows them after this paint.
        view_.catchUp();
    }

private:
    GridView& view_;
};

// --- column ---------------------------------------------------------------------

GridColumn::GridColumn(GridView* view, const QString& field) : QObject(view), fieldName(field), view_(view) {}

void GridColumn::setCaption(const QString& caption) {
    caption_ = caption;
    view_->columnChanged(this);
}

void GridColumn::setVisible(bool visible) {
    visible_ = visible;
    view_->columnChanged(this);
}

int GridColumn::width() const { return width_; }

void GridColumn::setWidth(int width) {
    width_ = width;
    view_->columnChanged(this);
}

int GridColumn::index() const {
    const auto& cols = view_->columns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == this) return static_cast<int>(i);
    return -1;
}

void GridColumn::setCheckBox(const QString& checked, const QString& unchecked) {
    kind = Kind::CheckBox;
    checkedValue = checked;
    uncheckedValue = unchecked;
}

void GridColumn::setLookup(DataSource* list, const QString& keyField, const QString& displayField) {
    kind = Kind::Lookup;
    lookupSource = list;
    lookupKeyField = keyField;
    lookupDisplayField = displayField;
    auto forget = [this] {
        view_->model_->forgetLookups();
        view_->viewport()->update();
    };
    if (list) {
        connect(list, &DataSource::rebound, this, forget);
        connect(list, &DataSource::openedOrClosed, this, forget);
        connect(list, &DataSource::rowsChanged, this, forget);
        connect(list, &DataSource::fieldChanged, this, forget);
    }
    forget();
}

// --- view -----------------------------------------------------------------------

GridView::GridView(QWidget* parent) : QTableView(parent), model_(new GridModel(*this)) {
    setModel(model_);
    setItemDelegate(new GridDelegate(*this, *model_));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(true);
    // Tab goes on to the next control; the arrows move between cells.
    setTabKeyNavigation(false);
    // A row holds one line: a text wider than its column is cut with "…"
    // where it no longer fits, never wrapped at a dot or a space.
    setWordWrap(false);
    setGridStyle(GridStyle());
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int oldSize, int newSize) {
        if (!sizing_) userResized(section, oldSize, newSize);
    });

    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        followDataSet();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (fitContent_) fitToContent();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (following_ || !current.isValid()) return;
        dataset::Query* q = model_->query();
        if (!q || !q->active() || q->currentIndex() == current.row()) return;
        if (!runGuarded([&] { q->setRecNo(current.row() + 1); }))
            QTimer::singleShot(0, this, [this] { followDataSet(); });  // refused: back to the record
    });
    connect(this, &QAbstractItemView::doubleClicked, this, guard([this] {
                if (OnDblClick) OnDblClick();
            }));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, guard([this](int section) {
                if (OnTitleClick && section >= 0 && section < static_cast<int>(columns_.size()))
                    OnTitleClick(*columns_[static_cast<std::size_t>(section)]);
            }));
}

GridView::~GridView() = default;

void GridView::setDataSource(DataSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        auto reread = [this] {
            model_->reset();
            if (footer_) footer_->update();
        };
        connect(source, &DataSource::rebound, this, reread);
        connect(source, &DataSource::openedOrClosed, this, reread);
        connect(source, &DataSource::rowsChanged, this, reread);
        connect(source, &DataSource::scrolled, this, [this] {
            model_->sync();
            followDataSet();
        });
        auto current = [this] {
            if (dataset::Query* q = model_->query()) model_->recordChanged(static_cast<int>(q->currentIndex()));
            if (footer_) footer_->update();
            catchUp();
        };
        connect(source, &DataSource::fieldChanged, this, current);
        connect(source, &DataSource::stateChanged, this, current);
    }
    model_->reset();
}

GridColumn* GridView::addColumn(const QString& name, const QString& fieldName, const QString& caption, int width) {
    auto* c = new GridColumn(this, fieldName);
    c->setObjectName(name);
    c->caption_ = caption;
    c->width_ = width;
    columns_.push_back(c);
    model_->columnsChanged();
    return c;
}

GridColumn* GridView::column(const QString& key) const {
    for (GridColumn* c : columns_)
        if (c->objectName() == key) return c;
    for (GridColumn* c : columns_)
        if (c->fieldName.compare(key, Qt::CaseInsensitive) == 0) return c;
    for (GridColumn* c : columns_)
        if (QString(c->caption()).remove(QLatin1Char('&')) == key) return c;
    return nullptr;
}

GridColumn* GridView::requireColumn(const QString& key) const {
    if (GridColumn* c = column(key)) return c;
    throw std::runtime_error("Grid " + objectName().toStdString() + " has no column " + key.toStdString());
}

void GridView::columnChanged(GridColumn* column) {
    const int i = column->index();
    if (i < 0) return;
    setColumnHidden(i, !column->visible());
    layoutWidths();
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, i, i);
    if (footer_) footer_->update();
}

void GridView::applyColumnLayout() {
    for (std::size_t i = 0; i < columns_.size(); ++i) setColumnHidden(static_cast<int>(i), !columns_[i]->visible());
    if (fitContent_)
        fitToContent();
    else
        layoutWidths();
}

namespace {
constexpr int kNarrowest = 16;
int floorOf(const GridColumn* c) { return std::max(c->minWidth, kNarrowest); }

// The least width that shows section I's caption whole in the header's own
// font and style: designed widths were measured for one font, and the
// font found on the machine may be wider.
int captionWidth(const QHeaderView* header, int i) {
    return header->isHidden() ? 0 : std::max(header->sectionSizeHint(i), 0);
}

// Floors that show every caption whole: each column's minimum or its
// caption, whichever is wider. Where they do not all fit in ROOM, the
// minimums give way in proportion (never the captions).
std::vector<int> captionFloors(const std::vector<int>& minimums, const std::vector<int>& captions, int room) {
    auto floorsAt = [&](double scale) {
        std::vector<int> out;
        for (std::size_t k = 0; k < minimums.size(); ++k)
            out.push_back(std::max(captions[k], static_cast<int>(minimums[k] * scale)));
        return out;
    };
    auto total = [](const std::vector<int>& v) {
        long t = 0;
        for (int x : v) t += x;
        return t;
    };
    if (total(floorsAt(1.0)) <= room) return floorsAt(1.0);
    double fits = 0, overflows = 1;
    for (int step = 0; step < 20; ++step) {
        const double scale = (fits + overflows) / 2;
        (total(floorsAt(scale)) <= room ? fits : overflows) = scale;
    }
    return floorsAt(fits);
}

// Shares of ROOM in proportion to DESIGN, none below its floor: a column
// whose share would fall under its floor gets the floor, and the others
// share what is left in their own proportions. Rounded so the shares add up
// to ROOM exactly (unless the floors alone exceed it).
std::vector<int> proportionalShares(const std::vector<int>& design, const std::vector<int>& floors, int room) {
    const std::size_t n = design.size();
    std::vector<bool> floored(n, false);
    std::vector<double> share(n, 0.0);
    for (bool settled = false; !settled;) {
        settled = true;
        double left = room, weight = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (floored[i])
                left -= floors[i];
            else
                weight += std::max(design[i], 1);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (floored[i]) {
                share[i] = floors[i];
                continue;
            }
            share[i] = weight > 0 ? left * std::max(design[i], 1) / weight : 0;
            if (share[i] < floors[i]) {
                floored[i] = true;
                settled = false;
            }
        }
    }
    std::vector<int> out(n, 0);
    double edge = 0;
    int placed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        edge += share[i];
        out[i] = std::max(static_cast<int>(edge + 0.5) - placed, floors[i]);
        placed += out[i];
    }
    return out;
}
}  // namespace

// Section sizes from the designed widths: as designed, or scaled to share
// the viewport's width in the same proportions. Where the captions fit side
// by side, no column is narrower than its caption (designs were measured in
// one font, and the font found may be wider): the room a caption takes comes
// from the others, which keep their proportions, their minimums giving way
// if need be. A grid too narrow for its captions shrinks every column in
// proportion, down to its minimum.
void GridView::layoutWidths() {
    std::vector<int> shown;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (!isColumnHidden(static_cast<int>(i))) shown.push_back(static_cast<int>(i));
    std::vector<int> sizes(columns_.size(), 0);
    const int room = viewport()->width();
    std::vector<int> design, floors;
    for (int i : shown) {
        design.push_back(columns_[static_cast<std::size_t>(i)]->width());
        floors.push_back(floorOf(columns_[static_cast<std::size_t>(i)]));
    }
    // Captions stay whole wherever they fit side by side, also in a grid a
    // little narrower than its design (a window's side buttons, a wider
    // font): the other columns and the minimums give way first.
    std::vector<int> captions;
    long captionTotal = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        captions.push_back(std::max(kNarrowest, captionWidth(horizontalHeader(), shown[k])));
        captionTotal += captions.back();
    }
    if (!fillWidth_ || captionTotal <= room)
        floors = captionFloors(floors, captions, fillWidth_ ? room : std::numeric_limits<int>::max());
    if (fillWidth_ && !shown.empty() && room > 0) {
        const std::vector<int> shares = proportionalShares(design, floors, room);
        for (std::size_t k = 0; k < shown.size(); ++k) sizes[static_cast<std::size_t>(shown[k])] = shares[k];
    } else {
        for (std::size_t k = 0; k < shown.size(); ++k)
            sizes[static_cast<std::size_t>(shown[k])] = std::max(design[k], floors[k]);
    }
    // A last column the header stretches over the room left keeps that
    // width: set back to its own, it would be stretched again at once, and
    // the grid painted twice at every reading of its list.
    const bool stretched = !fillWidth_ && isVisible() && horizontalHeader()->stretchLastSection() &&
                           horizontalHeader()->length() == viewport()->width();
    sizing_ = true;
    for (int i : shown) {
        const int wanted = sizes[static_cast<std::size_t>(i)];
        const int size = horizontalHeader()->sectionSize(i);
        if (size != wanted && !(stretched && i == shown.back() && size > wanted))
            horizontalHeader()->resizeSection(i, wanted);
    }
    sizing_ = false;
}

// Each shown column as wide as its caption and the texts of the rows held
// (at most a few pages are looked at); the widest text column gets the rest.
void GridView::fitToContent() {
    constexpr int kRowsLooked = 200;
    const QFontMetrics cells(font());
    const QFontMetrics titles(horizontalHeader()->font());
    const int rows = std::min(model_->rowCount(), kRowsLooked);
    int spare = -1, spareWidth = -1, used = 0;
    std::vector<int> widths(columns_.size(), 0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (isColumnHidden(static_cast<int>(i))) continue;
        const GridColumn* c = columns_[i];
        int w = titles.horizontalAdvance(c->caption()) + 16;
        bool text = c->kind == GridColumn::Kind::Text;
        for (int r = 0; r < rows; ++r) {
            const korva::Variant v = model_->value(r, c);
            if (v.kind() == korva::Variant::Kind::Integer || v.kind() == korva::Variant::Kind::Float) text = false;
            w = std::max(w, cells.horizontalAdvance(model_->text(r, c)) + 10);
        }
        widths[i] = w;
        used += w;
        if (text && w > spareWidth) {
            spare = static_cast<int>(i);
            spareWidth = w;
        }
    }
    if (spare >= 0 && viewport()->width() > used) widths[static_cast<std::size_t>(spare)] += viewport()->width() - used;
    sizing_ = true;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (isColumnHidden(static_cast<int>(i))) continue;
        columns_[i]->width_ = widths[i];
        horizontalHeader()->resizeSection(static_cast<int>(i), widths[i]);
    }
    sizing_ = false;
}

// The user dragged a column's edge. Filling the width, the neighbour on the
// right gives or takes the difference, so the others stay where they are.
void GridView::userResized(int section, int oldSize, int newSize) {
    if (section < 0 || section >= static_cast<int>(columns_.size())) return;
    // Hiding a column and stretching the last one resize sections too; neither
    // is the user's choice of width, and the designed width must survive them.
    if (isColumnHidden(section) || newSize <= 0) return;
    if (horizontalHeader()->stretchLastSection()) {
        int last = static_cast<int>(columns_.size()) - 1;
        while (last >= 0 && isColumnHidden(last)) --last;
        if (section == last) return;
    }
    if (fillWidth_) {
        int next = section + 1;
        while (next < static_cast<int>(columns_.size()) && isColumnHidden(next)) ++next;
        if (next < static_cast<int>(columns_.size())) {
            const GridColumn* n = columns_[static_cast<std::size_t>(next)];
            const int wanted = horizontalHeader()->sectionSize(next) - (newSize - oldSize);
            sizing_ = true;
            horizontalHeader()->resizeSection(next, std::max(wanted, floorOf(n)));
            sizing_ = false;
        }
        // The shares as they stand now become the design.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!isColumnHidden(static_cast<int>(i)))
                columns_[i]->width_ = horizontalHeader()->sectionSize(static_cast<int>(i));
    } else {
        columns_[static_cast<std::size_t>(section)]->width_ = newSize;
    }
    if (remembersWidths) {
        widthsDirty_ = true;
        QTimer::singleShot(400, this, [this] { saveWidths(); });
    }
}

void GridView::saveWidths() {
    if (!widthsDirty_) return;
    widthsDirty_ = false;
    std::vector<std::pair<QString, int>> widths;
    for (const GridColumn* c : columns_) widths.emplace_back(c->objectName(), c->width());
    GridLayouts::save(*this, widths);
}

void GridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (!widthsLoaded_ && remembersWidths) {
        widthsLoaded_ = true;
        for (const auto& [name, width] : GridLayouts::load(*this))
            for (GridColumn* c : columns_)
                if (c->objectName() == name && width > 0) c->width_ = width;
        layoutWidths();
    }
}

void GridView::hideEvent(QHideEvent* event) {
    saveWidths();
    QTableView::hideEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // A cell editor's Tab ends the edit and leaves the grid with it.
    const bool leave = !tabKeyNavigation() &&
                       (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem);
    QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave) QTableView::focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

void GridView::setColumnsFillWidth(bool on) {
    fillWidth_ = on;
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(!on);
    layoutWidths();
}

void GridView::setColumnsFitContent(bool on) {
    fitContent_ = on;
    horizontalHeader()->setStretchLastSection(!on);
    if (on) fitToContent();
}

void GridView::setReadOnly(bool on) {
    readOnly_ = on;
    viewport()->update();
}

void GridView::setGridStyle(const GridStyle& style) {
    style_ = style;
    QPalette p = palette();
    p.setColor(QPalette::Base, style.content);
    p.setColor(QPalette::Text, style.contentText);
    p.setColor(QPalette::Active, QPalette::Highlight, style.selection);
    p.setColor(QPalette::Active, QPalette::HighlightedText, style.selectionText);
    p.setColor(QPalette::Inactive, QPalette::Highlight, style.inactive);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, style.inactiveText);
    setPalette(p);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
                                          .arg(style.header.name(), style.headerText.name()));
    if (!style.fontFamily.isEmpty()) {
        QFont f(style.fontFamily);
        if (style.fontPointSize > 0) f.setPointSize(style.fontPointSize);
        setFont(f);
    }
    viewport()->update();
}

void GridView::addFooterSum(GridColumn* column, const QString& format) {
    summaries_.push_back({column, false, format});
    if (!footer_) {
        footer_ = new Footer(*this);
        footer_->show();
    }
    updateGeometries();
}

void GridView::addFooterCount(GridColumn* column, const QString& format) {
    addFooterSum(column, format);
    summaries_.back().count = true;
}

double GridView::footerValue(const GridColumn* column) const {
    dataset::Query* q = model_->query();
    if (!q || !q->active()) return 0;
    for (const auto& s : summaries_) {
        if (s.column != column) continue;
        // A summary covers every row of the list, so it reads them all.
        double total = 0;
        for (std::size_t i = 0; q->rowExists(i); ++i)
            total += s.count ? 1 : model_->value(static_cast<int>(i), column).toDouble();
        return total;
    }
    return 0;
}

QString GridView::footerText(const GridColumn* column) const {
    for (const auto& s : summaries_)
        if (s.column == column) {
            QString text;
            runGuarded([&] { text = formatFloat(s.format, footerValue(column)); });
            return text;
        }
    return {};
}

void GridView::placeFooter() {
    if (!footer_) return;
    const QRect vp = viewport()->geometry();
    footer_->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), kFooterHeight);
    footer_->update();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFooter();
    if (fitContent_)
        fitToContent();
    else if (fillWidth_)
        layoutWidths();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    // The table sets its margins for its headers; the footer takes the bottom.
    if (footer_) {
        const QMargins m = viewportMargins();
        if (m.bottom() != kFooterHeight) setViewportMargins(m.left(), m.top(), m.right(), kFooterHeight);
    }
    placeFooter();
    scheduleFill();
    // The viewport narrows when the vertical scroll bar comes.
    if ((fillWidth_ || fitContent_) && !sizing_) {
        int total = 0;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!isColumnHidden(static_cast<int>(i))) total += horizontalHeader()->sectionSize(static_cast<int>(i));
        if (total != viewport()->width())
            QTimer::singleShot(0, this, [this] {
                if (fitContent_)
                    fitToContent();
                else
                    layoutWidths();
            });
    }
}

void GridView::scheduleFill() {
    if (fillPending_) return;
    fillPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fillPending_ = false;
        fillViewport();
    });
}

void GridView::catchUp() {
    if (model_->holdsUnshownRows()) scheduleFill();
}

// Qt fetches more only while the last row of column 0 is visible, which a
// hidden first column never is; look at the first shown column instead.
// Rows the query holds already are shown whatever the viewport: they cost
// no reading, and a person must be able to reach them.
void GridView::fillViewport() {
    if (model_->holdsUnshownRows()) model_->sync();
    int col = 0;
    while (col < static_cast<int>(columns_.size()) && isColumnHidden(col)) ++col;
    if (col >= static_cast<int>(columns_.size())) return;
    for (int guardRounds = 0; guardRounds < 100 && model_->canFetchMore({}); ++guardRounds) {
        const int last = model_->rowCount() - 1;
        if (last >= 0 && !viewport()->rect().intersects(visualRect(model_->index(last, col)))) return;
        const int before = model_->rowCount();
        model_->fetchMore({});
        if (model_->rowCount() == before) return;
    }
}

// Enter on a row being edited (no cell editor open) stores the row.
// A cell already empty stays as it is: nothing is stored.
bool GridView::clearListCell(const QModelIndex& index) {
    if (!index.isValid()) return false;
    const GridColumn* column = columns_.at(static_cast<std::size_t>(index.column()));
    if (column->kind != GridColumn::Kind::Lookup || !column->clearable || !(index.flags() & Qt::ItemIsEditable))
        return false;
    if (model_->value(index.row(), column).isNull()) return true;
    model_->writeCell(index.row(), column, korva::Variant());
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (isClearKey(*event) && state() != QAbstractItemView::EditingState && clearListCell(currentIndex())) {
        event->accept();
        return;
    }
    dataset::Query* q = model_->query();
    if (enter && state() != QAbstractItemView::EditingState && q && q->active() &&
        q->state() != dataset::DataSetState::Browse) {
        runGuarded([q] { q->post(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    catchUp();
    if (model_->rowCount() == 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
                   gridText(GridText::NoDataInfo));
    }
}

void GridView::followDataSet() {
    dataset::Query* q = model_->query();
    if (!q || !q->active() || following_) return;
    const auto row = q->currentIndex();
    if (row < 0 || row >= model_->rowCount()) return;
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    if (col < 0 || isColumnHidden(col)) {
        col = 0;
        while (col < static_cast<int>(columns_.size()) && isColumnHidden(col)) ++col;
    }
    if (col >= static_cast<int>(columns_.size())) return;
    following_ = true;
    setCurrentIndex(model_->index(static_cast<int>(row), col));
    following_ = false;
}

QString GridView::cellText(int row, const GridColumn* column) const { return model_->text(row, column); }

// Scripts count and reach rows as a person does, through what the grid
// shows: it takes in more only while it says it can, as when scrolled to
// its end. A grid that lost track of rows the query holds shows them to
// neither.
void GridView::fetchShownTo(int row) {
    while (row >= model_->rowCount() && model_->canFetchMore({})) {
        const int before = model_->rowCount();
        model_->fetchMore({});
        if (model_->rowCount() == before) return;
    }
}

int GridView::gridRowCount() {
    dataset::Query* q = model_->query();
    if (!q || !q->active()) return 0;
    // Scrolled to the end at once: one read of the rest, not page by page.
    if (model_->canFetchMore({})) q->recordCount();
    fetchShownTo(std::numeric_limits<int>::max());
    return model_->rowCount();
}

int GridView::gridCurrentRow() const {
    dataset::Query* q = model_->query();
    return q && q->active() ? static_cast<int>(q->currentIndex()) : -1;
}

void GridView::setGridRow(int row) {
    if (row >= 0) fetchShownTo(row);
    if (row < 0 || row >= model_->rowCount())
        throw std::runtime_error("Grid " + objectName().toStdString() + " shows no row " + std::to_string(row) +
                                 " (it shows " + std::to_string(model_->rowCount()) + ")");
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    while (col < static_cast<int>(columns_.size()) - 1 && isColumnHidden(col)) ++col;
    setCurrentIndex(model_->index(row, col));
}

void GridView::activateGridRow() {
    if (OnDblClick) runGuarded(OnDblClick);
}

void GridView::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    // Cell editors are the viewport's own children while they are open.
    const auto editors = viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* editor : editors) {
        if (!editor->isVisible()) continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::editGridCell(const QString& key, const QString& text) {
    GridColumn* c = requireColumn(key);
    dataset::Query* q = model_->query();
    // The cell a person would type into: on the row the grid shows as current.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (!q || !q->active() || row < 0)
        throw std::runtime_error("Grid " + objectName().toStdString() + " shows no current row");
    korva::Variant v;
    switch (c->kind) {
        case GridColumn::Kind::CheckBox: {
            const auto flag = parseFlag(text);
            if (!flag) throw std::runtime_error("A check-box cell takes 0 or 1, not " + text.toStdString());
            v = korva::Variant((*flag ? c->checkedValue : c->uncheckedValue).toStdString());
            break;
        }
        case GridColumn::Kind::Lookup: {
            bool found = text.isEmpty();
            for (const auto& [k, shown] : model_->lookupItems(c))
                if (shown == text) {
                    v = k;
                    found = true;
                    break;
                }
            if (!found)
                throw std::runtime_error("The list of " + c->objectName().toStdString() + " has no \"" +
                                         text.toStdString() + "\"");
            break;
        }
        case GridColumn::Kind::Text: {
            dataset::Field* f = q->findField(c->fieldName.toStdString());
            if (f && dataset::isNumeric(f->type()) && !text.trimmed().isEmpty()) {
                const auto number = parseNumber(text);
                if (!number) throw std::runtime_error("\"" + text.toStdString() + "\" is not a number");
                v = korva::Variant(*number);
            } else if (!text.isEmpty()) {
                v = korva::Variant(text.toStdString());
            }
            break;
        }
    }
    model_->writeCell(row, c, v);
}

QString GridView::gridCellText(const QString& key) {
    GridColumn* c = requireColumn(key);
    // What the grid shows on its current row; nothing when it shows none.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row < 0) return {};
    if (c->kind == GridColumn::Kind::CheckBox)
        return model_->isChecked(row, c) ? QStringLiteral("1") : QStringLiteral("0");
    return model_->text(row, c);
}

// --- classic grid ---------------------------------------------------------------

ClassicGrid::ClassicGrid(QWidget* parent) : GridView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->show();
}

int ClassicGrid::visibleColumnCount() const {
    int n = 0;
    for (std::size_t i = 0; i < columns().size(); ++i) n += isColumnHidden(static_cast<int>(i)) ? 0 : 1;
    return n;
}

int ClassicGrid::selectedColumn() const {
    const int current = currentIndex().isValid() ? currentIndex().column() : 0;
    int n = 0;
    for (int i = 0; i < current; ++i) n += isColumnHidden(i) ? 0 : 1;
    return n;
}

void ClassicGrid::setSelectedColumn(int index) {
    int n = 0;
    for (std::size_t i = 0; i < columns().size(); ++i) {
        if (isColumnHidden(static_cast<int>(i))) continue;
        if (n++ == index) {
            const int row = currentIndex().isValid() ? currentIndex().row() : std::max(gridCurrentRow(), 0);
            setCurrentIndex(model()->index(row, static_cast<int>(i)));
            return;
        }
    }
}

}  // namespace korva::widgets
