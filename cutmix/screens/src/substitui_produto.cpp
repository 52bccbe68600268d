/*
 * Swaps one product for another in the mixes that use it, starting from a button that
 * instalaSubstituicao adds to the where-used dialog. A click collects the listed uses, asks for
 * the new product and has planejaSubstituicao mark which uses must be refused and why.
 * TF_SubstituiProduto shows that plan with a tick per row and hands back the uses the user
 * confirmed. substituiProduto then writes them in one transaction, reading each mix again first,
 * because the plan may have gone stale while the preview was open. Lists still showing the old
 * product are reopened afterwards.
 */
#include "korva/cutmix/substitui_produto.h"
#include "korva/cutmix/lingua.h"

#include <algorithm>
#include <memory>

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "korva/cutmix/duplica_statements.h"
#include "korva/cutmix/grade.h"
#include "korva/cutmix/historico.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/onde_usado.h"
#include "korva/cutmix/onde_usado_sql.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/cutmix/planilha_sql.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/framework/entry_grid5.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"
#include "escrita_mix.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// Binds by parameter name, so the names in valores have to match those in the SQL text. The query
// comes back already open, positioned for reading, and the caller owns it.
std::unique_ptr<Query> abre(const std::vector<std::string>& sql, const detail::Valores& valores) {
    auto q = std::make_unique<Query>("Data_Base");
    q->setSql(sql);
    for (const auto& [nome, valor] : valores) q->paramByName(nome).value = valor;
    q->open();
    return q;
}

// The mix's rows on one side as read: key first, product second (D2, D3).
std::vector<std::vector<Variant>> linhasDoLado(std::int64_t idMix, LadoMix lado) {
    // The two statements share the column order that callers depend on: values are taken by
    // position, so reordering either SELECT would silently shift what substituiProduto writes
    // back.
    auto q = abre(lado == LadoMix::Origem ? D2_OrigensDoMix() : D3_DerivadosDoMix(), {{"ID_MIX_CORTE", idMix}});
    std::vector<std::vector<Variant>> out;
    for (std::size_t i = 0; q->rowExists(i); ++i) out.push_back(q->row(i).values);
    return out;
}

bool temProduto(const std::vector<std::vector<Variant>>& linhas, std::int64_t produto) {
    return std::any_of(linhas.begin(), linhas.end(), [&](const auto& l) { return l.at(1).toInt() == produto; });
}

// A product that is not found yields its number as text and leaves classificacao untouched. In
// substituiEmTodos that string starts empty, so an unknown product is refused on the origin side,
// where "CCO" is required.
QString nomeProduto(std::int64_t sequencial, std::string* classificacao = nullptr) {
    auto q = abre(P5_ProdutoPorSequencial(), {{"SEQUENCIAL_PRODUTO", sequencial}});
    if (q->isEmpty()) return QString::number(sequencial);
    if (classificacao) *classificacao = q->fieldByName("TIPO_CLASSIFICACAO").asString();
    return QString::fromStdString(q->fieldByName("CODIGO_PRODUTO").asString() + " - " +
                                  q->fieldByName("DESCRICAO").asString());
}

// Returns no rows, since 1 = 0 never holds; it exists to give the preview its columns. The RPAD
// lengths set the text widths (100, 20 and 200), and SEL must stay the first column because
// Executa reads it at index 0.
const char* const kPlano =
    "SELECT 1 SEL, 0 ID_MIX_CORTE, RPAD(' ', 100) DESCRICAO, RPAD(' ', 20) PAPEL, RPAD(' ', 200) SITUACAO"
    " FROM DUAL WHERE 1 = 0";

// Substituir follows Abrir: enabled while the list has a mix.
class EstadoSubstitui : public QObject {
public:
    EstadoSubstitui(QPushButton* botao, QPushButton* abrir, bool pode, QObject* dono)
        : QObject(dono), botao_(botao), abrir_(abrir), pode_(pode) {
        // The filter reports later changes and not the present state, so the starting state is
        // copied here.
        botao_->setEnabled(pode_ && abrir_->isEnabled());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends EnabledChange after the widget's state has changed, so isEnabled() already
        // gives the new value. The event is passed on, and the watched button still handles it
        // itself.
        if (event->type() == QEvent::EnabledChange) botao_->setEnabled(pode_ && abrir_->isEnabled());
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* botao_;
    QPushButton* abrir_;
    bool pode_;
};

// Texts lists Portuguese, Spanish and English in that order, as the other captions here do.
const Texts kOrigem{QStringLiteral("Origem"), QStringLiteral("Origen"), QStringLiteral("Origin")};
const Texts kDerivado{QStringLiteral("Derivado"), QStringLiteral("Derivado"), QStringLiteral("Derived")};

}  // namespace

// Gives one item per use, in the order of usos, and refused uses stay in the plan with their
// reason. The first matching reason wins, and novoJaNoLado, which costs a query in the real
// caller, runs last. With a new product of class "ABC", an origin use becomes NaoCco without a
// lookup, while a derived use goes on to the lookup. That lookup concerns one side alone: a mix
// holding the new product as derived can still receive it as origin.
std::vector<ItemSubstituicao> planejaSubstituicao(const std::vector<UsoProduto>& usos, std::int64_t antigo,
                                                  std::int64_t novo, const std::string& classificacaoNovo,
                                                  const std::function<bool(std::int64_t, LadoMix)>& novoJaNoLado) {
    std::vector<ItemSubstituicao> plano;
    for (const UsoProduto& u : usos) {
        ItemSubstituicao item{u, RecusaSubstituicao::Nenhuma};
        if (novo == antigo)
            item.recusa = RecusaSubstituicao::MesmoProduto;
        else if (u.lado == LadoMix::Origem && classificacaoNovo != "CCO")
            item.recusa = RecusaSubstituicao::NaoCco;
        else if (novoJaNoLado(u.idMix, u.lado))
            item.recusa = RecusaSubstituicao::JaNoMix;
        plano.push_back(std::move(item));
    }
    return plano;
}

std::string textoRecusa(RecusaSubstituicao recusa, int idioma) {
    // Language 2 picks column 1 (Spanish), 3 picks column 2 (English), and any other value falls
    // back to column 0 (Portuguese).
    const int i = idioma == 2 ? 1 : idioma == 3 ? 2 : 0;
    // Indexed directly by the numeric value of RecusaSubstituicao, so a new or moved enumerator
    // needs its row here in the same position. The first row is the empty text for Nenhuma.
    static const char* const textos[][3] = {
        {"", "", ""},
        {"É o mesmo produto", "Es el mismo producto", "It is the same product"},
        {"O novo produto já está neste lado do mix", "El nuevo producto ya está en este lado del mix",
         "The new product is already on this side of the mix"},
        {"O novo produto não é CCO e não pode ser produto de origem",
         "El nuevo producto no es CCO y no puede ser producto de origen",
         "The new product is not CCO and cannot be an origin product"},
    };
    return textos[static_cast<int>(recusa)][i];
}

// Changes the uses as a unit: the loop runs inside a single runInTransaction call, and an
// exception for one mix ends the whole batch. The message thrown below promises that nothing was
// written, which holds only while the mixes share that transaction.
void substituiProduto(std::int64_t antigo, std::int64_t novo, const std::vector<UsoProduto>& usos) {
    // This query never gets any SQL; it serves to reach the database object that the transaction
    // and the history setting need.
    Query q("Data_Base");
    korva::dataset::Database& db = q.database();
    const bool manter = historicoMantido(db);
    korva::dataset::runInTransaction(db, [&] {
        for (const UsoProduto& u : usos) {
            // Read again inside the transaction instead of trusting the preview. The old product
            // must still be on this side and the new one must still be absent; either condition
            // failing means the mix was changed in the meantime.
            const auto linhas = linhasDoLado(u.idMix, u.lado);
            const auto linha =
                std::find_if(linhas.begin(), linhas.end(), [&](const auto& l) { return l.at(1).toInt() == antigo; });
            if (linha == linhas.end() || temProduto(linhas, novo))
                throw korva::dataset::DatasetError(
                    "O mix " + std::to_string(u.idMix) +
                    " mudou desde a prévia (outro usuário o alterou). Nada foi gravado; abra a prévia de novo.");
            // A fresh writer per mix, so that the change and its history entry concern this mix
            // alone.
            detail::EscritaMix e;
            const auto& l = *linha;
            if (u.lado == LadoMix::Origem) {
                const detail::Valores lido = {
                    {"ID_MIX_CORTE_ORIGEM", l.at(0)}, {"ID_MIX_CORTE", u.idMix}, {"SEQUENCIAL_PRODUTO", antigo}};
                // Starts as a copy of the values read, then only entry 2 changes. That entry is
                // SEQUENCIAL_PRODUTO, so the order of the list above matters.
                detail::Valores novoValor = lido;
                novoValor[2].second = novo;
                e.altera(S6_AlteraOrigem(), ItemHistorico::Origem, lido, novoValor, "OLD_ID_MIX_CORTE_ORIGEM");
            } else {
                // The other derived columns are carried over exactly as read, so the update alters
                // the product and nothing else. Positions 2 to 5 follow the column order of
                // D3_DerivadosDoMix.
                const detail::Valores lido = {{"ID_MIX_CORTE_DERIVADO", l.at(0)},   {"ID_MIX_CORTE", u.idMix},
                                              {"SEQUENCIAL_PRODUTO", antigo},       {"REUTILIZA_ETIQUETA", l.at(2)},
                                              {"PERCENTUAL_PESO_ENTRADA", l.at(3)}, {"PALETIZAR", l.at(4)},
                                              {"ID_MODELO_PALLET", l.at(5)}};
                detail::Valores novoValor = lido;
                novoValor[2].second = novo;
                e.altera(S10_AlteraDerivado(), ItemHistorico::Derivado, lido, novoValor, "OLD_ID_MIX_CORTE_DERIVADO");
            }
            // Comes after altera, which has by then been given the old and new values; manter was
            // read once, before the transaction, so the batch treats its mixes alike.
            e.registra(manter, u.idMix, u.descricaoMix);
        }
    });
}

// --- the preview -----------------------------------------------------------------------------

TF_SubstituiProduto::TF_SubstituiProduto(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_SubstituiProduto"));
    setCaption(QStringLiteral("Substituir produto nos mixes"));
    resize(760, 380);

    consulta_ = new korva::widgets::QueryComponent(this, "Data_Base");
    consulta_->setObjectName(QStringLiteral("Q_Substituicao"));
    Q_Substituicao = &consulta_->query();
    Q_Substituicao->setSql(std::string(kPlano));
    // Executa appends the plan as rows of this dataset, and they have no table behind them.
    // Caching keeps them in memory until cancelUpdates drops them.
    Q_Substituicao->cachedUpdates = true;
    DS_Substituicao = new korva::widgets::DataSource(this);
    DS_Substituicao->setObjectName(QStringLiteral("DS_Substituicao"));
    DS_Substituicao->setDataSet(consulta_);

    lblSubstituicao = make<QLabel>(this, QStringLiteral("lblSubstituicao"));
    lblSubstituicao->setWordWrap(true);
    QFont negrito = lblSubstituicao->font();
    negrito.setBold(true);
    lblSubstituicao->setFont(negrito);

    grd_Substituicao = make<Grade>(this, QStringLiteral("grd_Substituicao"));
    view_Substituicao = make<korva::widgets::GridView>(grd_Substituicao, QStringLiteral("view_Substituicao"));
    grd_Substituicao->setView(view_Substituicao);
    view_Substituicao->setDataSource(DS_Substituicao);
    view_Substituicao->setColumnsFillWidth(true);
    view_Substituicao->setGridStyle(korva::widgets::GridStyle::windowsStandard());
    // The tick is the one column left editable. Refused rows can be ticked on screen too, which is
    // why Executa checks the refusal again when collecting.
    auto* sel = view_Substituicao->addColumn(QStringLiteral("view_SubstituicaoSEL"), QStringLiteral("SEL"),
                                             QStringLiteral("Substituir"), 70);
    sel->setCheckBox();
    auto coluna = [this](const char* nome, const char* campo, const char* titulo, int largura) {
        auto* c = view_Substituicao->addColumn(QString::fromLatin1(nome), QString::fromLatin1(campo),
                                               QString::fromUtf8(titulo), largura);
        c->readOnly = true;
        return c;
    };
    coluna("view_SubstituicaoID_MIX_CORTE", "ID_MIX_CORTE", "Código", 60);
    coluna("view_SubstituicaoDESCRICAO", "DESCRICAO", "Descrição", 260);
    coluna("view_SubstituicaoPAPEL", "PAPEL", "Papel", 80);
    coluna("view_SubstituicaoSITUACAO", "SITUACAO", "Situação", 300);

    B_Substitui = make<QPushButton>(this, QStringLiteral("B_Substitui"), QStringLiteral("&Substituir"));
    B_Fechar = make<QPushButton>(this, QStringLiteral("B_Fechar"), QStringLiteral("&Fechar"));
    // An autoDefault button in a Qt dialog can be pressed by Enter; with it off, Enter in the grid
    // does not start the replacement.
    B_Substitui->setAutoDefault(false);
    B_Fechar->setAutoDefault(false);
    connect(B_Substitui, &QPushButton::clicked, this, korva::widgets::guard([this] {
                // Settles the row being edited before the choice counts as confirmed. Should it
                // throw, confirmado_ stays false and no modal result is set.
                Q_Substituicao->checkBrowseMode();
                confirmado_ = true;
                setModalResult(korva::widgets::mrOk);
            }));
    connect(B_Fechar, &QPushButton::clicked, this,
            korva::widgets::guard([this] { setModalResult(korva::widgets::mrCancel); }));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_Substitui);
    botoes->addWidget(B_Fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSubstituicao);
    layout->addWidget(grd_Substituicao, 1);
    layout->addLayout(botoes);

    siLang_F_SubstituiProduto = new korva::widgets::TranslationTable(this);
    siLang_F_SubstituiProduto->setObjectName(QStringLiteral("siLang_F_SubstituiProduto"));
    auto& t = *siLang_F_SubstituiProduto;
    auto q = [](const char* s) { return QString::fromUtf8(s); };
    // Captions are looked up by object name, so these keys must match the names given to the form,
    // buttons and columns above.
    t.setCaption(
        QStringLiteral("F_SubstituiProduto"),
        {q("Substituir produto nos mixes"), q("Sustituir producto en los mixes"), q("Replace a product in the mixes")});
    t.setCaption(QStringLiteral("B_Substitui"), {q("&Substituir"), q("&Sustituir"), q("&Replace")});
    t.setCaption(QStringLiteral("B_Fechar"), {q("&Fechar"), q("&Cerrar"), q("&Close")});
    t.setCaption(QStringLiteral("view_SubstituicaoSEL"), {q("Substituir"), q("Sustituir"), q("Replace")});
    t.setCaption(QStringLiteral("view_SubstituicaoID_MIX_CORTE"), {q("Código"), q("Código"), q("Code")});
    t.setCaption(QStringLiteral("view_SubstituicaoDESCRICAO"), {q("Descrição"), q("Descripción"), q("Description")});
    t.setCaption(QStringLiteral("view_SubstituicaoPAPEL"), {q("Papel"), q("Papel"), q("Role")});
    t.setCaption(QStringLiteral("view_SubstituicaoSITUACAO"), {q("Situação"), q("Situación"), q("Status")});
    // %1 is the old product and %2 the new one; a translation may change their order but needs
    // both.
    t.setString(QStringLiteral("IDS_TITULO"),
                {q("Substituir %1 por %2 nos mixes marcados:"), q("Sustituir %1 por %2 en los mixes marcados:"),
                 q("Replace %1 by %2 in the ticked mixes:")});
    t.setString(QStringLiteral("IDS_SUBSTITUI"), {q("Será substituído"), q("Será sustituido"), q("Will be replaced")});
    t.link(korva::widgets::Application::instance().languages());
}

// Deletes the query while the form's members still exist. Left to Qt's clean-up of children, it
// would go only after they were destroyed. A child deleted by hand leaves its parent's list, so it
// is not deleted twice.
TF_SubstituiProduto::~TF_SubstituiProduto() { delete consulta_; }

// Shows the plan modally and returns the uses that were confirmed, ticked and not refused. The
// result is empty if the user closes the window in any way other than the Substituir button.
std::vector<UsoProduto> TF_SubstituiProduto::Executa(const QString& antigo, const QString& novo,
                                                     const std::vector<ItemSubstituicao>& plano) {
    plano_ = plano;
    confirmado_ = false;
    auto& t = *siLang_F_SubstituiProduto;
    // The two-argument arg() replaces both markers in one pass, so a product description that
    // itself contains "%2" is left as it is.
    lblSubstituicao->setText(t.string(QStringLiteral("IDS_TITULO")).arg(antigo, novo));
    Q_Substituicao->close();
    Q_Substituicao->open();
    bool algum = false;
    // Appends one row per plan item in the same order; the collecting loop below pairs row i with
    // plano_[i].
    for (const ItemSubstituicao& item : plano_) {
        const bool recusado = item.recusa != RecusaSubstituicao::Nenhuma;
        algum = algum || !recusado;
        Q_Substituicao->append();
        Q_Substituicao->fieldByName("SEL").setValue(recusado ? 0 : 1);
        Q_Substituicao->fieldByName("ID_MIX_CORTE").setValue(item.uso.idMix);
        Q_Substituicao->fieldByName("DESCRICAO").setValue(item.uso.descricaoMix);
        Q_Substituicao->fieldByName("PAPEL").setValue(
            emLingua(item.uso.lado == LadoMix::Origem ? kOrigem : kDerivado).toStdString());
        Q_Substituicao->fieldByName("SITUACAO")
            .setValue(recusado ? textoRecusa(item.recusa, static_cast<int>(idiomaAtivo()))
                               : t.string(QStringLiteral("IDS_SUBSTITUI")).toStdString());
        Q_Substituicao->post();
    }
    Q_Substituicao->first();
    // With every use refused there is nothing to confirm, and the user can only read the reasons
    // and close.
    B_Substitui->setEnabled(algum);
    view_Substituicao->setFocus();
    showModal();
    std::vector<UsoProduto> escolhidos;
    // For three items with the second refused, the ticks start as 1, 0, 1. If the user clears the
    // third and ticks the second, just the first use is returned. This has to run before
    // cancelUpdates, which discards the rows holding the ticks.
    if (confirmado_)
        for (std::size_t i = 0; i < plano_.size() && Q_Substituicao->rowExists(i); ++i)
            if (plano_[i].recusa == RecusaSubstituicao::Nenhuma && Q_Substituicao->row(i).values.at(0).toInt() == 1)
                escolhidos.push_back(plano_[i].uso);
    Q_Substituicao->cancelUpdates();
    Q_Substituicao->close();
    return escolhidos;
}

// --- on the where-used dialog ---------------------------------------------------------------

namespace {

// The search begins with o itself and then climbs its parents; a null o gives nullptr.
template <typename T>
T* acima(QObject* o) {
    for (; o; o = o->parent())
        if (auto* t = qobject_cast<T*>(o)) return t;
    return nullptr;
}

// Runs the whole replacement for one click. Leaving at any early return, or with both preview and
// choice abandoned, writes nothing.
void substituiEmTodos(TF_OndeUsado& d) {
    Query& usos = *d.Q_OndeUsado;
    if (!usos.active() || usos.isEmpty()) return;
    const std::int64_t antigo = d.sequencialProduto;
    const Variant escolhido =
        F_PesquisaGlobal5().Open(SPesquisaTodosProdutos(), 1, 3, 3, korva::search::pgWordSearch, "");
    // Null means that no product was chosen.
    if (escolhido.isNull()) return;
    const std::int64_t novo = escolhido.toInt();
    std::string classificacao;
    const QString nomeNovo = nomeProduto(novo, &classificacao);

    std::vector<UsoProduto> lista;
    const std::size_t cId = usos.fieldByName("ID_MIX_CORTE").index(),
                      cDescricao = usos.fieldByName("DESCRICAO").index(), cPapel = usos.fieldByName("PAPEL").index();
    // The list is copied into plain values first, so the plan does not depend on the dialog's
    // query, which is reopened at the end. PAPEL is compared with the Portuguese word, and any
    // other text counts as Derivado, so the query must not translate it.
    for (std::size_t i = 0; usos.rowExists(i); ++i) {
        const auto& r = usos.row(i).values;
        lista.push_back({r.at(cId).toInt(), r.at(cDescricao).toString(),
                         r.at(cPapel).toString() == "Origem" ? LadoMix::Origem : LadoMix::Derivado});
    }
    std::vector<ItemSubstituicao> plano;
    {
        // The inner scope restores the cursor before the preview opens. Planning can take a while,
        // as a use that reaches the lookup costs one query.
        korva::widgets::WaitCursor espera;
        plano = planejaSubstituicao(lista, antigo, novo, classificacao, [novo](std::int64_t idMix, LadoMix lado) {
            return temProduto(linhasDoLado(idMix, lado), novo);
        });
    }
    // Freed on both the normal and the exception path; the chosen uses are held by value here and
    // outlive the window.
    auto* janela = new TF_SubstituiProduto(&d);
    std::vector<UsoProduto> escolhidos;
    try {
        escolhidos = janela->Executa(d.textoProduto, nomeNovo, plano);
    } catch (...) {
        janela->free();
        throw;
    }
    janela->free();
    // Covers both a cancelled preview and one confirmed with no row ticked.
    if (escolhidos.empty()) return;
    {
        korva::widgets::WaitCursor espera;
        substituiProduto(antigo, novo, escolhidos);
    }
    // An editor open under the dialog shows its mix's rows again: a row it
    // still held with the old product would write it back when next stored.
    if (auto* editor = acima<TF_MixCorteDetalhe>(d.parent())) {
        for (Query* q : {editor->Q_Origem, editor->Q_Derivados}) {
            q->close();
            q->open();
        }
    }
    // The mixes just changed no longer use the old product in that role, so the list is read
    // again. If the write throws, neither this nor the success message is reached.
    usos.close();
    usos.open();
    MessageDlg(emLingua({QStringLiteral("Produto substituído em %1 mix(es)."),
                         QStringLiteral("Producto sustituido en %1 mix(es)."),
                         QStringLiteral("Product replaced in %1 mix(es).")})
                   .arg(escolhidos.size()),
               MsgKind::Information, MsgButton::OK);
}

}  // namespace

// Adds the button to an already built where-used dialog, which must have its B_Abrir and
// translation table in place.
void instalaSubstituicao(TF_OndeUsado& d) {
    auto* b = new QPushButton(QStringLiteral("&Substituir em todos..."), &d);
    b->setObjectName(QStringLiteral("B_Substitui"));
    b->setAutoDefault(false);
    // Looks through the dialog's direct sub-layouts for the one containing B_Abrir and inserts the
    // new button at that index, which puts it just before B_Abrir. Insertion changes the inner
    // layout, so the outer count being looped over stays the same.
    for (int i = 0; d.layout() && i < d.layout()->count(); ++i)
        if (auto* botoes = qobject_cast<QBoxLayout*>(d.layout()->itemAt(i)->layout());
            botoes && botoes->indexOf(d.B_Abrir) >= 0)
            botoes->insertWidget(botoes->indexOf(d.B_Abrir), b);
    QObject::connect(b, &QPushButton::clicked, &d, korva::widgets::guard([&d] { substituiEmTodos(d); }));
    // Only for a user who may change mixes, and while the list has a mix.
    auto* browse = acima<korva::framework::TF_EntryGrid5>(d.parent());
    // Without a TF_EntryGrid5 above the dialog there is no NoUpdate() to consult, and the button
    // is offered.
    const bool pode = !browse || !browse->NoUpdate();
    if (!pode) b->hide();
    // The filter has the dialog as its parent, so it lives as long as the two buttons it points
    // to.
    d.B_Abrir->installEventFilter(new EstadoSubstitui(b, d.B_Abrir, pode, &d));
    d.siLang_F_OndeUsado->setCaption(QStringLiteral("B_Substitui"),
                                     {QStringLiteral("&Substituir em todos..."),
                                      QStringLiteral("&Sustituir en todos..."), QStringLiteral("&Replace in all...")});
    // Applies the current language again so that the caption just registered reaches the new
    // button without waiting for a language change.
    d.siLang_F_OndeUsado->apply(d.siLang_F_OndeUsado->language());
}

}  // namespace korva::cutmix
