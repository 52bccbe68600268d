#pragma once
// The table model behind GridView: one row per record held by the query,
// more rows fetched from the query as the view scrolls towards them.

#include <map>

#include <QAbstractTableModel>

#include "korva/dataset/variant.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::widgets {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::size_t kFetchPage = 50;

    explicit GridModel(GridView& view);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    dataset::Query* query() const;
    korva::Variant value(int row, const GridColumn* column) const;
    QString text(int row, const GridColumn* column) const;
    bool isChecked(int row, const GridColumn* column) const;
    bool editable(const GridColumn* column) const;

    // Lookup lists: display text of a key, and the (key, text) pairs.
    QString lookupText(const GridColumn* column, const korva::Variant& key) const;
    std::vector<std::pair<korva::Variant, QString>> lookupItems(const GridColumn* column) const;
    void forgetLookups() { lookupCache_.clear(); }

    // The user's change of one cell: moves to the row, edits, writes, runs
    // the column's OnChange, posts when the grid posts at once. Failures go
    // to the application's handler; false then.
    bool writeCell(int row, const GridColumn* column, const korva::Variant& value);

    bool holdsUnshownRows() const;  // the query holds rows the grid does not show yet

    void reset();  // the query was re-read, opened, closed or rebound
    void sync();   // rows appeared at the end (navigation fetched them)
    void recordChanged(int row);
    void columnsChanged();

private:
    int heldRows() const;
    int screenful() const;
    std::size_t pageToFetch() const;

    GridView& view_;
    int rows_ = 0;
    mutable std::map<const GridColumn*, std::vector<std::pair<korva::Variant, QString>>> lookupCache_;
};

}  // namespace korva::widgets
