#pragma once
// What a script or a test can do with a grid, whatever its model: the
// operations a user performs on the current row.

#include <QString>

namespace korva::widgets {

class GridAccess {
public:
    virtual ~GridAccess() = default;
    virtual int gridRowCount() = 0;  // every row (reads to the end)
    virtual int gridCurrentRow() const = 0;
    virtual void setGridRow(int row) = 0;  // fetches as far as needed
    virtual void activateGridRow() = 0;    // the double-click
    // COLUMN: the column's object name, its field name or its caption.
    virtual void editGridCell(const QString& column, const QString& value) = 0;
    virtual QString gridCellText(const QString& column) = 0;
};

}  // namespace korva::widgets
