/*
 * Bridges a dataset query and a Qt table view. rows_ is the row count the view has been told of,
 * while heldRows() is what the query holds; sync() and reset() bring the first up to the second
 * inside Qt's insert and reset brackets, and fetchMore() reads a page before syncing. Cells are
 * read from the query's rows through value(), on which text(), isChecked() and data() build. Edits
 * go through writeCell(), which moves the query to the row, puts it into edit and may post.
 */
#include "grid_model.h"

#include <algorithm>

#include <QHeaderView>

#include "korva/dataset/errors.h"
#include "korva/widgets/grid_texts.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/number_format.h"

namespace korva::widgets {

namespace {

dataset::Field* fieldOf(dataset::Query* q, const GridColumn* c) {
    return q && q->active() ? q->findField(c->fieldName.toStdString()) : nullptr;
}

}  // namespace

GridModel::GridModel(GridView& view) : QAbstractTableModel(&view), view_(view) {}

dataset::Query* GridModel::query() const {
    DataSource* s = view_.dataSource();
    return s ? s->dataSet() : nullptr;
}

int GridModel::heldRows() const {
    dataset::Query* q = query();
    return q && q->active() ? static_cast<int>(q->rowsHeld()) : 0;
}

// Answers with rows_, not heldRows(): Qt must not see rows before beginInsertRows() has announced
// them. A valid parent has no children in a table.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(view_.columns().size());
}

// Rows someone else read from the query (a footer's sum, a rule walking the
// list) are held but not yet shown: they count as more to fetch, or the
// grid would stop at the rows it had when the query ran dry.
bool GridModel::canFetchMore(const QModelIndex& parent) const {
    dataset::Query* q = query();
    // With 60 rows held and 50 shown this stays true even after the query has fetched everything.
    return !parent.isValid() && q && q->active() && (!q->allRowsFetched() || heldRows() > rows_);
}

// The first page is what the viewport shows and two rows more (the view
// fetches on only once the last row held is shown); pages of kFetchPage
// after it. The list then looks the same after opening and after reading
// again, its scroll bar too.
int GridModel::screenful() const {
    // A viewport 200 high with rows of 20 gives 200 / 20 + 2 = 12. With 1 row held, pageToFetch()
    // then asks for 11, and from 12 held on for kFetchPage. The max() avoids a division by zero.
    return view_.viewport()->height() / std::max(1, view_.verticalHeader()->defaultSectionSize()) + 2;
}

std::size_t GridModel::pageToFetch() const {
    return heldRows() < screenful() ? static_cast<std::size_t>(screenful() - heldRows()) : kFetchPage;
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    runGuarded([this] {
        dataset::Query* q = query();
        // Rows already held but not shown are taken in first, without reading; the query is asked
        // only when none are waiting.
        if (q && heldRows() <= rows_) q->fetchMore(pageToFetch());
        sync();
    });
}

bool GridModel::holdsUnshownRows() const { return heldRows() > rows_; }

// A list read again on a shown grid takes in its first page at once: left to
// the view, the next paint would show the one row the query holds after
// opening, fetch on, and paint the page a second time, the scroll bar twice.
void GridModel::reset() {
    dataset::Query* q = query();
    // Read before beginResetModel(): the fetch can signal rowsChanged, which leads the grid back
    // into reset(), and model resets must not nest. A hidden grid reads nothing and takes the rows
    // held.
    if (q && q->active() && !q->allRowsFetched() && view_.isVisible() && heldRows() < screenful())
        runGuarded([&] { q->fetchMore(pageToFetch()); });
    beginResetModel();
    rows_ = heldRows();
    lookupCache_.clear();
    endResetModel();
}

void GridModel::sync() {
    const int held = heldRows();
    if (held > rows_) {
        // The last index is inclusive: going from 50 shown to 60 held inserts rows 50 to 59.
        beginInsertRows({}, rows_, held - 1);
        rows_ = held;
        endInsertRows();
    } else if (held < rows_) {
        // Which rows went is not known here, so the model starts over.
        reset();
    }
}

void GridModel::recordChanged(int row) {
    if (row >= 0 && row < rows_ && columnCount() > 0) Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The column count is read live from the view, so this reset is what tells Qt of an added column.
// Unlike reset(), it fetches no page and keeps the lookup cache.
void GridModel::columnsChanged() {
    beginResetModel();
    rows_ = heldRows();
    endResetModel();
}

korva::Variant GridModel::value(int row, const GridColumn* column) const {
    dataset::Query* q = query();
    dataset::Field* f = fieldOf(q, column);
    // The negative test must come before the cast, which would turn -1 into a huge row number.
    // rowExists() can read further rows to answer, so asking beyond the held rows may grow the
    // query past rows_.
    if (!f || row < 0 || !q->rowExists(static_cast<std::size_t>(row))) return {};
    const auto& values = q->row(static_cast<std::size_t>(row)).values;
    return f->index() < values.size() ? values[f->index()] : korva::Variant();
}

bool GridModel::isChecked(int row, const GridColumn* column) const {
    const korva::Variant v = value(row, column);
    return !v.isNull() && QString::fromStdString(v.toString()) == column->checkedValue;
}

// Cached per column until forgetLookups() or reset() clears it; without the cache every lookup
// cell painted would walk the whole list.
std::vector<std::pair<korva::Variant, QString>> GridModel::lookupItems(const GridColumn* column) const {
    auto it = lookupCache_.find(column);
    if (it != lookupCache_.end()) return it->second;
    std::vector<std::pair<korva::Variant, QString>> items;
    DataSource* list = column->lookupSource;
    dataset::Query* q = list ? list->dataSet() : nullptr;
    dataset::Field* key = nullptr;
    if (q && q->active()) {
        key = q->findField(column->lookupKeyField.toStdString());
        dataset::Field* shown = q->findField(column->lookupDisplayField.toStdString());
        if (key && shown) {
            // Lists are short (pallet models, label options): read them whole.
            for (std::size_t i = 0; q->rowExists(i); ++i) {
                const auto& values = q->row(i).values;
                items.emplace_back(values[key->index()], QString::fromStdString(values[shown->index()].toString()));
            }
        }
    }
    // A closed list is cached as empty too; the signals connected in GridColumn::setLookup() drop
    // that entry when the list opens.
    lookupCache_[column] = items;
    return items;
}

QString GridModel::lookupText(const GridColumn* column, const korva::Variant& key) const {
    if (key.isNull()) return {};
    const std::string wanted = key.toString();
    for (const auto& [k, text] : lookupItems(column))
        if (!k.isNull() && k.toString() == wanted) return text;
    return {};
}

QString GridModel::text(int row, const GridColumn* column) const {
    const korva::Variant v = value(row, column);
    switch (column->kind) {
        case GridColumn::Kind::CheckBox:
            return isChecked(row, column) ? gridText(GridText::CheckedText) : gridText(GridText::UncheckedText);
        case GridColumn::Kind::Lookup: return lookupText(column, v);
        case GridColumn::Kind::Text: break;
    }
    if (v.isNull()) return {};
    // Nulls have left above, so an empty cell stays blank instead of showing a formatted zero. An
    // integer without a display format falls through to its plain text, while a float gets the
    // default format.
    if (v.kind() == korva::Variant::Kind::Integer || v.kind() == korva::Variant::Kind::Float) {
        if (!column->displayFormat.isEmpty()) return formatFloat(column->displayFormat, v.toDouble());
        if (v.kind() == korva::Variant::Kind::Float) return formatFloat(QString(), v.toDouble());
    }
    return QString::fromStdString(v.toString());
}

bool GridModel::editable(const GridColumn* column) const {
    dataset::Field* f = fieldOf(query(), column);
    return !view_.isReadOnly() && !column->readOnly && f && !f->readOnly;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    const GridColumn* column = view_.columns().at(static_cast<std::size_t>(index.column()));
    const int row = index.row();
    QVariant result;
    // A throw while reading leaves result empty, so the view gets a blank answer instead of an
    // exception passing through Qt.
    runGuarded([&] {
        switch (role) {
            case Qt::DisplayRole:
                if (column->kind != GridColumn::Kind::CheckBox) result = text(row, column);
                break;
            case Qt::EditRole: {
                const korva::Variant v = value(row, column);
                // Gives the key, not the shown text: the drop-down finds its current row by key,
                // and setData() expects a key back.
                if (column->kind == GridColumn::Kind::Lookup)
                    result = QString::fromStdString(v.toString());
                else if (v.kind() == korva::Variant::Kind::Float)
                    result = formatFloat(QString(), v.toDouble());
                else
                    result = QString::fromStdString(v.toString());
                break;
            }
            case Qt::ToolTipRole:
                // A text cut by its column shows whole in the tooltip.
                if (column->kind != GridColumn::Kind::CheckBox) {
                    const QString shown = text(row, column);
                    // With the 8 added, a text 95 wide in a column of 100 counts as cut, since 103
                    // > 100.
                    if (!shown.isEmpty() &&
                        view_.fontMetrics().horizontalAdvance(shown) + 8 > view_.columnWidth(index.column()))
                        result = shown;
                }
                break;
            case Qt::CheckStateRole:
                if (column->kind == GridColumn::Kind::CheckBox)
                    result = isChecked(row, column) ? Qt::Checked : Qt::Unchecked;
                break;
            case Qt::TextAlignmentRole: {
                Qt::Alignment a = column->alignment;
                // A column without its own alignment gets one from its kind and value. A lookup
                // stays on the left even when its key is a number, because the cell shows the
                // list's text.
                if (!a) {
                    const korva::Variant v = value(row, column);
                    const bool number =
                        v.kind() == korva::Variant::Kind::Integer || v.kind() == korva::Variant::Kind::Float;
                    a = column->kind == GridColumn::Kind::CheckBox         ? Qt::AlignCenter
                        : number && column->kind == GridColumn::Kind::Text ? (Qt::AlignRight | Qt::AlignVCenter)
                                                                           : (Qt::AlignLeft | Qt::AlignVCenter);
                }
                result = QVariant::fromValue(a);
                break;
            }
            case Qt::BackgroundRole:
            case Qt::ForegroundRole: {
                const GridStyle& s = view_.gridStyle();
                // Rows count from 0, so the first row, row 0, takes contentOdd and row 1 takes
                // contentEven.
                QColor background = row % 2 == 1 ? s.contentEven : s.contentOdd;
                QColor foreground = s.contentText;
                // Runs for each of the two colour roles, so a handler is called twice for a cell
                // asked for both.
                if (view_.OnCellColors) view_.OnCellColors(row, *column, background, foreground);
                result = role == Qt::BackgroundRole ? background : foreground;
                break;
            }
            default: break;
        }
    });
    return result;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn* column = view_.columns().at(static_cast<std::size_t>(index.column()));
    bool canEdit = false;
    runGuarded([&] { canEdit = editable(column); });
    // A check box is not marked editable, which would let the view open an editor on it; the
    // delegate toggles it when it is user-checkable.
    if (column->kind == GridColumn::Kind::CheckBox) {
        if (canEdit) f |= Qt::ItemIsUserCheckable;
    } else if (canEdit) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn* column = view_.columns().at(static_cast<std::size_t>(section));
    if (role == Qt::DisplayRole) return column->caption();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& input, int role) {
    if (!index.isValid()) return false;
    const GridColumn* column = view_.columns().at(static_cast<std::size_t>(index.column()));
    // Stays null for empty text, so clearing a cell's editor stores a null.
    korva::Variant v;
    if (role == Qt::CheckStateRole && column->kind == GridColumn::Kind::CheckBox) {
        const bool on = input.toInt() == Qt::Checked;
        v = korva::Variant((on ? column->checkedValue : column->uncheckedValue).toStdString());
    } else if (role == Qt::EditRole) {
        if (column->kind == GridColumn::Kind::Lookup) {
            // The list editor hands over the key as text.
            const std::string key = input.toString().toStdString();
            // Turns the text back into the list's own variant, so the field receives the key in
            // its original kind.
            for (const auto& [k, shown] : lookupItems(column))
                if (!k.isNull() && k.toString() == key) v = k;
        } else {
            const QString text = input.toString();
            dataset::Field* f = fieldOf(query(), column);
            if (!text.trimmed().isEmpty() && f && dataset::isNumeric(f->type())) {
                const auto number = parseNumber(text);
                // Text that is no number stops here, before the query is touched: no edit starts
                // and the cell keeps its value.
                if (!number) return false;
                v = korva::Variant(*number);
            } else if (!text.isEmpty()) {
                v = korva::Variant(text.toStdString());
            }
        }
    } else {
        return false;
    }
    return writeCell(index.row(), column, v);
}

bool GridModel::writeCell(int row, const GridColumn* column, const korva::Variant& v) {
    return runGuarded([&] {
        dataset::Query* q = query();
        // These checks come before setRecNo() and edit(), so a refused write neither moves the
        // query nor opens an edit.
        if (!q || !q->active()) throw dataset::DatasetError("The grid has no open query");
        if (!editable(column))
            throw dataset::DatasetError("Column " + column->objectName().toStdString() + " is read-only");
        if (column->minValue &&
            (v.kind() == korva::Variant::Kind::Integer || v.kind() == korva::Variant::Kind::Float) &&
            v.toDouble() < *column->minValue)
            throw dataset::DatasetError("O valor de \"" + column->caption().remove(QLatin1Char('&')).toStdString() +
                                        "\" não pode ser menor que " +
                                        QString::number(*column->minValue).toStdString() + ".");
        // Grid rows count from 0 and records from 1: row 4 is record 5. The move has to precede
        // edit(), which works on the current record.
        if (q->currentIndex() != row) q->setRecNo(row + 1);
        dataset::Field& f = q->fieldByName(column->fieldName.toStdString());
        if (q->state() == dataset::DataSetState::Browse) q->edit();
        if (v.kind() == korva::Variant::Kind::Text)
            f.setAsString(v.toString());
        else
            f.setValue(v);
        if (column->kind == GridColumn::Kind::Lookup && column->syncListOnPick && !v.isNull()) {
            dataset::Query* list = column->lookupSource ? column->lookupSource->dataSet() : nullptr;
            // Done before OnChange, so a handler can read the picked record's other fields from
            // the list's query.
            if (list && list->active()) list->locate({column->lookupKeyField.toStdString()}, {v});
        }
        if (column->OnChange) column->OnChange();
        // Comes last so that what OnChange writes to the record goes into the same post. The state
        // is tested again because the handler may have posted or cancelled already.
        if (view_.postImmediately && q->state() != dataset::DataSetState::Browse) q->post();
    });
}

}  // namespace korva::widgets
