/*
 * Shows in a modal dialog the mixes that use a given product, and opens the one the user picks.
 * Ctrl+U starts this both in the mix list and in the mix editor: each finds a product, passes it
 * to ondeUsado and gets back a mix id or nothing. From the list the id goes straight to
 * abreNaLista, which moves to that row and runs the list's edit handler. From the editor it is
 * first left as a property on the editor's parent, the editor closes itself, and abreMixPedido
 * later takes the property and continues through abreNaLista.
 */
#include "korva/cutmix/onde_usado.h"
#include "korva/cutmix/lingua.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "korva/cutmix/acao_livre.h"
#include "korva/cutmix/grade.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/onde_usado_sql.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/cutmix/substitui_produto.h"
#include "korva/dataset/query.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::dataset::Query;
using korva::widgets::GridView;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// Where the editor leaves the mix to open for the list.
constexpr const char* kPedido = "korvaMixAAbrir";

// Both menu actions use this key, and the editor's OnKeyDown wrapper also tests for Ctrl+U by
// hand, so a different key has to be changed in both places.
const QKeySequence kAtalho(Qt::CTRL | Qt::Key_U);
// The texts run in the order Portuguese, Spanish, English. The Portuguese one is the caption an
// action is created with; the translation tables replace it afterwards.
const Texts kCaptionMenu{QStringLiteral("&Onde é usado..."), QStringLiteral("&Dónde se usa..."),
                         QStringLiteral("&Where used...")};

}  // namespace

// --- the dialog ------------------------------------------------------------------

TF_OndeUsado::TF_OndeUsado(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_OndeUsado"));
    setCaption(QStringLiteral("Onde o produto é usado"));
    resize(700, 360);

    // consulta_ owns the query that Q_OndeUsado points to, so that pointer is good only until the
    // destructor deletes consulta_.
    consulta_ = new korva::widgets::QueryComponent(this, "Data_Base");
    consulta_->setObjectName(QStringLiteral("Q_OndeUsado"));
    Q_OndeUsado = &consulta_->query();
    // Only the SQL is set here. The query stays closed until Executa has given sequencial_produto
    // a value.
    Q_OndeUsado->setSql(SOndeUsado());
    DS_OndeUsado = new korva::widgets::DataSource(this);
    DS_OndeUsado->setObjectName(QStringLiteral("DS_OndeUsado"));
    DS_OndeUsado->setDataSet(consulta_);

    lblProduto = make<QLabel>(this, QStringLiteral("lblProduto"));
    QFont negrito = lblProduto->font();
    negrito.setBold(true);
    lblProduto->setFont(negrito);

    grd_OndeUsado = make<Grade>(this, QStringLiteral("grd_OndeUsado"));
    view_OndeUsado = make<GridView>(grd_OndeUsado, QStringLiteral("view_OndeUsado"));
    grd_OndeUsado->setView(view_OndeUsado);
    view_OndeUsado->setDataSource(DS_OndeUsado);
    view_OndeUsado->setReadOnly(true);
    view_OndeUsado->setColumnsFillWidth(true);
    view_OndeUsado->setGridStyle(korva::widgets::GridStyle::windowsStandard());
    view_OndeUsado->addColumn(QStringLiteral("view_OndeUsadoID_MIX_CORTE"), QStringLiteral("ID_MIX_CORTE"),
                              QStringLiteral("Código"), 60);
    view_OndeUsado->addColumn(QStringLiteral("view_OndeUsadoDESCRICAO"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("Descrição"), 300);
    view_OndeUsado->addColumn(QStringLiteral("view_OndeUsadoFORMA_PESAGEM"), QStringLiteral("DESCRICAO_FORMA_PESAGEM"),
                              QStringLiteral("Pesagem"), 120);
    // Has to come before the next column, whose lookup needs the DS_Papeis created in this call.
    listaPapeis();
    // The cell holds the role word from the query, and the lookup shows the TEXTO of the row with
    // the same PAPEL: "Origem" appears as "Origin" when the language is English.
    view_OndeUsado
        ->addColumn(QStringLiteral("view_OndeUsadoPAPEL"), QStringLiteral("PAPEL"), QStringLiteral("Papel"), 70)
        ->setLookup(DS_Papeis, QStringLiteral("PAPEL"), QStringLiteral("TEXTO"));
    korva::widgets::GridColumn* percentual =
        view_OndeUsado->addColumn(QStringLiteral("view_OndeUsadoPERCENTUAL_PESO_ENTRADA"),
                                  QStringLiteral("PERCENTUAL_PESO_ENTRADA"), QStringLiteral("Percentual"), 80);
    percentual->displayFormat = QStringLiteral(",0.00;-,0.00");
    // Double click, the menu's Enter and the button all end in B_AbrirClick, so its check for an
    // empty list covers all three.
    view_OndeUsado->OnDblClick = [this] { B_AbrirClick(); };
    // Enter on the list opens the mix, as the button does.
    auto* menu = make<korva::widgets::PopupMenu>(this, QStringLiteral("PopupMenu1"));
    menu->addItem(QStringLiteral("Abrir1"), QStringLiteral("&Abrir mix"), QKeySequence(Qt::Key_Return),
                  [this] { B_AbrirClick(); });
    menu->attachTo(view_OndeUsado);

    B_Abrir = make<QPushButton>(this, QStringLiteral("B_Abrir"), QStringLiteral("&Abrir mix"));
    B_Fechar = make<QPushButton>(this, QStringLiteral("B_Fechar"), QStringLiteral("&Fechar"));
    // In a Qt dialog an auto-default button can take the Enter key. With this off on both buttons,
    // Enter is left to the menu's shortcut.
    B_Abrir->setAutoDefault(false);
    B_Fechar->setAutoDefault(false);
    connect(B_Abrir, &QPushButton::clicked, this, korva::widgets::guard([this] { B_AbrirClick(); }));
    connect(B_Fechar, &QPushButton::clicked, this,
            korva::widgets::guard([this] { setModalResult(korva::widgets::mrCancel); }));
    closesOnEscape = true;

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_Abrir);
    botoes->addWidget(B_Fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProduto);
    layout->addWidget(grd_OndeUsado, 1);
    layout->addLayout(botoes);

    // The captions below are filed under the object names given above. Renaming a column, button
    // or menu item means renaming its key here too.
    siLang_F_OndeUsado = new korva::widgets::TranslationTable(this);
    siLang_F_OndeUsado->setObjectName(QStringLiteral("siLang_F_OndeUsado"));
    auto& t = *siLang_F_OndeUsado;
    t.setCaption(QStringLiteral("F_OndeUsado"),
                 {QStringLiteral("Onde o produto é usado"), QStringLiteral("Dónde se usa el producto"),
                  QStringLiteral("Where the product is used")});
    t.setCaption(QStringLiteral("B_Abrir"),
                 {QStringLiteral("&Abrir mix"), QStringLiteral("&Abrir mix"), QStringLiteral("&Open mix")});
    t.setCaption(QStringLiteral("Abrir1"),
                 {QStringLiteral("&Abrir mix"), QStringLiteral("&Abrir mix"), QStringLiteral("&Open mix")});
    t.setCaption(QStringLiteral("B_Fechar"),
                 {QStringLiteral("&Fechar"), QStringLiteral("&Cerrar"), QStringLiteral("&Close")});
    t.setCaption(QStringLiteral("view_OndeUsadoID_MIX_CORTE"),
                 {QStringLiteral("Código"), QStringLiteral("Código"), QStringLiteral("Code")});
    t.setCaption(QStringLiteral("view_OndeUsadoDESCRICAO"),
                 {QStringLiteral("Descrição"), QStringLiteral("Descripción"), QStringLiteral("Description")});
    t.setCaption(QStringLiteral("view_OndeUsadoFORMA_PESAGEM"),
                 {QStringLiteral("Pesagem"), QStringLiteral("Pesaje"), QStringLiteral("Weighing")});
    t.setCaption(QStringLiteral("view_OndeUsadoPAPEL"),
                 {QStringLiteral("Papel"), QStringLiteral("Papel"), QStringLiteral("Role")});
    t.setCaption(QStringLiteral("view_OndeUsadoPERCENTUAL_PESO_ENTRADA"),
                 {QStringLiteral("Percentual"), QStringLiteral("Porcentaje"), QStringLiteral("Percentage")});
    // These two belong to no widget: Executa fetches one by key and puts the product in place of
    // %1, so each translation has to keep that marker.
    t.setString(QStringLiteral("IDS_PRODUTO"),
                {QStringLiteral("Produto: %1"), QStringLiteral("Producto: %1"), QStringLiteral("Product: %1")});
    t.setString(QStringLiteral("IDS_NENHUM"), {QStringLiteral("Produto: %1 — não é usado em nenhum mix."),
                                               QStringLiteral("Producto: %1 — no se usa en ningún mix."),
                                               QStringLiteral("Product: %1 — used in no mix.")});
    t.link(korva::widgets::Application::instance().languages());
    instalaSubstituicao(*this);
}

// Both query components are deleted by hand because members are destroyed before the QObject base
// deletes its children. Left to its parent, papeis_ would outlive Upd_Papeis while its query still
// held the pointer to it.
TF_OndeUsado::~TF_OndeUsado() {
    delete consulta_;
    delete papeis_;  // before Upd_Papeis, which it names
}

// Builds the small table that translates role words for the grid. The select returns no row
// because of "1 = 0", but it gives the dataset its two columns, 10 and 20 characters wide; the
// rows are then appended in memory. A new role word or text has to fit those widths.
void TF_OndeUsado::listaPapeis() {
    papeis_ = new korva::widgets::QueryComponent(this, "Data_Base");
    papeis_->setObjectName(QStringLiteral("Q_Papeis"));
    Query& q = papeis_->query();
    q.setSql(std::vector<std::string>{"select rpad(' ',10) papel,", "rpad(' ',20) texto", "from dual", "where 1 = 0"});
    // Each statement is nothing but an SQL comment, whose text says it is there to permit
    // changing, inserting or deleting. No table stands behind these rows.
    Upd_Papeis.modifySQL = {"/* inserido para permitir alterar */"};
    Upd_Papeis.insertSQL = {"/* inserido para permitir inserir */"};
    Upd_Papeis.deleteSQL = {"/* inserido para permitir excluir */"};
    // Set before the rows are posted, so that they stay in the cache; this code does not apply
    // them to the database.
    q.cachedUpdates = true;
    q.updateObject = &Upd_Papeis;
    q.open();
    const std::pair<const char*, Texts> papeis[] = {
        {"Origem", {QStringLiteral("Origem"), QStringLiteral("Origen"), QStringLiteral("Origin")}},
        {"Derivado", {QStringLiteral("Derivado"), QStringLiteral("Derivado"), QStringLiteral("Derived")}},
    };
    // The texts are taken in the language current at this moment. ondeUsado creates a new dialog
    // for each call, so a change of language shows the next time the list is opened.
    for (const auto& [palavra, texto] : papeis) {
        q.append();
        q.fieldByName("PAPEL").setValue(korva::Variant(std::string(palavra)));
        q.fieldByName("TEXTO").setValue(korva::Variant(emLingua(texto).toStdString()));
        q.post();
    }
    DS_Papeis = new korva::widgets::DataSource(this);
    DS_Papeis->setObjectName(QStringLiteral("DS_Papeis"));
    DS_Papeis->setDataSet(papeis_);
}

// Runs the list for one product and returns the chosen mix id, or nothing if the user closes the
// dialog without choosing. The earlier choice is cleared first, otherwise a cancelled run would
// return the mix picked in the previous one.
std::optional<std::int64_t> TF_OndeUsado::Executa(std::int64_t sequencial, const QString& produto) {
    escolhido_.reset();
    sequencialProduto = sequencial;
    textoProduto = produto;
    // The query is closed before its parameter changes and opened again after, so the rows shown
    // belong to this product.
    Q_OndeUsado->close();
    Q_OndeUsado->paramByName("sequencial_produto").setAsInteger(sequencial);
    Q_OndeUsado->open();
    const bool vazio = Q_OndeUsado->isEmpty();
    lblProduto->setText(
        siLang_F_OndeUsado->string(vazio ? QStringLiteral("IDS_NENHUM") : QStringLiteral("IDS_PRODUTO")).arg(produto));
    // This stops only the button. With an empty list Enter and double click can still reach
    // B_AbrirClick, which checks for itself.
    B_Abrir->setEnabled(!vazio);
    view_OndeUsado->setFocus();
    // Returns only when a modal result is set. By then B_AbrirClick has copied the id, so the
    // query can be closed.
    showModal();
    Q_OndeUsado->close();
    return escolhido_;
}

// Takes the mix of the current row and ends the dialog. With no row it does nothing and the dialog
// stays open. The id is stored before the modal result is set, because Executa returns escolhido_
// once showModal ends.
void TF_OndeUsado::B_AbrirClick() {
    if (!Q_OndeUsado->active() || Q_OndeUsado->isEmpty()) return;
    escolhido_ = Q_OndeUsado->fieldByName("ID_MIX_CORTE").asInteger();
    setModalResult(korva::widgets::mrOk);
}

// Creates the dialog, runs it and frees it, also when Executa throws, for instance because the
// query cannot be opened. The result is copied to a local first, since the dialog's own copy goes
// with it.
std::optional<std::int64_t> ondeUsado(QWidget* owner, std::int64_t sequencial, const QString& produto) {
    auto* dialogo = new TF_OndeUsado(owner);
    std::optional<std::int64_t> escolhido;
    try {
        escolhido = dialogo->Executa(sequencial, produto);
    } catch (...) {
        dialogo->free();
        throw;
    }
    dialogo->free();
    return escolhido;
}

// --- opening the chosen mix from the list ------------------------------------------

namespace {

// Joins code and description for the dialog's heading: code 1020 and description "Alcatra" give
// "1020 - Alcatra".
QString textoProduto(const korva::Variant& codigo, const korva::Variant& descricao) {
    return QString::fromStdString(codigo.toString()) + QStringLiteral(" - ") +
           QString::fromStdString(descricao.toString());
}

// Opens the editor on one mix by way of the list. B_AlteraClick receives no id, so locate has to
// make the mix the current row first. If the row is not found, the user gets a message and nothing
// is opened.
void abreNaLista(TF_MixCorte& browse, std::int64_t idMix) {
    Query& lista = *browse.MainTable;
    if (!lista.active()) lista.open();
    if (!lista.locate({"ID_MIX_CORTE"}, {korva::Variant(idMix)})) {
        MessageDlg(emLingua({QStringLiteral("O mix %1 não está mais na lista."),
                             QStringLiteral("El mix %1 ya no está en la lista."),
                             QStringLiteral("Mix %1 is no longer in the list.")})
                       .arg(idMix),
                   MsgKind::Information, MsgButton::OK);
        return;
    }
    browse.B_AlteraClick(browse.B_Altera);
}

// The list has no current product, so the user searches for one first; a null answer from the
// search ends the action quietly.
void ondeUsadoDaLista(TF_MixCorte& browse) {
    const korva::Variant escolhido =
        F_PesquisaGlobal5().Open(SPesquisaTodosProdutos(), 1, 3, 3, korva::search::pgWordSearch, "");
    if (escolhido.isNull()) return;
    const std::int64_t sequencial = escolhido.toInt();
    // The bare number is the fallback heading, kept when the query below finds no row for the
    // product.
    QString produto = QString::number(sequencial);
    {
        // The braces end this query's life before the modal dialog opens, so it is not held while
        // the user looks at the list.
        korva::dataset::Query q("Data_Base");
        q.setSql(SProdutoPorSequencial());
        q.paramByName("sequencial_produto").setAsInteger(sequencial);
        q.open();
        if (!q.isEmpty())
            produto = textoProduto(q.fieldByName("CODIGO_PRODUTO").value(), q.fieldByName("DESCRICAO").value());
    }
    if (const auto idMix = ondeUsado(&browse, sequencial, produto)) abreNaLista(browse, *idMix);
}

// The editor side: the current product of the grid in focus.
class OndeUsadoEditor : public QObject {
public:
    // Being a child of the editor, the object is deleted with it, so the editor_ reference stays
    // valid for as long as events and clicks can arrive.
    explicit OndeUsadoEditor(TF_MixCorteDetalhe& editor) : QObject(&editor), editor_(editor) {
        setObjectName(QStringLiteral("OndeUsadoEditor"));
        auto* acao = new AcaoLivre(editor.PopupMenu2, QStringLiteral("OndeUsado1"), kCaptionMenu.pt, kAtalho);
        editor.PopupMenu2->addAction(acao);
        connect(acao, &QAction::triggered, this, korva::widgets::guard([this] { OndeUsado1Click(); }));
        // The grids' menu hears Ctrl+U only while a grid has the focus;
        // elsewhere in the editor an edit box would take it as "erase the
        // line" and lose what the user typed. The key means where-used in
        // the whole window, for the product of the page shown.
        auto anterior = editor.OnKeyDown;
        // Wraps the earlier handler, which still gets the other keys. The keypad flag is masked
        // out before the comparison, while Ctrl+Shift+U does not match and goes on to the earlier
        // handler. Setting key to 0 marks the key as used.
        editor.OnKeyDown = [acao, anterior](int& key, Qt::KeyboardModifiers mods) {
            if (key == Qt::Key_U && (mods & ~Qt::KeypadModifier) == Qt::ControlModifier && acao->isEnabled()) {
                key = 0;
                acao->trigger();
                return;
            }
            if (anterior) anterior(key, mods);
        };
        // The caption is added to a table that already exists, so the current language is applied
        // again to bring it to the new action.
        editor.siLang_F_DetailGrid5->setCaption(QStringLiteral("OndeUsado1"), kCaptionMenu);
        editor.siLang_F_DetailGrid5->apply(editor.siLang_F_DetailGrid5->language());
        // A request nobody took (the editor opened some other way) must not
        // open a mix later on.
        editor.installEventFilter(this);
    }

    // Each time the editor is shown, a request still waiting on its parent is dropped; setting an
    // invalid QVariant removes a dynamic property. The request made in OndeUsado1Click survives,
    // because it is set while the editor is already visible.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &editor_ && event->type() == QEvent::Show && editor_.parent())
            editor_.parent()->setProperty(kPedido, QVariant());
        return QObject::eventFilter(watched, event);
    }

    void OndeUsado1Click() {
        // The grid in focus; from anywhere else, the grid of the page shown.
        const QWidget* foco = editor_.focusWidget();
        // The focus may sit on a widget inside the grid, such as a cell editor. isAncestorOf does
        // not count the widget itself, hence the separate comparison.
        auto em = [foco](const QWidget* grade) { return foco && (foco == grade || grade->isAncestorOf(foco)); };
        // Focus decides before the page does. With the focus in an edit box and the derived page
        // shown, the derived grid is used; with the focus in the origin grid, the origin is used
        // whatever the page.
        const bool derivados =
            em(editor_.view_Derivados) ||
            (!em(editor_.view_Origem) && editor_.PageControl1->currentWidget() == editor_.tsProdutosDerivados);
        Query& q = derivados ? *editor_.Q_Derivados : *editor_.Q_Origem;
        if (!q.active() || q.isEmpty() || q.currentIndex() < 0) {
            MessageDlg(emLingua({QStringLiteral("Escolha um produto na lista para ver onde ele é usado."),
                                 QStringLiteral("Elija un producto de la lista para ver dónde se usa."),
                                 QStringLiteral("Choose a product in the list to see where it is used.")}),
                       MsgKind::Information, MsgButton::OK);
            return;
        }
        const std::int64_t sequencial = q.fieldByName("SEQUENCIAL_PRODUTO").asInteger();
        const QString produto =
            textoProduto(q.fieldByName("CODIGO_PRODUTO").value(), q.fieldByName("DESCRICAO_PRODUTO").value());
        const auto idMix = ondeUsado(&editor_, sequencial, produto);
        if (!idMix) return;
        // Choosing the mix already being edited would only close and reopen it, so the user is
        // told and the editor stays.
        if (*idMix == editor_.MainTable->fieldByName("ID_MIX_CORTE").asInteger()) {
            MessageDlg(emLingua({QStringLiteral("O mix %1 é o que está aberto."),
                                 QStringLiteral("El mix %1 es el que está abierto."),
                                 QStringLiteral("Mix %1 is the one open.")})
                           .arg(*idMix),
                       MsgKind::Information, MsgButton::OK);
            return;
        }
        // The editor's own close: its checks and the question about unsaved
        // changes; a close refused or cancelled keeps this mix open.
        QObject* lista = editor_.parent();
        // Set before the click, so that the request is already there if the list looks for it as
        // soon as the editor closes.
        lista->setProperty(kPedido, QVariant::fromValue<qlonglong>(*idMix));
        editor_.B_Sair->click();
        // click() runs the close handler before it returns. An editor still visible means the
        // close did not happen, so the request is withdrawn and cannot open a mix at some later
        // close.
        if (editor_.isVisible()) lista->setProperty(kPedido, QVariant());
    }

private:
    TF_MixCorteDetalhe& editor_;
};

}  // namespace

void instalaOndeUsado(TF_MixCorte& browse) {
    korva::widgets::PopupMenu* menu = browse.PopupMenu1;
    auto* acao = new QAction(kCaptionMenu.pt, menu);
    acao->setObjectName(QStringLiteral("OndeUsado1"));
    acao->setShortcut(kAtalho);
    // Qt fires a shortcut of this kind only while a widget that holds the action has the focus.
    acao->setShortcutContext(Qt::WidgetShortcut);
    menu->insertAction(menu->item(QStringLiteral("N2")), acao);
    QObject::connect(acao, &QAction::triggered, &browse,
                     korva::widgets::guard([&browse] { ondeUsadoDaLista(browse); }));
    browse.siLang_F_EntryGrid5->setCaption(QStringLiteral("OndeUsado1"), kCaptionMenu);
    browse.siLang_F_EntryGrid5->apply(browse.siLang_F_EntryGrid5->language());
}

// Nothing keeps the pointer: the object makes itself a child of the editor, which deletes it.
void instalaOndeUsado(TF_MixCorteDetalhe& editor) { new OndeUsadoEditor(editor); }

// Takes the request left by the editor, if there is one. It is removed before the mix is opened,
// because the editor opened next may leave a request of its own, and clearing afterwards would
// erase that one.
void abreMixPedido(TF_MixCorte& browse) {
    const QVariant pedido = browse.property(kPedido);
    if (!pedido.isValid()) return;
    browse.setProperty(kPedido, QVariant());
    abreNaLista(browse, pedido.toLongLong());
}

}  // namespace korva::cutmix
