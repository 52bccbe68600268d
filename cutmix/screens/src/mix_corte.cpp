/*
 * Shows the list of cut mixes and opens the editor on one of them. The list's query doubles as the
 * editor's master record: new, change and delete hand MainTable to the editor, and after the first
 * two the list is read again and put back on the mix the editor left current. The editor is
 * created in FormCreate and freed in FormDestroy, so the click handlers can be used only between
 * the two. A new mix gets its key and defaults right after the insert, and one without a
 * description is refused before it is posted.
 */
#include "korva/cutmix/mix_corte.h"

#include <cmath>
#include <utility>

#include <QVBoxLayout>

#include "korva/cutmix/arvore_rendimento_janela.h"
#include "korva/cutmix/duplica_mix.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/mixes_a_corrigir.h"
#include "korva/cutmix/onde_usado.h"
#include "korva/cutmix/planilha_lista.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/session/helpers.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/message_dlg.h"

namespace korva::cutmix {

using korva::dataset::Query;
using korva::widgets::GridView;

TF_MixCorte::TF_MixCorte(QWidget* owner) : TF_EntryGrid5(owner), Default(korva::widgets::GridStyle::windowsStandard()) {
    setObjectName(QStringLiteral("F_MixCorte"));
    setCaption(QStringLiteral("Produto Mix"));
    resize(685, 428 + 41);

    MainTable->setSql(S1_ListaMixCorte());
    UPD_MainTable.modifySQL = S2_AlteraMixCorte();
    UPD_MainTable.insertSQL = S3_InsereMixCorte();
    UPD_MainTable.deleteSQL = S4_ExcluiMixCorte();
    MainTable->AfterInsert = [this](Query& q) { MainTableAfterInsert(q); };
    MainTable->BeforePost = [this](Query& q) { MainTableBeforePost(q); };

    // The cut-mix list has no filter.
    B_Filtro->hide();
    Filtro1->setVisible(false);

    B_Novo->OnClick = [this] { B_NovoClick(B_Novo); };
    buildGrid();
    // These calls come after buildGrid, so the grid and its view exist when the form is handed
    // over.
    instalaMixesACorrigir(*this);
    instalaOndeUsado(*this);
    instalaDuplicaMix(*this);
    instalaPlanilha(*this);
    instalaArvoreRendimento(*this);
}

void TF_MixCorte::buildGrid() {
    cxGridPrincipla = make<Grade>(clientArea(), QStringLiteral("cxGridPrincipla"));
    auto* area = new QVBoxLayout(clientArea());
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(cxGridPrincipla);
    cxGridPrinciplaDBTV = make<GridView>(cxGridPrincipla, QStringLiteral("cxGridPrinciplaDBTV"));
    cxGridPrincipla->setView(cxGridPrinciplaDBTV);
    cxGridPrinciplaDBTV->setDataSource(DS_MainTable);
    // Nothing is changed in the list itself; a double-click opens the editor instead.
    cxGridPrinciplaDBTV->setReadOnly(true);
    cxGridPrinciplaDBTV->setColumnsFillWidth(true);
    cxGridPrinciplaDBTV->setGridStyle(Default);
    cxGridPrinciplaDBTVID_PRODUTO_MIX =
        cxGridPrinciplaDBTV->addColumn(QStringLiteral("cxGridPrinciplaDBTVID_PRODUTO_MIX"),
                                       QStringLiteral("id_mix_corte"), QStringLiteral("Código"), 71);
    cxGridPrinciplaDBTVDESCRICAO = cxGridPrinciplaDBTV->addColumn(
        QStringLiteral("cxGridPrinciplaDBTVDESCRICAO"), QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 486);
    cxGridPrinciplaFORMA_PESAGEM =
        cxGridPrinciplaDBTV->addColumn(QStringLiteral("cxGridPrinciplaFORMA_PESAGEM"),
                                       QStringLiteral("DESCRICAO_FORMA_PESAGEM"), QStringLiteral("Pesagem"), 126);
    cxGridPrinciplaFORMA_PESAGEM->readOnly = true;
    // Like the disabled button: without a current row a double-click does nothing.
    cxGridPrinciplaDBTV->OnDblClick = [this] {
        if (MainTable->active() && !MainTable->isEmpty()) B_AlteraClick(cxGridPrinciplaDBTV);
    };
}

void TF_MixCorte::FormCreate(QObject* sender) {
    TF_EntryGrid5::FormCreate(sender);
    F_MixCorteDetalhe = new TF_MixCorteDetalhe(*this);
    // Called once the pointer is set, so whatever it triggers can already reach the editor through
    // F_MixCorteDetalhe.
    F_MixCorteDetalhe->doCreate();
}

void TF_MixCorte::FormDestroy(QObject* sender) {
    TF_EntryGrid5::FormDestroy(sender);
    // The pointer is emptied before the editor is freed, so nothing finds a dying editor through
    // it and a second call frees nothing.
    if (auto* editor = std::exchange(F_MixCorteDetalhe, nullptr)) editor->free();
}

// Unlike change and delete, this does not go through the base form's handler.
void TF_MixCorte::B_NovoClick(QObject*) {
    F_MixCorteDetalhe->NovoRegistro(*MainTable);
    releMantendoMixAtual();
    abreMixPedido(*this);
}

void TF_MixCorte::B_AlteraClick(QObject* sender) {
    TF_EntryGrid5::B_AlteraClick(sender);
    F_MixCorteDetalhe->AlteraRegistro(*MainTable);
    releMantendoMixAtual();
    abreMixPedido(*this);
}

// After the editor the list is read again, and the mix the editor left
// current (the one saved, or the one the user was on) stays the list's
// current row: the user goes on from where the work was.
void TF_MixCorte::releMantendoMixAtual() {
    Query& lista = *MainTable;
    // The key is copied before the reread, which replaces the rows. A closed or empty list gives a
    // null key, and the locate below is then skipped.
    const korva::Variant atual =
        lista.active() && !lista.isEmpty() ? lista.fieldByName("ID_MIX_CORTE").value() : korva::Variant();
    B_Localiza->click();
    if (!atual.isNull() && lista.active()) lista.locate({"ID_MIX_CORTE"}, {atual});
}

void TF_MixCorte::B_ExcluiClick(QObject* sender) {
    TF_EntryGrid5::B_ExcluiClick(sender);
    F_MixCorteDetalhe->ExcluiRegistro(*MainTable, true, 0);
}

void TF_MixCorte::B_LocalizaClick(QObject* sender) {
    TF_EntryGrid5::B_LocalizaClick(sender);
    // Closing drops the current row along with the others, which is why releMantendoMixAtual keeps
    // the key itself.
    MainTable->close();
    MainTable->open();
}

void TF_MixCorte::B_PrintClick(QObject* sender) {
    // Set before the base handler runs, as a later assignment could not affect this print.
    cxGridTV = cxGridPrinciplaDBTV;
    TF_EntryGrid5::B_PrintClick(sender);
}

// The key is drawn when the row is begun, not when it is stored, so the editor can use it for its
// product lists before the first save. A new mix that is given up leaves its number unused.
void TF_MixCorte::MainTableAfterInsert(Query& q) {
    q.fieldByName("ID_MIX_CORTE")
        .setValue(static_cast<std::int64_t>(std::llround(korva::session::ProximoSequencial(kSqMixCorte))));
    q.fieldByName("FORMA_PESAGEM").setValue("B");
    q.fieldByName("INCLUIR_ETIQUETAS_IRMAS").setValue(0);
    q.fieldByName("LEITURA_ENTRADA").setValue("A");
}

void TF_MixCorte::MainTableBeforePost(Query& q) {
    // Blanks are a description; only nothing at all is refused.
    if (q.fieldByName("DESCRICAO").asString().empty()) {
        korva::widgets::MessageDlg(QString::fromUtf8(kMsgDescricao), korva::widgets::MsgKind::Warning,
                                   korva::widgets::MsgButton::OK);
        // The message has already been shown; the exception is what leaves the post undone.
        throw korva::Abort();
    }
}

}  // namespace korva::cutmix
