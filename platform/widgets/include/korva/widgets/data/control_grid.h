#pragma once
// A control grid: the records of a data source as a column of equal panels,
// each showing the same set of editors. The editors are real controls that
// live on the panel of the current record; the other panels draw the
// editors' values for their records in the same places. Clicking a panel,
// or moving with the keyboard, makes its record current and brings the
// editors there.
//
// Keys inside the editors: Tab / Shift+Tab go through a panel's editors and
// on to the next / previous record; Up / Down move between records keeping
// the column; Ins inserts a record before the current one; Ctrl+Del deletes
// the current one, without asking. (A drop-down opens with Alt+Down or F4.)
//
// Scripts and tests: as a grid (`row`, `cell`, `expect ... rowcount`,
// `expect ... cell:NAME`), and `row GRID N` makes record N current, after
// which the editors' own names reach record N's editors.

#include <functional>
#include <vector>

#include <QFrame>
#include <QPointer>

#include "korva/widgets/data/data_source.h"
#include "korva/widgets/grid_access.h"

class QScrollBar;

namespace korva::widgets {

class ControlGrid : public QFrame, public GridAccess {
    Q_OBJECT
public:
    explicit ControlGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }

    // Layout: how many panels show at once, and each panel's size.
    void setRowCount(int rows);
    int rowCount() const { return rows_; }
    void setPanelSize(QSize size);

    // The panel the editors sit on; create them with it as parent, place
    // them, then register them in tab order.
    QWidget* panel() const { return panel_; }
    void addEditor(QWidget* editor);
    const std::vector<QWidget*>& editors() const { return editors_; }

    // First record shown; the current record's panel index (-1 when none).
    int topRow() const { return top_; }
    int currentPanel() const;

    // Moves to RECORD (0-based), posting the current record first.
    void moveToRow(int record);
    void insertRow();  // before the current record
    void deleteRow();  // the current record

    // After the current record changed, whatever moved it.
    std::function<void()> OnRowChanged;

    // GridAccess
    int gridRowCount() override;
    int gridCurrentRow() const override;
    void setGridRow(int row) override;
    void activateGridRow() override;
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class RowPanel;
    friend class RowPanel;

    dataset::Query* query() const;
    int recordCount() const;
    void relayout();
    void finishEditorInput();
    bool handleKey(QWidget* editor, QKeyEvent* key);
    void clickedPanel(int panelIndex, QPoint at);
    QWidget* editorFor(const QString& column) const;
    QString cellText(int record, QWidget* editor) const;

    QPointer<DataSource> source_;
    QWidget* body_;
    QWidget* panel_;
    QScrollBar* scroll_;
    std::vector<RowPanel*> panels_;
    std::vector<QWidget*> editors_;
    int rows_ = 8;
    QSize panelSize_{583, 29};
    int top_ = 0;
    int lastCurrent_ = -2;
    bool relayingOut_ = false;
};

// A navigator strip with only the insert and delete buttons ("Insert",
// "Delete"), flat, deleting without asking.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);
    void setGrid(ControlGrid* grid) { grid_ = grid; }

private:
    QPointer<ControlGrid> grid_;
};

}  // namespace korva::widgets
