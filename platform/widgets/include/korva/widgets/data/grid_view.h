#pragma once
// The grids of the screens: a table over a data source with configured
// columns (caption, field, width, hidden, read-only, check-box, number
// format, lookup into a list), an optional footer with summaries, a style
// sheet and a per-cell colour hook. Rows are read from the query only as the
// grid shows them; a footer summary, which needs every row, reads them all.

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QTableView>

#include "korva/widgets/data/data_source.h"
#include "korva/widgets/grid_access.h"

namespace korva::widgets {

class GridModel;
class GridView;

// Colours of a grid, by element.
struct GridStyle {
    QColor content = Qt::white, contentEven = Qt::white, contentOdd = Qt::white, contentText = Qt::black;
    QColor header = QColor(212, 208, 200), headerText = Qt::black;
    QColor footer = QColor(212, 208, 200), footerText = Qt::black;
    QColor selection = QColor(10, 36, 106), selectionText = Qt::white;
    QColor inactive = QColor(10, 36, 106), inactiveText = Qt::white;
    QString fontFamily;
    int fontPointSize = 0;

    // "Windows Standard", the screens' shared style sheet.
    static GridStyle windowsStandard();
};

class GridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
public:
    enum class Kind { Text, CheckBox, Lookup };

    GridColumn(GridView* view, const QString& fieldName);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // The designed width. When the grid fills its width, columns share it in
    // the proportions of their designed widths, never narrower than minWidth.
    int width() const;
    void setWidth(int width);
    int minWidth = 0;
    int index() const;

    QString fieldName;
    bool readOnly = false;
    Kind kind = Kind::Text;
    QString displayFormat;  // numbers: ",0.00" and the like
    // Numbers: the least value the cell takes; a smaller one is refused
    // with a message and never reaches the field.
    std::optional<double> minValue;
    Qt::Alignment alignment = {};  // none: numbers right, check boxes centred, text left

    // A check-box cell: the field values for ticked and unticked; any other
    // value, null included, shows unticked.
    void setCheckBox(const QString& checked = QStringLiteral("1"), const QString& unchecked = QStringLiteral("0"));
    QString checkedValue, uncheckedValue;

    // A list cell: the field holds a key of the list; the cell shows the
    // list's display field for it and offers the list's display texts.
    void setLookup(DataSource* list, const QString& keyField, const QString& displayField);
    QPointer<DataSource> lookupSource;
    QString lookupKeyField, lookupDisplayField;
    // Columns of the list shown in the drop-down, by field and caption; the
    // display field alone without a header when none are given.
    struct ListColumn {
        QString field, caption;
    };
    std::vector<ListColumn> lookupListColumns;
    // The list's current record moves to the item the user picked, before
    // OnChange runs (a handler may read the pick from the list).
    bool syncListOnPick = false;
    // The user may empty the list cell (Delete or Backspace on it, also in
    // its open cell editor): the field becomes null, stored as a pick is.
    bool clearable = false;

    // The user changed the cell's value; the field holds it already.
    std::function<void()> OnChange;

private:
    friend class GridView;
    GridView* view_;
    QString caption_;
    bool visible_ = true;
    int width_ = 64;
};

class GridView : public QTableView, public GridAccess {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }

    // A column named as the screens name it ("view_DerivadosPALETIZAR").
    GridColumn* addColumn(const QString& name, const QString& fieldName, const QString& caption, int width = 64);
    const std::vector<GridColumn*>& columns() const { return columns_; }
    // By object name, field name or caption (without '&'); null when none.
    GridColumn* column(const QString& key) const;

    // The columns share the grid's width in the proportions of their
    // designed widths instead of keeping their own. A column the user widens
    // takes the room from its right-hand neighbour.
    void setColumnsFillWidth(bool on);
    bool columnsFillWidth() const { return fillWidth_; }

    // Columns sized to their captions and the rows shown so far; the widest
    // text column takes whatever width is left.
    void setColumnsFitContent(bool on);

    // Empties the clearable list cell at INDEX as the user's Delete does;
    // false when INDEX is not such a cell.
    bool clearListCell(const QModelIndex& index);

    // Widths the user set are kept per user, screen and grid between
    // sessions (see grid_layouts.h); on by default.
    bool remembersWidths = true;

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    // Every accepted cell change is posted at once.
    bool postImmediately = false;
    // Writes what a cell's open editor holds into its row and closes the
    // editor, as leaving the cell would (a button or a shortcut that acts
    // on the data does not take the focus from the editor).
    void commitOpenEditor();

    void setGridStyle(const GridStyle& style);
    const GridStyle& gridStyle() const { return style_; }

    // Footer summaries under a column.
    void addFooterSum(GridColumn* column, const QString& format);
    void addFooterCount(GridColumn* column, const QString& format);
    double footerValue(const GridColumn* column) const;
    QString footerText(const GridColumn* column) const;

    // Cell colours by row and column; set the colours to change them.
    std::function<void(int row, const GridColumn& column, QColor& background, QColor& text)> OnCellColors;
    std::function<void()> OnDblClick;
    std::function<void(GridColumn& column)> OnTitleClick;

    // What a cell shows, for a row held by the grid.
    QString cellText(int row, const GridColumn* column) const;

    // GridAccess
    int gridRowCount() override;
    int gridCurrentRow() const override;
    void setGridRow(int row) override;
    void activateGridRow() override;
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    friend class GridColumn;
    friend class GridModel;
    struct Summary {
        QPointer<GridColumn> column;
        bool count;
        QString format;
    };
    class Footer;

    void columnChanged(GridColumn* column);
    void applyColumnLayout();
    void layoutWidths();
    void fitToContent();
    void userResized(int section, int oldSize, int newSize);
    void saveWidths();
    void fillViewport();
    void scheduleFill();
    void catchUp();  // shows, soon, rows the query holds that the grid does not
    void fetchShownTo(int row);
    void followDataSet();
    void placeFooter();
    GridColumn* requireColumn(const QString& key) const;

    QPointer<DataSource> source_;
    std::vector<GridColumn*> columns_;
    GridModel* model_;
    Footer* footer_ = nullptr;
    std::vector<Summary> summaries_;
    GridStyle style_;
    bool readOnly_ = false;
    bool following_ = false;
    bool fillPending_ = false;
    bool fillWidth_ = false;
    bool fitContent_ = false;
    bool sizing_ = false;  // our own section resizes, not the user's
    bool widthsLoaded_ = false;
    bool widthsDirty_ = false;
};

// The classic data grid: cell selection with a selected column, row
// indicator, read-only as a whole or not.
class ClassicGrid : public GridView {
    Q_OBJECT
public:
    explicit ClassicGrid(QWidget* parent = nullptr);
    int selectedColumn() const;  // among the visible columns, from 0
    void setSelectedColumn(int index);
    int visibleColumnCount() const;
};

}  // namespace korva::widgets
