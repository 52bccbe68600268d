/*
 * Builds a list window and its editor window over one table, KORVA.TESTE_CADASTRO. The list's
 * constructor gives MainTable its select and its three write statements, hooks new records and
 * feeds two grids from one data source. FormCreate then makes the editor on that same source. The
 * buttons for a new, changed or deleted record hand MainTable to the editor, so FormCreate must
 * have run before one of them is clicked.
 */
#include "teste_cadastro.h"

#include <QVBoxLayout>

#include "korva/dataset/query.h"
#include "korva/session/helpers.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::framework::test {

using korva::widgets::DBEdit;

// The edits bind to the source passed in, which is the list's DS_MainTable, so the editor has no
// query of its own.
F_TesteCadastroDetalhe::F_TesteCadastroDetalhe(korva::widgets::DataSource* source, QWidget* owner)
    : TF_DetailGrid5(owner) {
    setObjectName("F_TesteCadastroDetalhe");
    setCaption("Cadastro de Teste");
    auto* layout = new QVBoxLayout(clientArea());
    edtDescricao = make<DBEdit>(clientArea(), "edtDescricao");
    edtDescricao->setUpperCase(true);
    edtDescricao->bind(source, "DESCRICAO");
    edtValor = make<DBEdit>(clientArea(), "edtValor");
    edtValor->bind(source, "VALOR");
    layout->addWidget(edtDescricao);
    layout->addWidget(edtValor);
    setTabOrder({edtDescricao, edtValor});
    FirstTabField = edtDescricao;
}

F_TesteCadastro::F_TesteCadastro(QWidget* owner) : TF_EntryGrid5(owner) {
    setObjectName("F_TesteCadastro");
    setCaption("Cadastro de Teste");
    MainTable->setSql(std::vector<std::string>{"select ID, DESCRICAO, VALOR", "from KORVA.TESTE_CADASTRO"});
    // Update and delete find the row by :OLD_ID and only the insert writes ID, so a key changed in
    // the record is not stored by an update.
    UPD_MainTable.modifySQL = {"update KORVA.TESTE_CADASTRO set DESCRICAO = :DESCRICAO, VALOR = :VALOR",
                               "where ID = :OLD_ID"};
    UPD_MainTable.insertSQL = {"insert into KORVA.TESTE_CADASTRO (ID, DESCRICAO, VALOR)",
                               "values (:ID, :DESCRICAO, :VALOR)"};
    UPD_MainTable.deleteSQL = {"delete from KORVA.TESTE_CADASTRO where ID = :OLD_ID"};
    // The flag is read at each insert, not when the hook is set, so it can be switched after
    // construction. With it off, ID and VALOR get nothing from here.
    MainTable->AfterInsert = [this](korva::dataset::Query& q) {
        if (!fillDefaults) return;
        q.fieldByName("ID").setValue(korva::session::ProximoSequencial("KORVA.SQ_TESTE_CADASTRO"));
        q.fieldByName("VALOR").setValue(0);
    };

    auto* layout = new QVBoxLayout(clientArea());
    cxGridPrincipalDBTV = make<korva::widgets::GridView>(clientArea(), "cxGridPrincipalDBTV");
    cxGridPrincipalDBTV->setDataSource(DS_MainTable);
    cxGridPrincipalDBTV->addColumn("cxGridPrincipalDBTVID", "ID", "Código", 60);
    cxGridPrincipalDBTV->addColumn("cxGridPrincipalDBTVDESCRICAO", "DESCRICAO", "Descrição", 300);
    cxGridPrincipalDBTV->setReadOnly(true);
    cxGridPrincipalDBTV->OnTitleClick = [this](korva::widgets::GridColumn& c) {
        CliqueTituloCxGrid(*cxGridPrincipalDBTV, c);
    };
    grdClassico = make<korva::widgets::ClassicGrid>(clientArea(), "grdClassico");
    grdClassico->setDataSource(DS_MainTable);
    grdClassico->addColumn("grdClassicoID", "ID", "Código", 60);
    grdClassico->addColumn("grdClassicoDESCRICAO", "DESCRICAO", "Descrição", 200);
    grdClassico->addColumn("grdClassicoVALOR", "VALOR", "Valor", 80);
    grdClassico->OnTitleClick = [this](korva::widgets::GridColumn& c) { CliqueTitulo(c); };
    layout->addWidget(cxGridPrincipalDBTV);
    layout->addWidget(grdClassico);

    // The editor pointer is still null at this point. The lambda reads it at the click, after
    // FormCreate has set it.
    B_Novo->OnClick = [this] { F_TesteCadastroDetalhe_->NovoRegistro(*MainTable); };
}

void F_TesteCadastro::FormCreate(QObject* sender) {
    TF_EntryGrid5::FormCreate(sender);
    F_TesteCadastroDetalhe_ = new F_TesteCadastroDetalhe(DS_MainTable, this);
    F_TesteCadastroDetalhe_->doCreate();
}

// The base handler runs first, and the editor is then called whatever the base did.
void F_TesteCadastro::B_AlteraClick(QObject* sender) {
    TF_EntryGrid5::B_AlteraClick(sender);
    F_TesteCadastroDetalhe_->AlteraRegistro(*MainTable);
}

void F_TesteCadastro::B_ExcluiClick(QObject* sender) {
    TF_EntryGrid5::B_ExcluiClick(sender);
    F_TesteCadastroDetalhe_->ExcluiRegistro(*MainTable, true, 0);
}

}  // namespace korva::framework::test
