#pragma once
// The search dialogs' grids show every column of whatever SELECT they were
// given: after each opening the grid's columns follow the query's fields.

#include "korva/dataset/query.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::search {

inline void followFields(widgets::ClassicGrid& grid, dataset::Query& q) {
    const auto& columns = grid.columns();
    for (std::size_t i = 0; i < std::max(q.fieldCount(), columns.size()); ++i) {
        if (i >= q.fieldCount()) {
            columns[i]->fieldName.clear();
            columns[i]->setVisible(false);
            continue;
        }
        const QString name = QString::fromStdString(q.field(i).name());
        const int width = q.field(i).type() == dataset::FieldType::String ? 220 : 80;
        widgets::GridColumn* c =
            i < columns.size()
                ? columns[i]
                : grid.addColumn(grid.objectName() + QStringLiteral("Column%1").arg(i + 1), name, name, width);
        if (c->fieldName != name) {
            c->fieldName = name;
            c->setWidth(width);
        }
        c->setCaption(name);
        c->setVisible(true);
    }
}

}  // namespace korva::search
