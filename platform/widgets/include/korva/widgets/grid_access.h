#pragma once
// What a script or a test can do with a grid, whatever its model: the
// operations a user performs on the current row, and what the grid shows
// (not what its data holds behind it).

#include <QString>

namespace korva::widgets {

class GridAccess {
public:
    virtual ~GridAccess() = default;
    virtual int gridRowCount() = 0;  // the rows shown once scrolled to the end
    virtual int gridCurrentRow() const = 0;
    virtual void setGridRow(int row) = 0;  // as far as the grid lets one scroll
    virtual void activateGridRow() = 0;    // the double-click
    // COLUMN: the column's object name, its field name or its caption.
    virtual void editGridCell(const QString& column, const QString& value) = 0;
    virtual QString gridCellText(const QString& column) = 0;
};

}  // namespace korva::widgets
