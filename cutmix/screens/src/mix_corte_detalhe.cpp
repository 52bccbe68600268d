/*
 * Edits one mix: its master fields on top, and below them pages for the origin products, the
 * derived products and the history. The master row belongs to the list form's query, while each
 * product list has its own query whose cached changes are applied, with their history, as soon as
 * a row is posted or deleted. Product changes are therefore stored before the user presses save,
 * and adding or removing a product first stores a master row still being edited. The rules judge a
 * Mix value that descricaoMix builds from the weighing choice and the derived rows; a broken rule
 * shows its message and throws Abort.
 */
#include "korva/cutmix/mix_corte_detalhe.h"

#include <cmath>
#include <exception>

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "korva/cutmix/arvore_rendimento_janela.h"
#include "korva/cutmix/compara_mix_janela.h"
#include "korva/cutmix/inclui_varios.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/onde_usado.h"
#include "korva/cutmix/pagina_historico.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/cutmix/regras.h"
#include "korva/cutmix/restante_balanco.h"
#include "korva/cutmix/simulacao_rendimento.h"
#include "korva/cutmix/statements.h"
#include "korva/cutmix/teste_corte_janela.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/framework/editing.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/session/helpers.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::cutmix {

using korva::dataset::Query;
using korva::framework::bestEffort;
using korva::framework::isEditing;
using korva::widgets::DataSource;
using korva::widgets::GridColumn;
using korva::widgets::GridView;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Panel;
using korva::widgets::QueryComponent;
using korva::widgets::ToolButton;

// One of the two product lists and what adding to it takes.
struct TF_MixCorteDetalhe::ListaProdutos {
    // The button behind the action; incluiProduto does nothing while it is disabled.
    ToolButton* botao;
    Query& query;
    // The key column, which receives the next number of sequencia. Only adding reads these two and
    // pesquisa, though the delete handlers fill them in as well.
    const char* campoChave;
    const char* sequencia;
    std::string (*pesquisa)(std::int64_t idMixCorte);
};

namespace {

// A failed rule: its message, then the silent abort.
[[noreturn]] void recusa(const char* mensagem) {
    MessageDlg(QString::fromUtf8(mensagem), MsgKind::Warning, MsgButton::OK);
    // The throw is what keeps a caller from going on to the post, the save or the close.
    throw korva::Abort();
}

// The form becomes the component's parent, yet its destructor deletes the component by hand,
// earlier than the parent would.
QueryComponent* novaConsulta(QObject* owner, const char* name, const std::vector<std::string>& sql) {
    auto* c = new QueryComponent(owner, "data_base");
    c->setObjectName(QString::fromLatin1(name));
    c->query().setSql(sql);
    return c;
}

DataSource* novaFonte(QObject* owner, const char* name, QueryComponent* query) {
    auto* ds = new DataSource(owner);
    ds->setObjectName(QString::fromLatin1(name));
    ds->setDataSet(query);
    return ds;
}

GridColumn* colunaOculta(GridView* view, const char* name, const char* field) {
    // The field name serves as caption too, since the column is hidden from the start.
    GridColumn* c = view->addColumn(QString::fromLatin1(name), QString::fromLatin1(field), QString::fromLatin1(field));
    c->setVisible(false);
    return c;
}

}  // namespace

// The order of the build calls matters. buildQueries makes the data sources that the grids bind
// to, buildPages makes the views that buildMenu attaches the menu to, and the tab control must
// exist before the history page is added to it. instalaIncluiVarios needs the single-add buttons,
// so it follows the pages as well.
TF_MixCorteDetalhe::TF_MixCorteDetalhe(TF_MixCorte& owner) : TF_DetailGrid5(&owner), browse_(owner) {
    setObjectName(QStringLiteral("F_MixCorteDetalhe"));
    setCaption(QStringLiteral("Mix de Cortes Detalhes"));
    resize(780, 513);
    buildQueries();
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    buildMaster(owner.DS_MainTable);
    buildPages();
    tsHistorico = new PaginaHistorico(*this, *PageControl1, owner.Default);
    layout->addWidget(pnlDados);
    layout->addWidget(PageControl1, 1);
    buildMenu();
    instalaRestanteBalanco(*this);
    instalaOndeUsado(*this);
    instalaIncluiVarios(*this);
    setTabOrder({edtDescricao, RGFormaPesagem, RgLeituraEntrada, cbInserirLeituraEtiquetaIrma, PageControl1});
    FirstTabField = edtDescricao;
    instalaSimulacaoRendimento(*this);
    instalaTesteCorte(*this);
    instalaArvoreRendimento(*this);
    instalaComparaMix(*this);
}

// Left to QObject, the children would be deleted in the base destructor, after the members
// Upd_Origem and Upd_Derivados are gone. A child deleted here also leaves its parent's list, so it
// is not deleted twice.
TF_MixCorteDetalhe::~TF_MixCorteDetalhe() {
    // The queries go before the update objects they point to.
    delete origem_;
    delete derivados_;
    delete modeloPallet_;
    delete etiquetaProduto_;
}

// --- building ----------------------------------------------------------------

void TF_MixCorteDetalhe::buildQueries() {
    origem_ = novaConsulta(this, "Q_Origem", S5_Origem());
    Q_Origem = &origem_->query();
    Upd_Origem.modifySQL = S6_AlteraOrigem();
    Upd_Origem.insertSQL = S7_InsereOrigem();
    Upd_Origem.deleteSQL = S8_ExcluiOrigem();
    // With cached updates a post or delete stays in memory until the After events below apply it
    // through aplicaJa. A new way of changing the list has to end in a post or a delete, or its
    // change is not stored.
    Q_Origem->cachedUpdates = true;
    Q_Origem->updateObject = &Upd_Origem;
    Q_Origem->BeforeOpen = [this](Query& q) { Q_OrigemBeforeOpen(q); };
    Q_Origem->AfterPost = [this](Query& q) { Q_OrigemAfterPost(q); };
    Q_Origem->AfterDelete = [this](Query& q) { Q_OrigemAfterDelete(q); };

    derivados_ = novaConsulta(this, "Q_Derivados", S9_Derivados());
    Q_Derivados = &derivados_->query();
    Upd_Derivados.modifySQL = S10_AlteraDerivado();
    Upd_Derivados.insertSQL = S11_InsereDerivado();
    Upd_Derivados.deleteSQL = S12_ExcluiDerivado();
    Q_Derivados->cachedUpdates = true;
    Q_Derivados->updateObject = &Upd_Derivados;
    Q_Derivados->BeforeOpen = [this](Query& q) { Q_DerivadosBeforeOpen(q); };
    // The derived list alone has rules to pass before a post; the origin list has no such event.
    Q_Derivados->BeforePost = [this](Query& q) { Q_DerivadosBeforePost(q); };
    Q_Derivados->AfterPost = [this](Query& q) { Q_DerivadosAfterPost(q); };
    Q_Derivados->AfterDelete = [this](Query& q) { Q_DerivadosAfterDelete(q); };
    Q_Derivados->AfterScroll = [this](Query& q) { Q_DerivadosAfterScroll(q); };
    // An empty list scrolls nowhere, yet its columns must follow the mode.
    Q_Derivados->AfterOpen = [this](Query& q) { Q_DerivadosAfterScroll(q); };
    Q_Derivados->OnNewRecord = [this](Query& q) { Q_DerivadosNewRecord(q); };

    // This query and the next have no update object: they feed the lookup columns of the derived
    // grid.
    modeloPallet_ = novaConsulta(this, "Q_ModeloPallet", S13_ModeloPallet());
    Q_ModeloPallet = &modeloPallet_->query();
    etiquetaProduto_ = novaConsulta(this, "Q_EtiquetaProduto", S14_EtiquetaProduto());
    Q_EtiquetaProduto = &etiquetaProduto_->query();

    DS_Origem = novaFonte(this, "DS_Origem", origem_);
    DS_Derivados = novaFonte(this, "DS_Derivados", derivados_);
    DS_ModeloPallet = novaFonte(this, "DS_ModeloPallet", modeloPallet_);
    DS_EtiquetaProduto = novaFonte(this, "DS_EtiquetaProduto", etiquetaProduto_);
}

void TF_MixCorteDetalhe::buildMaster(DataSource* master) {
    pnlDados = make<Panel>(clientArea(), QStringLiteral("pnlDados"));
    pnlDados->setFixedHeight(148);
    auto* grid = new QGridLayout(pnlDados);

    lblCodigo = make<QLabel>(pnlDados, QStringLiteral("lblCodigo"), QStringLiteral("Código"));
    txtCodigo = make<korva::widgets::DBText>(pnlDados, QStringLiteral("txtCodigo"));
    txtCodigo->bind(master, QStringLiteral("ID_MIX_CORTE"));
    QFont bold = txtCodigo->font();
    bold.setBold(true);
    txtCodigo->setFont(bold);
    txtCodigo->setStyleSheet(QStringLiteral("color: navy;"));

    lblDescricao = make<QLabel>(pnlDados, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"));
    edtDescricao = make<korva::widgets::DBEdit>(pnlDados, QStringLiteral("edtDescricao"));
    edtDescricao->setUpperCase(true);
    edtDescricao->bind(master, QStringLiteral("DESCRICAO"));

    Label1 = make<QLabel>(pnlDados, QStringLiteral("Label1"), QStringLiteral("Pesagem"));
    RGFormaPesagem = make<korva::widgets::DBRadioGroup>(pnlDados, QStringLiteral("RGFormaPesagem"));
    RGFormaPesagem->setItems(
        {QStringLiteral("Balança"), QStringLiteral("Virtual na Saída"), QStringLiteral("Totalmente Virtual")}, 3);
    // The codes follow the order of the captions: index 0 is B, 1 is V, 2 is T.
    // RGFormaPesagemClick tests the index and Q_DerivadosAfterScroll tests the code, so items
    // moved or added here need both places checked.
    RGFormaPesagem->setValues({QStringLiteral("B"), QStringLiteral("V"), QStringLiteral("T")});
    RGFormaPesagem->bind(master, QStringLiteral("forma_pesagem"));
    // OnEditing notes the old index before the choice changes, so that OnClick can put it back if
    // a rule refuses the new one.
    RGFormaPesagem->OnEditing = [this] { RGFormaPesagemEditing(RGFormaPesagem); };
    RGFormaPesagem->OnClick = [this] { RGFormaPesagemClick(RGFormaPesagem); };

    Label2 = make<QLabel>(pnlDados, QStringLiteral("Label2"), QStringLiteral("Leituras Entrada"));
    RgLeituraEntrada = make<korva::widgets::DBRadioGroup>(pnlDados, QStringLiteral("RgLeituraEntrada"));
    RgLeituraEntrada->setItems(
        {QStringLiteral("Única"), QStringLiteral("Múltiplas"), QStringLiteral("Gancheira"), QStringLiteral("Todos")},
        4);
    // Also in caption order, because the change handler turns the group's index into a code
    // through codigoLeituraEntrada.
    RgLeituraEntrada->setValues({QStringLiteral("U"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("A")});
    RgLeituraEntrada->bind(master, QStringLiteral("leitura_entrada"));
    RgLeituraEntrada->OnChange = [this] { RgLeituraEntradaPropertiesEditValueChanged(RgLeituraEntrada); };

    cbInserirLeituraEtiquetaIrma =
        make<korva::widgets::DBCheckBox>(pnlDados, QStringLiteral("cbInserirLeituraEtiquetaIrma"));
    cbInserirLeituraEtiquetaIrma->setText(QStringLiteral(
        "Incluir leitura da Etiqueta irmã automaticamente (O Produto \"irmão\" deve estar nos Produtos Origem)"));
    // The unchecked value agrees with the 0 that regraEtiquetaIrma writes when the option is not
    // allowed.
    cbInserirLeituraEtiquetaIrma->valueChecked = QStringLiteral("1");
    cbInserirLeituraEtiquetaIrma->valueUnchecked = QStringLiteral("0");
    cbInserirLeituraEtiquetaIrma->bind(master, QStringLiteral("incluir_etiquetas_irmas"));

    grid->addWidget(lblCodigo, 0, 0);
    grid->addWidget(lblDescricao, 0, 1);
    grid->addWidget(txtCodigo, 1, 0);
    grid->addWidget(edtDescricao, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(Label2, 2, 1);
    grid->addWidget(RGFormaPesagem, 3, 0);
    grid->addWidget(RgLeituraEntrada, 3, 1);
    grid->addWidget(cbInserirLeituraEtiquetaIrma, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

void TF_MixCorteDetalhe::buildPages() {
    PageControl1 = make<QTabWidget>(clientArea(), QStringLiteral("PageControl1"));
    QFont bold = PageControl1->font();
    bold.setBold(true);
    PageControl1->tabBar()->setFont(bold);
    tsProdutosOrigem = new QWidget;
    tsProdutosOrigem->setObjectName(QStringLiteral("tsProdutosOrigem"));
    tsProdutosDerivados = new QWidget;
    tsProdutosDerivados->setObjectName(QStringLiteral("tsProdutosDerivados"));
    // Added first and so index 0, the page FormShow selects.
    PageControl1->addTab(tsProdutosOrigem, QStringLiteral("Produtos &Origem"));
    PageControl1->addTab(tsProdutosDerivados, QStringLiteral("Produtos &Derivados"));
    // Connected after the two tabs are added: the first tab added becomes current and emits
    // currentChanged, which would otherwise reload the label options while the form is still being
    // built.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            korva::widgets::guard([this] { PageControl1Change(PageControl1); }));
    buildOrigem();
    buildDerivados();
}

namespace {

// A page: the grid, and on its right the strip with the two item buttons.
void montaPagina(QWidget* page, Grade*& grid, Panel*& strip, const QString& gridName, const QString& stripName) {
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    grid = new Grade(page);
    grid->setObjectName(gridName);
    strip = new Panel(page);
    strip->setObjectName(stripName);
    auto* buttons = new QVBoxLayout(strip);
    buttons->setContentsMargins(1, 2, 1, 2);
    // The stretch has to stay the last item. It pushes the buttons to the top, and botaoItem
    // counts on it for the place of a new button.
    buttons->addStretch();
    row->addWidget(grid, 1);
    row->addWidget(strip);
}

ToolButton* botaoItem(Panel* strip, const QString& name, const QString& hint, QStyle::StandardPixmap glyph) {
    auto* b = new ToolButton(strip);
    b->setObjectName(name);
    b->setHint(hint);
    b->setGlyph(korva::widgets::standardGlyph(glyph));
    // Glyph only: as narrow as the glyph, so the grid keeps the width.
    b->setFixedSize(26, 26);
    // The cast is unchecked, so the strip must be one that montaPagina laid out.
    auto* layout = static_cast<QVBoxLayout*>(strip->layout());
    // count() - 1 is the place just before the stretch. The first button goes in at 0 with only
    // the stretch there, the second at 1, so the buttons stand in the order of the calls.
    layout->insertWidget(layout->count() - 1, b);
    return b;
}

}  // namespace

void TF_MixCorteDetalhe::buildOrigem() {
    montaPagina(tsProdutosOrigem, grd_Origem, pnlBotoesItem, QStringLiteral("grd_Origem"),
                QStringLiteral("pnlBotoesItem"));
    view_Origem = make<GridView>(grd_Origem, QStringLiteral("view_Origem"));
    grd_Origem->setView(view_Origem);
    view_Origem->setDataSource(DS_Origem);
    // Origin products are added or removed but not edited in place, so this grid stays read-only
    // whether or not the mix may be changed.
    view_Origem->setReadOnly(true);
    view_Origem->setColumnsFillWidth(true);
    view_Origem->setGridStyle(browse_.Default);
    colunaOculta(view_Origem, "view_OrigemID_MIX_CORTE_ORIGEM", "ID_MIX_CORTE_ORIGEM");
    colunaOculta(view_Origem, "view_OrigemID_MIX_CORTE", "ID_MIX_CORTE");
    colunaOculta(view_Origem, "view_OrigemSEQUENCIAL_PRODUTO", "SEQUENCIAL_PRODUTO");
    view_Origem->addColumn(QStringLiteral("view_OrigemCODIGO_PRODUTO"), QStringLiteral("CODIGO_PRODUTO"),
                           QStringLiteral("Código"), 99);
    view_Origem->addColumn(QStringLiteral("view_OrigemDESCRICAO_PRODUTO"), QStringLiteral("DESCRICAO_PRODUTO"),
                           QStringLiteral("Produto"), 433);

    btnInserirProdutoOrigem = botaoItem(pnlBotoesItem, QStringLiteral("btnInserirProdutoOrigem"),
                                        QStringLiteral("Incluir Produto"), QStyle::SP_FileDialogNewFolder);
    btnExcluirProdutoOrigem = botaoItem(pnlBotoesItem, QStringLiteral("btnExcluirProdutoOrigem"),
                                        QStringLiteral("Excluir Produto"), QStyle::SP_TrashIcon);
    btnInserirProdutoOrigem->OnClick = [this] { btnInserirProdutoOrigemClick(btnInserirProdutoOrigem); };
    btnExcluirProdutoOrigem->OnClick = [this] { btnExcluirProdutoOrigemClick(btnExcluirProdutoOrigem); };
}

void TF_MixCorteDetalhe::buildDerivados() {
    montaPagina(tsProdutosDerivados, grd_Derivados, Panel3, QStringLiteral("grd_Derivados"), QStringLiteral("Panel3"));
    view_Derivados = make<GridView>(grd_Derivados, QStringLiteral("view_Derivados"));
    grd_Derivados->setView(view_Derivados);
    view_Derivados->setDataSource(DS_Derivados);
    view_Derivados->postImmediately = true;
    view_Derivados->setColumnsFillWidth(true);
    view_Derivados->setGridStyle(browse_.Default);
    colunaOculta(view_Derivados, "view_DerivadosID_MIX_CORTE_DERIVADO", "ID_MIX_CORTE_DERIVADO");
    colunaOculta(view_Derivados, "view_DerivadosID_MIX_CORTE", "ID_MIX_CORTE");
    colunaOculta(view_Derivados, "view_DerivadosSEQUENCIAL_PRODUTO", "SEQUENCIAL_PRODUTO");
    colunaOculta(view_Derivados, "view_DerivadosID_MODELO_PALLET", "ID_MODELO_PALLET");

    view_DerivadosCODIGO_PRODUTO = view_Derivados->addColumn(
        QStringLiteral("view_DerivadosCODIGO_PRODUTO"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 63);
    view_DerivadosCODIGO_PRODUTO->readOnly = true;
    view_DerivadosCODIGO_PRODUTO->minWidth = 63;
    view_DerivadosDESCRICAO_PRODUTO =
        view_Derivados->addColumn(QStringLiteral("view_DerivadosDESCRICAO_PRODUTO"),
                                  QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Produto"), 286);
    view_DerivadosDESCRICAO_PRODUTO->readOnly = true;
    view_DerivadosDESCRICAO_PRODUTO->minWidth = 286;
    view_DerivadosPERCENTUAL_PESO_ENTRADA =
        view_Derivados->addColumn(QStringLiteral("view_DerivadosPERCENTUAL_PESO_ENTRADA"),
                                  QStringLiteral("PERCENTUAL_PESO_ENTRADA"), QStringLiteral("Percentual"), 79);
    view_DerivadosPERCENTUAL_PESO_ENTRADA->displayFormat = QStringLiteral(",0.00;-,0.00");
    view_DerivadosPERCENTUAL_PESO_ENTRADA->minWidth = 79;
    // A share below 0 would let 110 + (-10) pass the 100% rule.
    view_DerivadosPERCENTUAL_PESO_ENTRADA->minValue = 0.0;
    view_DerivadosPALETIZAR = view_Derivados->addColumn(QStringLiteral("view_DerivadosPALETIZAR"),
                                                        QStringLiteral("PALETIZAR"), QStringLiteral("Paletizar"), 55);
    view_DerivadosPALETIZAR->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    view_DerivadosPALETIZAR->minWidth = 55;
    view_DerivadosPALETIZAR->OnChange = [this] {
        view_DerivadosPALETIZARPropertiesEditValueChanged(view_DerivadosPALETIZAR);
    };
    // Bound to ID_MODELO_PALLET, like the hidden column above; the lookup replaces the number with
    // the model's description on screen.
    view_DerivadosDESCRICAO_MODELO_PALLET =
        view_Derivados->addColumn(QStringLiteral("view_DerivadosDESCRICAO_MODELO_PALLET"),
                                  QStringLiteral("ID_MODELO_PALLET"), QStringLiteral("Modelo Pallet"), 153);
    view_DerivadosDESCRICAO_MODELO_PALLET->setLookup(DS_ModeloPallet, QStringLiteral("ID_MODELO_PALLET"),
                                                     QStringLiteral("DESCRICAO"));
    view_DerivadosDESCRICAO_MODELO_PALLET->lookupListColumns = {
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("ID_MODELO_PALLET"), QStringLiteral("ID")},
        {QStringLiteral("TIPO_PALLET"), QStringLiteral("Tipo")}};
    view_DerivadosDESCRICAO_MODELO_PALLET->minWidth = 153;
    // The list offers no empty row: Delete takes a model off the product.
    view_DerivadosDESCRICAO_MODELO_PALLET->clearable = true;
    view_DerivadosREUTILIZA_ETIQUETA =
        view_Derivados->addColumn(QStringLiteral("view_DerivadosREUTILIZA_ETIQUETA"),
                                  QStringLiteral("REUTILIZA_ETIQUETA"), QStringLiteral("Etiqueta Produto"), 104);
    view_DerivadosREUTILIZA_ETIQUETA->setLookup(DS_EtiquetaProduto, QStringLiteral("ID"), QStringLiteral("DESCRICAO"));
    // The OnChange handler reads the pick from the current row of Q_EtiquetaProduto, so that row
    // has to follow what is picked in the cell.
    view_DerivadosREUTILIZA_ETIQUETA->syncListOnPick = true;
    view_DerivadosREUTILIZA_ETIQUETA->minWidth = 104;
    view_DerivadosREUTILIZA_ETIQUETA->OnChange = [this] {
        view_DerivadosREUTILIZA_ETIQUETAPropertiesEditValueChanged(view_DerivadosREUTILIZA_ETIQUETA);
    };
    view_Derivados->addFooterSum(view_DerivadosPERCENTUAL_PESO_ENTRADA, QStringLiteral(",0.00"));

    btnInserirProdutoDerivado = botaoItem(Panel3, QStringLiteral("btnInserirProdutoDerivado"),
                                          QStringLiteral("Incluir Produto"), QStyle::SP_FileDialogNewFolder);
    btnExcluirProdutoDerivado = botaoItem(Panel3, QStringLiteral("btnExcluirProdutoDerivado"),
                                          QStringLiteral("Excluir Produto"), QStyle::SP_TrashIcon);
    btnInserirProdutoDerivado->OnClick = [this] { btnInserirProdutoDerivadoClick(btnInserirProdutoDerivado); };
    btnExcluirProdutoDerivado->OnClick = [this] { btnExcluirProdutoDerivadoClick(btnExcluirProdutoDerivado); };
}

void TF_MixCorteDetalhe::buildMenu() {
    // Hidden but still in the menu, where instalaIncluiVarios uses it to mark the place of its own
    // entry.
    Modifica1->setVisible(false);
    connect(Adiciona1, &QAction::triggered, this, korva::widgets::guard([this] { Adiciona1Click(Adiciona1); }));
    connect(Exclui1, &QAction::triggered, this, korva::widgets::guard([this] { Exclui1Click(Exclui1); }));
    for (GridView* view : {view_Origem, view_Derivados}) {
        PopupMenu2->attachTo(view);
        // The menu acts on the grid that holds the focus, so the grid it
        // was opened on takes it, as a click there would.
        connect(view, &QWidget::customContextMenuRequested, view, [view] { view->setFocus(Qt::MouseFocusReason); });
    }
}

// --- showing --------------------------------------------------------------------

void TF_MixCorteDetalhe::FormShow(QObject* sender) {
    TF_DetailGrid5::FormShow(sender);
    {
        // Going back to the first page must not run PageControl1Change; the label options are
        // loaded further down, once the lists are open.
        const QSignalBlocker quiet(PageControl1);  // not the user's change of page
        PageControl1->setCurrentIndex(0);
    }
    Q_ModeloPallet->close();
    Q_ModeloPallet->open();
    // The reopening is what brings in the products of this mix, since the key parameter is set in
    // BeforeOpen.
    Q_Origem->close();
    Q_Origem->open();
    Q_Derivados->close();
    Q_Derivados->open();
    // The label options follow the mix being shown, not the one shown last.
    recarregaEtiquetas(codigoFormaPesagem(RGFormaPesagem->itemIndex()));
    // This can put the master into edit mode even though the user has touched nothing, when the
    // stored flag contradicts the reading type.
    regraEtiquetaIrma(etiquetaIrmaPermitida(MainTable->fieldByName("LEITURA_ENTRADA").asString()));
    view_Derivados->setReadOnly(somenteLeitura());
    tsHistorico->atualiza(MainTable->fieldByName("ID_MIX_CORTE").value());
}

void TF_MixCorteDetalhe::FormCreate(QObject* sender) {
    TF_DetailGrid5::FormCreate(sender);
    // The master's history goes into the master's save transaction.
    OnBeforeTransaction = [this](bool) { historicoNaGravacao_ = historicoMantido(MainTable->database()); };
    // Uses the answer taken before the transaction began instead of asking again inside it.
    OnCommit = [this](bool) {
        if (historicoNaGravacao_) registraHistoricoDosMixes(MainTable->database(), *MainTable);
    };
}

void TF_MixCorteDetalhe::Grava() {
    TF_DetailGrid5::Grava();
    // Read again after the base has stored the master, as that save may have added history lines.
    tsHistorico->atualiza(MainTable->fieldByName("ID_MIX_CORTE").value());
}

void TF_MixCorteDetalhe::FormActivate(QObject* sender) {
    TF_DetailGrid5::FormActivate(sender);
    // Worked out again at each activation, because the count behind somenteLeitura may have
    // changed since the form was shown.
    view_Derivados->setReadOnly(somenteLeitura());
}

// One saved object is enough to make the mix read-only here. The derived grid, the pending save,
// the reread and the closing rules all go by this test.
bool TF_MixCorteDetalhe::somenteLeitura() const { return savedObjectsCount() > 0; }

// Stores pending work from the inside out: the open cell goes into its row, the derived row is
// posted, and then the master is saved. Posting before the cells are confirmed would leave out a
// value still being typed. A read-only mix returns at once.
void TF_MixCorteDetalhe::gravaPendentes() {
    if (somenteLeitura()) return;
    confirmaCelulasAbertas();
    if (isEditing(*Q_Derivados)) Q_Derivados->post();
    if (mestreEditando()) gravaMestre();
    Altera();
}

void TF_MixCorteDetalhe::releMix() {
    // Kept before the cancel and the refresh, either of which can change the current row; the
    // locate below returns to this mix.
    const korva::Variant id = MainTable->fieldByName("ID_MIX_CORTE").value();
    // Unsaved changes to the master are dropped here, so a caller that wants them kept has to run
    // gravaPendentes first.
    if (isEditing(*MainTable)) MainTable->cancel();
    MainTable->refresh();
    MainTable->locate({"ID_MIX_CORTE"}, {id});
    if (!somenteLeitura()) Altera();
    // The lists are reopened only after the locate, since their BeforeOpen takes the key from
    // MainTable's current row. Done earlier, they could show the products of another mix.
    Q_Origem->close();
    Q_Origem->open();
    Q_Derivados->close();
    Q_Derivados->open();
    recarregaEtiquetas(codigoFormaPesagem(RGFormaPesagem->itemIndex()));
    regraEtiquetaIrma(etiquetaIrmaPermitida(MainTable->fieldByName("LEITURA_ENTRADA").asString()));
    tsHistorico->atualiza(id);
}

// A form without a master table counts as not being edited.
bool TF_MixCorteDetalhe::mestreEditando() const { return MainTable && isEditing(*MainTable); }

void TF_MixCorteDetalhe::gravaMestre() {
    // What is typed in the focused edit belongs to the row being stored.
    ExecutaOnExit();
    Grava();
}

// Disabling the box alone would leave a forbidden 1 in the row, so the flag itself is set to 0.
// When the option becomes allowed again the box is enabled, but a 1 cleared earlier does not come
// back.
void TF_MixCorteDetalhe::regraEtiquetaIrma(bool permitida) {
    if (!permitida) {
        korva::dataset::Field& irma = MainTable->fieldByName("INCLUIR_ETIQUETAS_IRMAS");
        // Null is corrected like any other value that is not 0. A flag already at 0 leaves the row
        // alone, so showing a consistent mix does not start an edit.
        if (irma.isNull() || irma.asInteger() != 0) {
            if (!isEditing(*MainTable)) MainTable->edit();
            irma.setValue(0);
        }
    }
    cbInserirLeituraEtiquetaIrma->setEnabled(permitida);
}

// Loads the label options for one weighing code. The callers take the code from the radio group
// and not from the row, so a choice not yet stored counts too.
void TF_MixCorteDetalhe::recarregaEtiquetas(const std::string& formaPesagem) {
    Q_EtiquetaProduto->close();
    korva::dataset::Param& p = Q_EtiquetaProduto->paramByName("forma_pesagem");
    p.setAsString(formaPesagem);
    if (formaPesagem.empty()) p.clear();  // an empty text is null to the database
    Q_EtiquetaProduto->open();
}

// Changes only what is seen. Values in the hidden columns stay in the rows, and descricaoMix still
// hands them to the rules.
void TF_MixCorteDetalhe::mostraColunasVirtuais(bool mostrar) {
    view_DerivadosPERCENTUAL_PESO_ENTRADA->setVisible(mostrar);
    view_DerivadosPALETIZAR->setVisible(mostrar);
    view_DerivadosDESCRICAO_MODELO_PALLET->setVisible(mostrar);
}

void TF_MixCorteDetalhe::PageControl1Change(QObject*) {
    recarregaEtiquetas(codigoFormaPesagem(RGFormaPesagem->itemIndex()));
}

// --- master fields ------------------------------------------------------------------

void TF_MixCorteDetalhe::RGFormaPesagemEditing(QObject*) { vOldValue = RGFormaPesagem->itemIndex(); }

void TF_MixCorteDetalhe::RGFormaPesagemClick(QObject*) {
    const int indice = RGFormaPesagem->itemIndex();
    const std::string codigo = codigoFormaPesagem(indice);
    // The group already shows the new choice, so the rule judges the derived products under the
    // weighing type being picked.
    if (const char* m5 = regraM5(descricaoMix(), indice)) {
        MessageDlg(QString::fromUtf8(m5), MsgKind::Warning, MsgButton::OK);
        // Back to the index noted by RGFormaPesagemEditing, or to -1, no choice, when none was
        // noted.
        RGFormaPesagem->setItemIndex(vOldValue.isNull() ? -1 : static_cast<int>(vOldValue.toInt()));
        // Thrown before the label options and the columns are touched, so both still match the old
        // choice.
        throw korva::Abort();
    }
    recarregaEtiquetas(codigo);
    // Index 0, the scale, hides the three columns; 1 and 2, the virtual types, show them.
    mostraColunasVirtuais(indice > 0);
}

void TF_MixCorteDetalhe::RgLeituraEntradaPropertiesEditValueChanged(QObject*) {
    // Goes by the group's index, not by the field, so the rule follows the choice just made on
    // screen.
    regraEtiquetaIrma(etiquetaIrmaPermitida(codigoLeituraEntrada(RgLeituraEntrada->itemIndex())));
}

// --- product lists --------------------------------------------------------------------

void TF_MixCorteDetalhe::Q_OrigemBeforeOpen(Query& q) {
    // Set again at each open, so closing and opening is enough to move the list to MainTable's
    // current mix.
    q.paramByName("id_mix_corte").setAsFloat(MainTable->fieldByName("ID_MIX_CORTE").asFloat());
}

void TF_MixCorteDetalhe::Q_DerivadosBeforeOpen(Query& q) {
    q.paramByName("id_mix_corte").setAsFloat(MainTable->fieldByName("ID_MIX_CORTE").asFloat());
}

// The four After events differ only in the kind of item they pass on for the history.
void TF_MixCorteDetalhe::Q_OrigemAfterPost(Query& q) { aplicaJa(q, ItemHistorico::Origem); }
void TF_MixCorteDetalhe::Q_OrigemAfterDelete(Query& q) { aplicaJa(q, ItemHistorico::Origem); }
void TF_MixCorteDetalhe::Q_DerivadosAfterPost(Query& q) { aplicaJa(q, ItemHistorico::Derivado); }
void TF_MixCorteDetalhe::Q_DerivadosAfterDelete(Query& q) { aplicaJa(q, ItemHistorico::Derivado); }

// A change the database refused is dropped from the list's cache: left
// there, every later change of the list would try it again and fail with it.
void TF_MixCorteDetalhe::aplicaJa(Query& q, ItemHistorico item) {
    try {
        aplicaComHistorico(q, item, MainTable->fieldByName("ID_MIX_CORTE").asInteger(),
                           MainTable->fieldByName("DESCRICAO").asString());
    } catch (...) {
        // Best effort, so that a failure to drop the change cannot hide the error rethrown below.
        bestEffort([&] { q.cancelUpdates(); });
        throw;
    }
    // Reached only when the change was applied; the history page then shows what was just
    // recorded.
    tsHistorico->atualiza(MainTable->fieldByName("ID_MIX_CORTE").value());
}

// Defaults for a row begun with insert(). The multiple addition in inclui_varios.cpp inserts by
// SQL and does not pass here, so it writes the same two values itself; a change to one must be
// made in the other.
void TF_MixCorteDetalhe::Q_DerivadosNewRecord(Query& q) {
    q.fieldByName("REUTILIZA_ETIQUETA").setValue(kImprimir);
    q.fieldByName("PALETIZAR").setValue(0);
}

// The rule gets the whole list with the current row marked, not the one row, so limits that span
// several products can be checked. A refusal throws and the row is not posted.
void TF_MixCorteDetalhe::Q_DerivadosBeforePost(Query&) {
    // The row being stored is the current one.
    if (const char* falha = regrasAoGravarDerivado(descricaoMix())) recusa(falha);
}

void TF_MixCorteDetalhe::Q_DerivadosAfterScroll(Query&) {
    // Reads the code from the master row, where RGFormaPesagemClick uses the group's index.
    // Without a master the text is empty and the columns are hidden.
    const std::string forma = MainTable ? MainTable->fieldByName("FORMA_PESAGEM").asString() : std::string();
    mostraColunasVirtuais(forma == "V" || forma == "T");
}

void TF_MixCorteDetalhe::view_DerivadosPALETIZARPropertiesEditValueChanged(QObject*) {
    // A pallet model belongs to a palletised product, so unticking the box takes the model off the
    // row as well.
    if (Q_Derivados->fieldByName("PALETIZAR").asInteger() == 0) Q_Derivados->fieldByName("ID_MODELO_PALLET").clear();
}

void TF_MixCorteDetalhe::view_DerivadosREUTILIZA_ETIQUETAPropertiesEditValueChanged(QObject*) {
    // The pick is read from the option list, whose current row follows it.
    Derivado escolha;
    // Only these two members are filled in. If the rule ever came to need the percentage or the
    // pallet model, they would have to be set here too.
    escolha.paletizar = Q_Derivados->fieldByName("PALETIZAR").asInteger();
    // With no current option the label is -1, the same mark descricaoMix gives a row whose label
    // is null.
    escolha.etiqueta = Q_EtiquetaProduto->active() && !Q_EtiquetaProduto->isEmpty()
                           ? Q_EtiquetaProduto->fieldByName("ID").asInteger()
                           : -1;
    if (const char* m3 = regraM3(escolha)) {
        MessageDlg(QString::fromUtf8(m3), MsgKind::Warning, MsgButton::OK);
        // A refused pick is replaced by kReutilizar, not by the value the cell had before.
        Q_Derivados->fieldByName("REUTILIZA_ETIQUETA").setValue(kReutilizar);
        throw korva::Abort();
    }
}

// The search comes first, so a user who cancels it leaves the master as it was. Only then is the
// master stored, so that the new product row has a stored mix to belong to.
void TF_MixCorteDetalhe::incluiProduto(ListaProdutos& lista) {
    if (!lista.botao->isEnabled()) return;
    const std::int64_t idMix = MainTable->fieldByName("ID_MIX_CORTE").asInteger();
    const korva::Variant escolhido =
        F_PesquisaGlobal5().Open(lista.pesquisa(idMix), 1, 3, 3, korva::search::pgWordSearch, "");
    if (escolhido.isNull()) return;
    Query& q = lista.query;
    try {
        if (mestreEditando()) gravaMestre();
        Altera();
        q.insert();
        // Drawn after the choice and the save, so a cancelled search uses up no number.
        q.fieldByName(lista.campoChave)
            .setValue(static_cast<std::int64_t>(std::llround(korva::session::ProximoSequencial(lista.sequencia))));
        q.fieldByName("ID_MIX_CORTE").setValue(MainTable->fieldByName("ID_MIX_CORTE").value());
        q.fieldByName("SEQUENCIAL_PRODUTO").setValue(escolhido.toInt());
        // The post fires the list's events: the rules for a derived product, then aplicaJa, which
        // writes the row to the database. When it returns, the row is stored.
        q.post();
        // The product's code and description are not set above, so the list is read again to show
        // them.
        q.close();
        q.open();
    } catch (...) {
        // Nothing of a failed addition stays behind in the list.
        bestEffort([&] {
            // Two states are possible after a failure: a row still being inserted is cancelled,
            // and one posted but not applied is dropped from the cache.
            if (isEditing(q)) q.cancel();
            if (q.updatesPending()) q.cancelUpdates();
        });
        MessageDlg(QString::fromUtf8(kMsgM6), MsgKind::Error, MsgButton::OK);
        // An error of any kind, not only a refused rule, reaches the caller as an Abort after M6.
        throw korva::Abort();
    }
}

void TF_MixCorteDetalhe::excluiProduto(ListaProdutos& lista) {
    Query& q = lista.query;
    // An error is held until the list has been closed and opened again, so the grid shows the
    // stored rows whatever happened; it is then rethrown unchanged.
    std::exception_ptr falha;
    try {
        if (mestreEditando()) gravaMestre();
        Altera();
        // The master has been stored by the time the question is asked, so answering No still
        // leaves the mix saved. The question also appears for an empty list, where Yes removes
        // nothing.
        if (MessageDlg(QString::fromUtf8(kMsgM7), MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) ==
                MsgButton::Yes &&
            !q.isEmpty())
            q.remove();
    } catch (...) {
        falha = std::current_exception();
    }
    q.close();
    q.open();
    if (falha) std::rethrow_exception(falha);
}

void TF_MixCorteDetalhe::btnInserirProdutoOrigemClick(QObject*) {
    ListaProdutos lista{btnInserirProdutoOrigem, *Q_Origem, "ID_MIX_CORTE_ORIGEM", kSqMixCorteOrigem,
                        &S15_PesquisaOrigem};
    incluiProduto(lista);
}

void TF_MixCorteDetalhe::btnExcluirProdutoOrigemClick(QObject*) {
    ListaProdutos lista{btnExcluirProdutoOrigem, *Q_Origem, "ID_MIX_CORTE_ORIGEM", kSqMixCorteOrigem,
                        &S15_PesquisaOrigem};
    excluiProduto(lista);
}

void TF_MixCorteDetalhe::btnInserirProdutoDerivadoClick(QObject*) {
    ListaProdutos lista{btnInserirProdutoDerivado, *Q_Derivados, "ID_MIX_CORTE_DERIVADO", kSqMixCorteDerivado,
                        &S16_PesquisaDerivado};
    incluiProduto(lista);
}

void TF_MixCorteDetalhe::btnExcluirProdutoDerivadoClick(QObject*) {
    ListaProdutos lista{btnExcluirProdutoDerivado, *Q_Derivados, "ID_MIX_CORTE_DERIVADO", kSqMixCorteDerivado,
                        &S16_PesquisaDerivado};
    excluiProduto(lista);
}

bool TF_MixCorteDetalhe::focoEmDerivados() const {
    const QWidget* f = focusWidget();
    // An open cell editor is a child of the view, so it counts as the derived grid too. The entry
    // made by instalaIncluiVarios uses the same test, and the two must agree for the menu to act
    // on one list.
    return f && (f == view_Derivados || view_Derivados->isAncestorOf(f));
}

// Calls the handler directly instead of clicking the button, so the enabled test inside
// incluiProduto is what stops the menu while the button is disabled.
void TF_MixCorteDetalhe::Adiciona1Click(QObject*) {
    if (focoEmDerivados())
        btnInserirProdutoDerivadoClick(Adiciona1);
    else
        btnInserirProdutoOrigemClick(Adiciona1);
}

void TF_MixCorteDetalhe::Exclui1Click(QObject*) {
    if (focoEmDerivados())
        btnExcluirProdutoDerivadoClick(Exclui1);
    else
        btnExcluirProdutoOrigemClick(Exclui1);
}

// --- the rules' counts -----------------------------------------------------------------

Mix TF_MixCorteDetalhe::descricaoMix() {
    // A snapshot for the rules, read from the rows in memory by position. The query's current row
    // does not move, so no scroll event fires and the grid stays where it is.
    Mix mix;
    mix.indiceFormaPesagem = RGFormaPesagem->itemIndex();
    Query& q = *Q_Derivados;
    // A closed list gives a mix without products, but the weighing type is still filled in.
    if (!q.active()) return mix;
    // The column positions are looked up once and then used for each row.
    const std::size_t percentual = q.fieldByName("PERCENTUAL_PESO_ENTRADA").index();
    const std::size_t paletizar = q.fieldByName("PALETIZAR").index();
    const std::size_t modelo = q.fieldByName("ID_MODELO_PALLET").index();
    const std::size_t etiqueta = q.fieldByName("REUTILIZA_ETIQUETA").index();
    for (std::size_t i = 0; q.rowExists(i); ++i) {
        const std::vector<korva::Variant>& v = q.row(i).values;
        // A row with a null pallet flag, no model and a null label becomes paletizar 0,
        // temModeloPallet false and etiqueta -1.
        Derivado d;
        // Kept as a Variant, so an empty percentage remains distinct from 0.
        d.percentual = v.at(percentual);
        d.paletizar = v.at(paletizar).isNull() ? 0 : v.at(paletizar).toInt();
        d.temModeloPallet = !v.at(modelo).isNull();
        d.etiqueta = v.at(etiqueta).isNull() ? -1 : v.at(etiqueta).toInt();  // no option at all
        mix.derivados.push_back(std::move(d));
    }
    // With three rows, positions 0 to 2 are taken over as the current one; -1 or 3 leaves atual as
    // Mix created it.
    if (q.currentIndex() >= 0 && static_cast<std::size_t>(q.currentIndex()) < mix.derivados.size())
        mix.atual = static_cast<std::size_t>(q.currentIndex());
    return mix;
}

// Each of these three builds a new snapshot, so the answer includes changes made since the last
// call.
int TF_MixCorteDetalhe::ContaReutilizarEtiqueta() { return contaEtiqueta(descricaoMix(), kReutilizar); }
int TF_MixCorteDetalhe::ContaNaoImprimir() { return contaEtiqueta(descricaoMix(), kNaoImprimir); }
std::int64_t TF_MixCorteDetalhe::SomaPercentuais() { return somaPercentuais(descricaoMix()); }

// --- saving and closing -------------------------------------------------------------------

void TF_MixCorteDetalhe::B_GravaClick(QObject* sender) {
    // A value still in a cell's editor is what the user sees: it counts.
    confirmaCelulasAbertas();
    // Checked before the master is stored, so a refusal leaves it unsaved. Product rows posted
    // earlier are in the database already and are not taken back.
    if (const char* falha = regrasAoGravar(descricaoMix())) recusa(falha);
    if (mestreEditando()) gravaMestre();
    Altera();
    // The base handler runs last, when the rules have passed and the master row is stored.
    TF_DetailGrid5::B_GravaClick(sender);
}

void TF_MixCorteDetalhe::FormClose(QObject* sender, korva::widgets::CloseAction& action) {
    // Done first so that the closing rules judge the values the user sees, including one still in
    // a cell.
    confirmaCelulasAbertas();
    // A user who may not change the mix must always be able to leave it.
    if (!somenteLeitura()) {
        if (const char* falha = regrasAoFechar(descricaoMix())) {
            // Set before recusa throws, so the form is told to stay open; the base handler below
            // is then not reached.
            action = korva::widgets::CloseAction::None;
            recusa(falha);
        }
    }
    TF_DetailGrid5::FormClose(sender, action);
}

void TF_MixCorteDetalhe::confirmaCelulasAbertas() {
    // Both grids are covered, so callers need not know which one has an open editor.
    for (GridView* view : {view_Origem, view_Derivados}) view->commitOpenEditor();
}

}  // namespace korva::cutmix
