#pragma once
// Stand-in for the cut-mix browse screen until TF_MixCorte exists: the list
// of cut mixes (the browse screen's statement), read-only, with the exit
// button. It creates, alters, deletes and prints nothing.

#include <QStringList>
#include <QTableWidget>

#include "korva/framework/single_form5.h"
#include "korva/widgets/grid_access.h"

namespace korva::widgets {
class TranslationTable;
}  // namespace korva::widgets

namespace korva::shell {

// A read-only grid that scripts and tests can read like the data grids.
class ReadOnlyGrid : public QTableWidget, public korva::widgets::GridAccess {
    Q_OBJECT
public:
    explicit ReadOnlyGrid(QWidget* parent = nullptr);

    // Column i shows field fields[i] under captions[i].
    void setColumns(const QStringList& fields, const QStringList& captions);
    int fieldColumn(const QString& column) const;

    int gridRowCount() override { return rowCount(); }
    int gridCurrentRow() const override { return currentRow(); }
    void setGridRow(int row) override { setCurrentCell(row, currentColumn() < 0 ? 0 : currentColumn()); }
    void activateGridRow() override {}
    void editGridCell(const QString& column, const QString& value) override;
    QString gridCellText(const QString& column) override;

private:
    QStringList fields_;
};

class TF_MixCorteProvisorio : public korva::framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_MixCorteProvisorio(QWidget* owner = nullptr);

    void FormShow(QObject* sender) override;

    // Reads the list again from the database.
    void carregaLista();

private:
    ReadOnlyGrid* cxGridPrincipla;
    korva::widgets::TranslationTable* siLang_;
};

}  // namespace korva::shell
