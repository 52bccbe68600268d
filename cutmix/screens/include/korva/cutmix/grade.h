#pragma once
// A grid as the screens name it ("cxGridPrincipla", "grd_Origem"): the
// frame that holds one table view and answers for it, so that a script or
// a test can drive the grid by either name.

#include <QWidget>

#include "korva/widgets/grid_access.h"

namespace korva::widgets {
class GridView;
}

namespace korva::cutmix {

class Grade : public QWidget, public korva::widgets::GridAccess {
    Q_OBJECT
public:
    explicit Grade(QWidget* parent = nullptr);

    // Puts VIEW in the frame; the frame passes the focus on to it.
    void setView(korva::widgets::GridView* view);
    korva::widgets::GridView* view() const { return view_; }

    int gridRowCount() override;
    int gridCurrentRow() const override;
    void setGridRow(int row) override;
    void activateGridRow() override;
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;

private:
    korva::widgets::GridView* require() const;
    korva::widgets::GridView* view_ = nullptr;
};

}  // namespace korva::cutmix
