/*
 * Shows the cut mixes in a grid that users can select in but not edit. The form's constructor
 * builds the grid and the exit texts without running a query, so the list stays empty until
 * FormShow calls carregaLista. That method copies the query's values into grid items, and no
 * cursor is kept afterwards. Callers then read the current row through gridCellText, which finds
 * the column by field name or caption.
 */
#include "mix_corte_placeholder.h"

#include <stdexcept>

#include <QHeaderView>
#include <QVBoxLayout>

#include "korva/dataset/query.h"
#include "korva/shell/data_module.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/translation.h"

namespace korva::shell {

namespace {

// The browse screen's list of cut mixes, as the screen sends it.
const std::vector<std::string>& listaMix() {
    // Built once, on the first call. FORMA_PESAGEM codes other than B, V and T give a NULL
    // description, so a mix with code X is still listed. carregaLista reads the columns by these
    // aliases, so renaming one means changing both places.
    static const std::vector<std::string> lines = {
    "SELECT TMP.ID_MIX_CORTE, TMP.DESCRICAO, TMP.FORMA_PESAGEM, TMP.DESCRICAO_FORMA_PESAGEM ,",
    "       TMP.INCLUIR_ETIQUETAS_IRMAS, TMP.LEITURA_ENTRADA",
    "  FROM (SELECT P.ID_MIX_CORTE, P.DESCRICAO,",
    "               P.FORMA_PESAGEM,",
    "               CASE P.FORMA_PESAGEM",
    "                 WHEN 'B' THEN 'Balança'",
    "                 WHEN 'V' THEN 'Virtual na Saída'",
    "                 WHEN 'T' THEN 'Totalmente Virtual'",
    "               ELSE NULL",
    "               END DESCRICAO_FORMA_PESAGEM ,",
    "               NVL(P.INCLUIR_ETIQUETAS_IRMAS,0) INCLUIR_ETIQUETAS_IRMAS,",
    "               NVL(LEITURA_ENTRADA,0) LEITURA_ENTRADA",
    "          FROM KORVA_PCP.MIX_CORTE P",
    "         ORDER BY P.ID_MIX_CORTE) TMP",
    };
    return lines;
}

}  // namespace

ReadOnlyGrid::ReadOnlyGrid(QWidget* parent) : QTableWidget(parent) {
    // This stops editing by the user only; carregaLista can still fill cells with setItem.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

// Both lists must have the same order, because fieldColumn uses a position in fields_ as the
// column index.
void ReadOnlyGrid::setColumns(const QStringList& fields, const QStringList& captions) {
    fields_ = fields;
    setColumnCount(static_cast<int>(fields.size()));
    setHorizontalHeaderLabels(captions);
}

// Field names match in any case, captions only exactly: "ID_MIX_CORTE" finds column 0 although it
// was given in lower case, and "Pesagem" finds column 2. Returns -1 when neither matches.
int ReadOnlyGrid::fieldColumn(const QString& column) const {
    for (int c = 0; c < columnCount(); ++c) {
        if (fields_.value(c).compare(column, Qt::CaseInsensitive) == 0)
            return c;
        if (auto* h = horizontalHeaderItem(c); h && h->text() == column)
            return c;
    }
    return -1;
}

// Throws whatever the arguments, so a script that tries to edit gets an error instead of a silent
// no-op.
void ReadOnlyGrid::editGridCell(const QString&, const QString&) {
    throw std::runtime_error("A lista de mixes é somente leitura.");
}

QString ReadOnlyGrid::gridCellText(const QString& column) {
    const int c = fieldColumn(column);
    if (c < 0)
        throw std::runtime_error("Coluna \"" + column.toStdString() + "\" não existe");
    // With no current row, or no item in the cell, the result is an empty text; only an unknown
    // column throws.
    auto* cell = item(currentRow(), c);
    return cell ? cell->text() : QString();
}

TF_MixCorteProvisorio::TF_MixCorteProvisorio(QWidget* owner) : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_MixCorte"));
    setCaption(QStringLiteral("Produto Mix"));
    resize(685, 428);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    cxGridPrincipla = make<ReadOnlyGrid>(clientArea(), QStringLiteral("cxGridPrincipla"));
    cxGridPrincipla->setColumns({"id_mix_corte", "DESCRICAO", "DESCRICAO_FORMA_PESAGEM"},
                                {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Pesagem")});
    cxGridPrincipla->setColumnWidth(0, 71);
    cxGridPrincipla->setColumnWidth(1, 486);
    // The first two columns take 71 + 486 = 557 pixels, and the last one fills what is left of the
    // width.
    cxGridPrincipla->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGridPrincipla);

    // The exit button speaks the session's language, as on the browse form.
    siLang_ = new korva::widgets::TranslationTable(this);
    siLang_->setObjectName(QStringLiteral("siLang_F_MixCorte"));
    const korva::widgets::Texts sair{QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")};
    siLang_->setCaption(QStringLiteral("B_Sair"), sair);
    siLang_->setCaption(QStringLiteral("Sair1"), sair);
    // The form can also be built before the data module exists; it is then not linked to the
    // dispatcher.
    if (DataModule_Library)
        siLang_->link(DataModule_Library->siLangDispatcher_Main());
}

void TF_MixCorteProvisorio::FormShow(QObject* sender) {
    TF_Single_Form5::FormShow(sender);
    carregaLista();
}

// The old rows are dropped only after the query has opened, so a failing open leaves the previous
// list in place. The table takes ownership of the items given to setItem.
void TF_MixCorteProvisorio::carregaLista() {
    korva::dataset::Query MainTable("Data_Base");
    MainTable.setSql(listaMix());
    MainTable.open();
    cxGridPrincipla->setRowCount(0);
    int row = 0;
    for (MainTable.first(); !MainTable.eof(); MainTable.next(), ++row) {
        cxGridPrincipla->insertRow(row);
        cxGridPrincipla->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(MainTable.fieldByName("ID_MIX_CORTE").asString())));
        cxGridPrincipla->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(MainTable.fieldByName("DESCRICAO").asString())));
        cxGridPrincipla->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(MainTable.fieldByName("DESCRICAO_FORMA_PESAGEM").asString())));
    }
    // After the loop, row equals the number of records; an empty list gets no current cell.
    if (row > 0)
        cxGridPrincipla->setCurrentCell(0, 0);
}

}  // namespace korva::shell
