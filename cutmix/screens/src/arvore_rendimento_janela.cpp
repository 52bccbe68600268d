/*
 * Shows the yield tree of a mix in a window, with the cuts' costs and values on request, prints
 * it, and installs the buttons and menu items that open it from the mix list and the mix editor.
 * Each change of weight or followed mix goes through Calcula, which rebuilds the tree, and mostra,
 * which rebuilds the rows and, while the values show, recalculaValor. Grid items and linhas_ are
 * in the same print order, so a row number ties an item to its node. While preenchendo_ is set,
 * the signals caused by the window's own writing are ignored.
 */
#include "korva/cutmix/arvore_rendimento_janela.h"

#include <algorithm>
#include <stdexcept>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "korva/cutmix/acao_livre.h"
#include "korva/cutmix/arvore_rendimento_sql.h"
#include "korva/cutmix/banco.h"
#include "korva/cutmix/cabecalho_mix.h"
#include "korva/cutmix/celulas.h"
#include "korva/cutmix/ficha_mix.h"
#include "korva/cutmix/lingua.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/simulacao_rendimento.h"
#include "korva/cutmix/textos_valor.h"
#include "korva/cutmix/valores_guardados.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;
using korva::widgets::Button;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

QString em(const Texts& t) { return t.in(idiomaAtivo()); }

// The value columns follow the weight they are of; hidden until B_ValorCortes.
enum Coluna {
    cProduto,
    cPercentual,
    cParticipacao,
    cPeso,
    cValorKg,
    cValor,
    cCustoPeso,
    cCustoValor,
    cMix,
    cObservacao,
    cColunas
};
// The order is shared with textosDeValor, whose four texts are written to these columns by
// position, and with the value headings in impressao. Change all three together.
constexpr int kColunasDeValor[] = {cValorKg, cValor, cCustoPeso, cCustoValor};
// Indexed by Coluna, so the titles must stay in the order of the enumeration.
const Texts kColunas[cColunas] = {
    {QStringLiteral("Produto"), QStringLiteral("Producto"), QStringLiteral("Product")},
    {QStringLiteral("% no Mix"), QStringLiteral("% en el Mix"), QStringLiteral("% of Mix")},
    {QStringLiteral("% da Entrada"), QStringLiteral("% de la Entrada"), QStringLiteral("% of Entry")},
    {QStringLiteral("Peso (kg)"), QStringLiteral("Peso (kg)"), QStringLiteral("Weight (kg)")},
    textosValor::kValorKg,
    textosValor::kValor,
    textosValor::kCustoPeso,
    textosValor::kCustoValor,
    {QStringLiteral("Segue no Mix"), QStringLiteral("Sigue en el Mix"), QStringLiteral("Goes on in Mix")},
    {QStringLiteral("Observação"), QStringLiteral("Observación"), QStringLiteral("Note")},
};
const Texts kNivel{QStringLiteral("Nível"), QStringLiteral("Nivel"), QStringLiteral("Level")};
const Texts kCodigo{QStringLiteral("Código"), QStringLiteral("Código"), QStringLiteral("Code")};
const Texts kTitulo{QStringLiteral("Árvore de Rendimento"), QStringLiteral("Árbol de Rendimiento"),
                    QStringLiteral("Yield Tree")};
const Texts kTextoNaoSeguir{QStringLiteral("(não seguir: corte final)"), QStringLiteral("(no seguir: corte final)"),
                            QStringLiteral("(do not follow: final cut)")};
const Texts kSemImpressora{QStringLiteral("A impressão da árvore de rendimento não está disponível nesta sessão."),
                           QStringLiteral("La impresión del árbol de rendimiento no está disponible en esta sesión."),
                           QStringLiteral("Printing the yield tree is not available in this session.")};

QString textoMix(std::int64_t id, const std::string& descricao) {
    return QString::number(id) + QStringLiteral(" - ") + QString::fromStdString(descricao);
}

// Why a row ends (or that there is a choice), in the session's language.
QString observacao(const NoArvore& n) {
    const auto varios = static_cast<int>(n.candidatos.size());
    switch (n.fim) {
        case FimRamo::Corte: return {};
        case FimRamo::Segue:
            return varios > 1 ? em({QStringLiteral("Origem de %1 mixes: escolha em \"Seguir no mix\""),
                                    QStringLiteral("Origen de %1 mixes: elija en \"Seguir en el mix\""),
                                    QStringLiteral("Origin of %1 mixes: choose in \"Follow in mix\"")})
                                    .arg(varios)
                              : QString();
        case FimRamo::NaoSeguido:
            return em({QStringLiteral("Não seguido (origem de %1 mix(es)): corte final"),
                       QStringLiteral("No seguido (origen de %1 mix(es)): corte final"),
                       QStringLiteral("Not followed (origin of %1 mix(es)): final cut")})
                .arg(varios);
        case FimRamo::Ciclo:
            return em({QStringLiteral("Ciclo: o produto volta a um mix já seguido; o ramo para aqui"),
                       QStringLiteral("Ciclo: el producto vuelve a un mix ya seguido; la rama termina aquí"),
                       QStringLiteral("Cycle: the product leads back into a mix already followed; the branch "
                                      "stops here")});
        case FimRamo::Balanca:
            return em({QStringLiteral("Mix pesado na balança: os cortes são pesados, o ramo termina aqui"),
                       QStringLiteral("Mix pesado en la balanza: los cortes se pesan, la rama termina aquí"),
                       QStringLiteral("Mix weighed on the scale: its cuts are weighed, the branch ends here")});
        // Here the reason comes from the simulation's own refusal, kept in the node when the tree
        // was built, and is translated for display.
        case FimRamo::NaoSimulavel: return n.nota ? textoDoRendimento(n.nota) : QString();
    }
    return {};
}

// An invalid colour means that the row keeps the normal text colour; preenche tests for that
// before painting.
QColor corDoFim(FimRamo fim) {
    switch (fim) {
        case FimRamo::Ciclo: return QColor(176, 0, 0);
        case FimRamo::Balanca:
        case FimRamo::NaoSimulavel: return QColor(150, 80, 0);
        default: return {};
    }
}

// Takes only the mix's own fields from the current record. Origins and derived products stay empty
// until completaMix reads them.
MixArvore mixDaConsulta(Query& m) {
    MixArvore mix;
    mix.id = m.fieldByName("ID_MIX_CORTE").asInteger();
    mix.descricao = m.fieldByName("DESCRICAO").value().toString();
    mix.formaPesagem = m.fieldByName("FORMA_PESAGEM").value().toString();
    return mix;
}

// The origins and derived shares of MIX, as saved.
void completaMix(MixArvore& mix, bool derivados) {
    // Rows are appended, so a mix must come here with empty lists or its products would be
    // doubled. The editor asks for the origins alone, because its derived rows come from what it
    // shows.
    Query o(kBancoDados);
    o.setSql(A3_OrigensDoMix());
    o.paramByName("id_mix_corte").value = Variant(mix.id);
    o.open();
    for (; !o.eof(); o.next()) mix.origens.push_back(o.fieldByName("SEQUENCIAL_PRODUTO").asInteger());
    if (!derivados) return;
    Query d(kBancoDados);
    d.setSql(A4_DerivadosDoMix());
    d.paramByName("id_mix_corte").value = Variant(mix.id);
    d.open();
    for (; !d.eof(); d.next())
        mix.derivados.push_back(
            {d.fieldByName("SEQUENCIAL_PRODUTO").asInteger(), d.fieldByName("CODIGO_PRODUTO").value().toString(),
             d.fieldByName("DESCRICAO_PRODUTO").value().toString(), d.fieldByName("CENTESIMOS").asInteger()});
}

// Shows the message and throws, so nothing after a call to it runs. Callers rely on this and have
// no return of their own after a refusal.
[[noreturn]] void recusa(const QString& mensagem) {
    MessageDlg(mensagem, MsgKind::Warning, MsgButton::OK);
    throw korva::Abort();
}

// GRAMAS only tells whether a weight is known; the figure shown is the node's. Without one the
// tree is computed for 0 g, and the cell stays blank instead of reading as a real zero.
void preenche(QTreeWidgetItem* item, const NoArvore& n, std::optional<std::int64_t> gramas) {
    item->setText(cProduto, QString::fromStdString(n.produto.codigo) + QStringLiteral(" - ") +
                                QString::fromStdString(n.produto.descricao));
    item->setText(cPercentual, textoDuasCasas(n.produto.centesimos));
    item->setText(cParticipacao, textoDuasCasas(n.participacao));
    item->setText(cPeso, gramas ? textoKg(n.gramas) : QString());
    // A cycle found by mix has mixSeguido set although the branch does not go into it, so the
    // column is left empty for every cycle row.
    item->setText(cMix, n.mixSeguido && n.fim != FimRamo::Ciclo ? textoMix(n.mixSeguido, n.descricaoMix) : QString());
    item->setText(cObservacao, observacao(n));
    item->setToolTip(cObservacao, item->text(cObservacao));
    for (int c : {cPercentual, cParticipacao, cPeso, cValorKg, cValor, cCustoPeso, cCustoValor})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    if (const QColor cor = corDoFim(n.fim); cor.isValid())
        for (int c = 0; c < cColunas; ++c) item->setForeground(c, cor);
    // Bold marks the rows where more than one mix could be followed, that is, where the choice
    // below the tree matters.
    if (n.candidatos.size() > 1) {
        QFont f = item->font(cMix);
        f.setBold(true);
        item->setFont(cMix, f);
    }
}

}  // namespace

// One printer function for the whole program, assigned through the returned reference. It is empty
// until someone sets it, and B_ImprimeClick then says that printing is not available.
ImpressoraArvore& impressoraArvore() {
    static ImpressoraArvore impressora;
    return impressora;
}

// Choices live until the program ends and are shared by all tree windows. They are keyed by
// product alone, so a mix picked for a product in one tree is also followed in another tree that
// holds the product.
EscolhasArvore& escolhasDaSessao() {
    static EscolhasArvore escolhas;
    return escolhas;
}

// --- the rows ----------------------------------------------------------------------------

ArvoreGrade::ArvoreGrade(QWidget* parent) : QTreeWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setColumnCount(cColunas);
    QStringList titulos;
    for (const Texts& t : kColunas) titulos << em(t);
    setHeaderLabels(titulos);
    header()->setStretchLastSection(true);
    header()->setDefaultAlignment(Qt::AlignCenter);
    // Titles whole in every language: a column is never narrower than its title.
    const int larguras[cColunas] = {390, 70, 90, 100, 110, 100, 110, 110, 250, 200};
    // The widths listed are minimums for the content; the title's own size wins when a translation
    // needs more room.
    for (int c = 0; c < cColunas; ++c) setColumnWidth(c, std::max(larguras[c], header()->sectionSizeHint(c)));
    for (int c : kColunasDeValor) setColumnHidden(c, true);
}

// Any negative column turns editing off altogether. Otherwise typing, the edit key and a double
// click open the editor, and edit() decides which rows accept it.
void ArvoreGrade::setColunaEditavel(int coluna) {
    colunaEditavel_ = coluna;
    setEditTriggers(coluna >= 0 ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::DoubleClicked)
                                : QAbstractItemView::NoEditTriggers);
}

bool ArvoreGrade::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A row is edited in its one editable column, from whichever cell the
    // keyboard or the mouse is on; the rows not flagged take no editing.
    if (colunaEditavel_ < 0 || !index.isValid() || !(index.flags() & Qt::ItemIsEditable)) return false;
    // The flags of a tree item hold for its whole row, so the column has to be enforced here: a
    // key pressed on the product cell opens the editor in the value column of the same row.
    return QTreeWidget::edit(index.siblingAtColumn(colunaEditavel_), trigger, event);
}

// Visits parent before children, closed branches included, which is the order of linhasDaArvore.
// Row numbers throughout the window are positions in this list. The cast is there because the
// iterator takes a non-const tree; nothing is changed through it.
std::vector<QTreeWidgetItem*> ArvoreGrade::itens() const {
    std::vector<QTreeWidgetItem*> r;
    for (QTreeWidgetItemIterator it(const_cast<ArvoreGrade*>(this)); *it; ++it) r.push_back(*it);
    return r;
}

int ArvoreGrade::gridRowCount() { return static_cast<int>(itens().size()); }

int ArvoreGrade::gridCurrentRow() const {
    const std::vector<QTreeWidgetItem*> r = itens();
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i] == currentItem()) return static_cast<int>(i);
    return -1;
}

// Out-of-range rows are brought to the first or last one. The ancestors are opened first so that
// the chosen row is not hidden inside a closed branch.
void ArvoreGrade::setGridRow(int row) {
    const std::vector<QTreeWidgetItem*> r = itens();
    if (r.empty()) return;
    QTreeWidgetItem* item = r[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(r.size()) - 1))];
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    setCurrentItem(item);
}

// Captions are those in the header, in the language it was built with. Hidden columns are found as
// well, since only the text is compared.
int ArvoreGrade::coluna(const QString& caption) const {
    for (int c = 0; c < columnCount(); ++c)
        if (headerItem()->text(c).compare(caption, Qt::CaseInsensitive) == 0) return c;
    throw std::runtime_error("Coluna \"" + caption.toStdString() + "\" não existe na árvore de rendimento.");
}

void ArvoreGrade::editGridCell(const QString& column, const QString& value) {
    const int c = coluna(column);
    QTreeWidgetItem* item = currentItem();
    if (c != colunaEditavel_ || !item || !(item->flags() & Qt::ItemIsEditable))
        throw std::runtime_error("A coluna \"" + column.toStdString() +
                                 "\" não pode ser editada nesta linha da árvore de rendimento.");
    // Setting the text raises itemChanged just as the cell's editor does, so a scripted value
    // takes the same path through valorDigitado as a typed one.
    item->setText(c, value);
}

QString ArvoreGrade::gridCellText(const QString& column) {
    const int c = coluna(column);
    return currentItem() ? currentItem()->text(c) : QString();
}

// --- the window ----------------------------------------------------------------------------

TF_ArvoreRendimento::TF_ArvoreRendimento(MixArvore raiz, QWidget* owner) : Form(owner), raiz_(std::move(raiz)) {
    setObjectName(QStringLiteral("F_ArvoreRendimento"));
    setCaption(kTitulo.pt);
    resize(1160, 560);

    lblMix = rotuloDoMix(this, tituloDoMix(raiz_.id, raiz_.descricao, raiz_.formaPesagem));
    const QFont bold = lblMix->font();

    lblPesoEntrada = make<QLabel>(this, QStringLiteral("lblPesoEntrada"), QStringLiteral("Peso de &Entrada (kg)"));
    edtPesoEntrada = campoPesoEntrada(this, lblPesoEntrada);
    B_Calcula = make<Button>(this, QStringLiteral("B_Calcula"), QStringLiteral("&Calcular"));
    B_Calcula->setAutoDefault(false);
    lblCustoKg = make<QLabel>(this, QStringLiteral("lblCustoKg"), QStringLiteral("Cus&to da Entrada /kg"));
    // Its size is the text's advance; the closing "g" inks a pixel past it.
    lblCustoKg->setContentsMargins(0, 0, 2, 0);
    edtCustoKg = make<QLineEdit>(this, QStringLiteral("edtCustoKg"));
    edtCustoKg->setAlignment(Qt::AlignRight);
    edtCustoKg->setMaximumWidth(130);
    lblCustoKg->setBuddy(edtCustoKg);

    trvArvore = make<ArvoreGrade>(this, QStringLiteral("trvArvore"));
    lblSeguir = make<QLabel>(this, QStringLiteral("lblSeguir"), QStringLiteral("&Seguir no mix:"));
    cmbSeguir = make<QComboBox>(this, QStringLiteral("cmbSeguir"));
    cmbSeguir->setMinimumWidth(360);
    lblSeguir->setBuddy(cmbSeguir);
    lblTotais = make<QLabel>(this, QStringLiteral("lblTotais"));
    lblTotais->setFont(bold);
    lblTotais->setWordWrap(true);
    lblValor = make<QLabel>(this, QStringLiteral("lblValor"));
    lblValor->setFont(bold);
    lblValor->setWordWrap(true);

    B_ValorCortes = make<Button>(this, QStringLiteral("B_ValorCortes"), QStringLiteral("&Valor dos Cortes"));
    B_ValorCortes->setCheckable(true);
    B_GuardaValores = make<Button>(this, QStringLiteral("B_GuardaValores"), textosValor::kGuardar.pt);
    B_Imprime = make<Button>(this, QStringLiteral("B_Imprime"), QStringLiteral("&Imprimir"));
    B_Imprime->setIcon(korva::widgets::printerGlyph());
    B_Imprime->setAutoDefault(false);
    B_Fecha = make<Button>(this, QStringLiteral("B_Fecha"), QStringLiteral("&Fechar"));
    for (Button* b : {B_ValorCortes, B_GuardaValores, B_Fecha}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMix);
    auto* peso = new QHBoxLayout;
    peso->addWidget(lblPesoEntrada);
    peso->addWidget(edtPesoEntrada);
    peso->addWidget(B_Calcula);
    peso->addSpacing(24);
    peso->addWidget(lblCustoKg);
    peso->addWidget(edtCustoKg);
    peso->addStretch();
    layout->addLayout(peso);
    layout->addWidget(trvArvore, 1);
    auto* seguir = new QHBoxLayout;
    seguir->addWidget(lblSeguir);
    seguir->addWidget(cmbSeguir);
    seguir->addStretch();
    layout->addLayout(seguir);
    layout->addWidget(lblTotais);
    layout->addWidget(lblValor);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(B_ValorCortes);
    botoes->addWidget(B_GuardaValores);
    botoes->addStretch();
    botoes->addWidget(B_Imprime);
    botoes->addWidget(B_Fecha);
    layout->addLayout(botoes);
    // The cost, then the tree, where typing on a final cut's row types its value.
    setTabOrder({edtPesoEntrada, B_Calcula, edtCustoKg, trvArvore, cmbSeguir, B_ValorCortes, B_GuardaValores, B_Imprime,
                 B_Fecha});

    // Each keystroke recalculates without a message, as a half-typed weight is often unreadable.
    // Enter and the button pass true and do complain.
    connect(edtPesoEntrada, &QLineEdit::textEdited, this, korva::widgets::guard([this] { Calcula(false); }));
    connect(edtPesoEntrada, &QLineEdit::returnPressed, this, korva::widgets::guard([this] { Calcula(true); }));
    connect(trvArvore, &QTreeWidget::currentItemChanged, this, [this] { mostraEscolha(); });
    // activated comes from the user's pick and not from filling the box, so mostraEscolha can
    // rebuild the list without calling escolhe.
    connect(cmbSeguir, &QComboBox::activated, this, korva::widgets::guard([this](int i) { escolhe(i); }));
    // textEdited is not raised by setText, so the cost that leValores puts in the field starts no
    // calculation of its own.
    connect(edtCustoKg, &QLineEdit::textEdited, this, korva::widgets::guard([this] { recalculaValor(); }));
    // itemChanged is raised by the window's own writing too. Without the test of preenchendo_, the
    // texts written by recalculaValor would come back here and start it again.
    connect(trvArvore, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int coluna) {
        if (!preenchendo_) korva::widgets::runGuarded([&] { valorDigitado(item, coluna); });
    });
    B_Calcula->OnClick = [this] { Calcula(true); };
    B_ValorCortes->OnClick = [this] { B_ValorCortesClick(); };
    B_GuardaValores->OnClick = [this] { B_GuardaValoresClick(); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
    B_Fecha->OnClick = [this] { closeForm(); };
    // Escape in a value's editor ends the editing, not the window.
    keyPreview = true;
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_Escape && mods == Qt::NoModifier && !trvArvore->editando()) {
            key = 0;
            closeForm();
        }
    };

    siLang_F_ArvoreRendimento = new korva::widgets::TranslationTable(this);
    siLang_F_ArvoreRendimento->setObjectName(QStringLiteral("siLang_F_ArvoreRendimento"));
    auto& t = *siLang_F_ArvoreRendimento;
    t.setCaption(QStringLiteral("F_ArvoreRendimento"), kTitulo);
    t.setCaption(QStringLiteral("lblPesoEntrada"),
                 {QStringLiteral("Peso de &Entrada (kg)"), QStringLiteral("Peso de &Entrada (kg)"),
                  QStringLiteral("&Entry Weight (kg)")});
    // Calcular's accelerator differs from Cerrar's and Close's.
    t.setCaption(QStringLiteral("B_Calcula"),
                 {QStringLiteral("&Calcular"), QStringLiteral("Calc&ular"), QStringLiteral("Calc&ulate")});
    t.setCaption(QStringLiteral("lblCustoKg"),
                 {QStringLiteral("Cus&to da Entrada /kg"), QStringLiteral("Cos&to de la Entrada /kg"),
                  QStringLiteral("Entry Cos&t /kg")});
    t.setCaption(
        QStringLiteral("B_ValorCortes"),
        {QStringLiteral("&Valor dos Cortes"), QStringLiteral("&Valor de los Cortes"), QStringLiteral("Cut &Values")});
    t.setCaption(QStringLiteral("B_GuardaValores"), textosValor::kGuardar);
    t.setCaption(QStringLiteral("lblSeguir"), {QStringLiteral("&Seguir no mix:"), QStringLiteral("&Seguir en el mix:"),
                                               QStringLiteral("&Follow in mix:")});
    t.setCaption(QStringLiteral("B_Imprime"),
                 {QStringLiteral("&Imprimir"), QStringLiteral("&Imprimir"), QStringLiteral("&Print")});
    t.setCaption(QStringLiteral("B_Fecha"),
                 {QStringLiteral("&Fechar"), QStringLiteral("&Cerrar"), QStringLiteral("&Close")});
    t.setString(QStringLiteral("IDS_AR_TOTAL_CORTES"),
                {QStringLiteral("Total dos cortes finais"), QStringLiteral("Total de los cortes finales"),
                 QStringLiteral("Final cuts total")});
    t.setString(QStringLiteral("IDS_AR_RENDIMENTO_VALOR"),
                {QStringLiteral("Rendimento em valor: %1%"), QStringLiteral("Rendimiento en valor: %1%"),
                 QStringLiteral("Value yield: %1%")});
    textosValor::registraTextos(t);
    t.link(korva::widgets::Application::instance().languages());

    // These belong to the value view and stay hidden until B_ValorCortesClick shows them along
    // with the value columns.
    for (QWidget* w : std::initializer_list<QWidget*>{lblCustoKg, edtCustoKg, lblValor, B_GuardaValores})
        w->setVisible(false);
    // The first calculation needs no weight: the rows and their shares are shown anyway, with the
    // weight cells blank.
    Calcula(false);
    edtPesoEntrada->setFocus();
}

// Calcula runs on every keystroke and each build starts with a fresh cache, so the mixes read are
// kept here for as long as the window lives. A mix changed elsewhere in the meantime is seen when
// the window is opened again.
std::vector<MixArvore> TF_ArvoreRendimento::mixesDaOrigem(std::int64_t produto) {
    auto it = lidos_.find(produto);
    if (it != lidos_.end()) return it->second;
    std::vector<MixArvore> mixes;
    Query m(kBancoDados);
    m.setSql(A2_MixesDaOrigem());
    m.paramByName("sequencial_produto").value = Variant(produto);
    m.open();
    for (; !m.eof(); m.next()) mixes.push_back(mixDaConsulta(m));
    // The origins and derived products are read after the loop over the list of mixes has ended,
    // one mix at a time. The whole result, empty or not, is then kept, so a product without a mix
    // is not asked for again.
    for (MixArvore& mix : mixes) completaMix(mix, true);
    lidos_.emplace(produto, mixes);
    return mixes;
}

// Returns whether the weight could be read. The tree is built either way, with 0 g in place of a
// missing weight, so the shares and the choices of mix stay usable.
bool TF_ArvoreRendimento::Calcula(bool avisa) {
    const QString texto = edtPesoEntrada->text().trimmed();
    gramas_ = texto.isEmpty() ? std::nullopt : pesoEmGramas(texto.toStdString(), separadorDecimal());
    arvore_ = montaArvore(
        raiz_, [this](std::int64_t p) { return mixesDaOrigem(p); }, escolhasDaSessao(), gramas_.value_or(0));
    // Replacing arvore_ leaves the pointers in linhas_ dangling until mostra takes them anew, so
    // nothing may read linhas_ between the two steps.
    mostra();
    // The refusal comes after the redraw because it throws: by then the rows already match the
    // field, without weights.
    if (!gramas_ && avisa) {
        edtPesoEntrada->setFocus();
        recusa(textoDoRendimento(kMsgPesoInvalido));
    }
    return gramas_.has_value();
}

void TF_ArvoreRendimento::mostra() {
    // The current row and the closed branches are remembered by position, since clear() destroys
    // the items. Both must be read before it.
    const int atual = trvArvore->gridCurrentRow();
    std::vector<bool> fechados;  // the rows the user closed stay closed
    for (QTreeWidgetItem* i : trvArvore->itens()) fechados.push_back(i->childCount() > 0 && !i->isExpanded());
    const bool primeira = trvArvore->topLevelItemCount() == 0;

    // Clearing and filling raise change signals for every row. The flag keeps mostraEscolha and
    // valorDigitado from acting on a half-built tree whose numbering does not yet match linhas_.
    preenchendo_ = true;
    trvArvore->clear();
    linhas_ = linhasDaArvore(arvore_);
    // Recursion from inside a lambda needs a named std::function. Each item is made before its
    // children, which gives the grid the same order as linhas_.
    std::function<void(const std::vector<NoArvore>&, QTreeWidgetItem*)> acrescenta =
        [&](const std::vector<NoArvore>& nos, QTreeWidgetItem* pai) {
            for (const NoArvore& n : nos) {
                auto* item = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(trvArvore);
                preenche(item, n, gramas_);
                acrescenta(n.filhos, item);
            }
        };
    acrescenta(arvore_.nos, nullptr);
    const std::vector<QTreeWidgetItem*> itens = trvArvore->itens();
    // On the first display everything opens. Later, a row beyond the old count opens and the
    // others keep the state held at their position.
    for (std::size_t i = 0; i < itens.size(); ++i)
        itens[i]->setExpanded(primeira || i >= fechados.size() || !fechados[i]);
    if (!itens.empty()) trvArvore->setGridRow(std::max(atual, 0));
    preenchendo_ = false;
    // The selection signal was ignored during the filling, so the choice box is brought up to date
    // by hand.
    mostraEscolha();
    if (valores_) {
        leValores();  // the final cuts of a mix followed now for the first time
        recalculaValor();
    }

    if (!gramas_) {
        lblTotais->clear();
        return;
    }
    QStringList niveis;
    for (std::size_t n = 0; n < arvore_.totaisPorNivel.size(); ++n)
        niveis << QStringLiteral("%1 %2: %3 kg").arg(em(kNivel)).arg(n + 1).arg(textoKg(arvore_.totaisPorNivel[n]));
    lblTotais->setText(em({QStringLiteral("Totais por nível"), QStringLiteral("Totales por nivel"),
                           QStringLiteral("Totals per level")}) +
                       QStringLiteral(" — ") + niveis.join(QStringLiteral("   ")));
}

void TF_ArvoreRendimento::mostraEscolha() {
    // While rows are being replaced the current item may have no matching node; mostra calls this
    // again when it has finished.
    if (preenchendo_) return;
    cmbSeguir->clear();
    const int linha = trvArvore->gridCurrentRow();
    const NoArvore* n =
        linha >= 0 && linha < static_cast<int>(linhas_.size()) ? linhas_[static_cast<std::size_t>(linha)] : nullptr;
    // A product without candidates has nothing to choose, and a cycle is not resolved by picking
    // another mix. A row that was told not to follow still has its candidates, so that the choice
    // can be undone.
    const bool escolhe = n && !n->candidatos.empty() && n->fim != FimRamo::Ciclo;
    cmbSeguir->setEnabled(escolhe);
    lblSeguir->setEnabled(escolhe);
    if (!escolhe) return;
    for (const CandidatoArvore& c : n->candidatos)
        cmbSeguir->addItem(textoMix(c.id, c.descricao), QVariant::fromValue<qlonglong>(c.id));
    cmbSeguir->addItem(em(kTextoNaoSeguir), QVariant::fromValue<qlonglong>(kNaoSeguir));
    // The entry for not following was added last, hence count() - 1. If the followed mix is not
    // found, findData gives -1 and the first entry is shown.
    cmbSeguir->setCurrentIndex(n->fim == FimRamo::NaoSeguido
                                   ? cmbSeguir->count() - 1
                                   : std::max(0, cmbSeguir->findData(QVariant::fromValue<qlonglong>(n->mixSeguido))));
}

// The choice is stored by product and the whole tree is rebuilt, so every row of that product
// changes with it. The product must be read from linhas_ before Calcula, which replaces the nodes
// it points to.
void TF_ArvoreRendimento::escolhe(int indice) {
    const int linha = trvArvore->gridCurrentRow();
    if (indice < 0 || linha < 0 || linha >= static_cast<int>(linhas_.size())) return;
    escolhasDaSessao()[linhas_[static_cast<std::size_t>(linha)]->produto.sequencial] =
        cmbSeguir->itemData(indice).toLongLong();
    Calcula(false);
    // The selection returns to the same row number, and the row is opened so that the newly
    // followed cuts are visible at once.
    trvArvore->setGridRow(linha);
    if (QTreeWidgetItem* i = trvArvore->currentItem()) i->setExpanded(true);
}

QString TF_ArvoreRendimento::texto(const char* id) const {
    return siLang_F_ArvoreRendimento->string(QLatin1String(id));
}

// Fills in the kept prices of the root mix and of the mixes where final cuts end. It can be called
// after every redraw, because each mix is read once and what is already in the window is not
// overwritten.
void TF_ArvoreRendimento::leValores() {
    if (!guardaValores_) return;
    // The root comes first even if none of its own products is a final cut, because the entry's
    // cost is kept under it.
    std::vector<std::int64_t> mixes{raiz_.id};
    for (const NoArvore* n : cortesFinais(arvore_)) mixes.push_back(n->mix);
    try {
        for (std::int64_t mix : mixes) {
            if (std::find(mixesComValorLido_.begin(), mixesComValorLido_.end(), mix) != mixesComValorLido_.end())
                continue;
            // Marked as read so that a later call does not bring back a price or cost the user has
            // cleared since.
            mixesComValorLido_.push_back(mix);
            for (const auto& [produto, centavosKg] : valoresGuardados(mix)) {
                if (produto == kProdutoCustoEntrada) {
                    // Only the root mix's cost is the tree's entry cost.
                    if (mix == raiz_.id && edtCustoKg->text().trimmed().isEmpty())
                        edtCustoKg->setText(textoDuasCasas(centavosKg));
                    continue;
                }
                // What was typed in this window comes first.
                valoresKg_.emplace(ChaveValor{mix, produto}, textoDuasCasas(centavosKg));
            }
        }
    } catch (const korva::dataset::DatabaseError&) {
        guardaValores_ = false;  // a plant from before the values' table: typed values only
        B_GuardaValores->setToolTip(texto("IDS_VC_SEM_TABELA"));
    }
}

// Returns four texts in the order of kColunasDeValor. The price is given for final cuts only, as
// inner rows show sums. Without a weight the price still shows but the amounts stay empty, and the
// cost by value is blank when no cut has a value.
std::vector<QString> TF_ArvoreRendimento::textosDeValor(std::size_t linha) const {
    const NoArvore& n = *linhas_.at(linha);
    QString valorKg;
    if (n.filhos.empty())
        if (const auto it = valoresKg_.find({n.mix, n.produto.sequencial}); it != valoresKg_.end())
            valorKg = it->second;
    if (!gramas_ || linha >= valor_.linhas.size()) return {valorKg, QString(), QString(), QString()};
    const ValorCorte& v = valor_.linhas[linha];
    return {valorKg, textoDuasCasas(v.valor), textoDuasCasas(v.custoPorPeso),
            valor_.cortes.temValor ? textoDuasCasas(v.custoPorValor) : QString()};
}

// Reads the cost and prices as typed, recomputes the whole tree's values and writes them into the
// grid. custoKg_, valoresFinais_ and invalido_ are left behind for B_GuardaValoresClick, which
// keeps exactly what was read here.
void TF_ArvoreRendimento::recalculaValor() {
    if (!valores_) return;
    invalido_.clear();
    // An empty text and an unreadable one both give no value, but only the latter sets invalido_.
    // The first such text is the one reported, the cost being read before the cuts.
    auto le = [&](const QString& valor, const QString& campo) -> std::optional<std::int64_t> {
        if (valor.trimmed().isEmpty()) return std::nullopt;
        const std::optional<std::int64_t> c = centavos(valor.trimmed().toStdString().c_str(), separadorDecimal());
        if (!c && invalido_.isEmpty()) invalido_ = texto("IDS_VC_INVALIDO").arg(campo, valor.trimmed());
        return c;
    };
    // The accelerator mark is taken out of the label so that the message names the field as the
    // user sees it.
    custoKg_ = le(edtCustoKg->text(), lblCustoKg->text().remove(QLatin1Char('&')));
    valoresFinais_.clear();
    for (const NoArvore* n : cortesFinais(arvore_)) {
        // One entry is added for each final cut, with or without a price, because valorDaArvore
        // and the saving match prices to cuts by position.
        const auto it = valoresKg_.find({n->mix, n->produto.sequencial});
        valoresFinais_.push_back(it == valoresKg_.end() ? std::nullopt
                                                        : le(it->second, QString::fromStdString(n->produto.descricao)));
    }
    // A missing cost counts as 0. Example: 10000 g at 1500 cents per kg cost 15000. Cuts of 6000 g
    // at 2000 cents and 4000 g without a price are worth 12000 and 0, cost 9000 and 6000 by
    // weight, and 15000 and 0 by value. The value yield is 8000, shown as 80,00.
    valor_ = valorDaArvore(arvore_, custoKg_.value_or(0), valoresFinais_);

    preenchendo_ = true;
    const std::vector<QTreeWidgetItem*> itens = trvArvore->itens();
    for (std::size_t i = 0; i < itens.size() && i < linhas_.size(); ++i) {
        // Only final cuts take a price. mostra creates new items on each redraw, so a row that has
        // gained children does not keep the flag from before.
        if (linhas_[i]->filhos.empty()) itens[i]->setFlags(itens[i]->flags() | Qt::ItemIsEditable);
        const std::vector<QString> textos = textosDeValor(i);
        for (std::size_t k = 0; k < textos.size(); ++k) itens[i]->setText(kColunasDeValor[k], textos[k]);
    }
    preenchendo_ = false;

    QString resumo;
    if (gramas_) {
        resumo = texto("IDS_VC_RESUMO")
                     .arg(textoDuasCasas(valor_.cortes.custoEntrada), textoDuasCasas(valor_.cortes.valorSaida),
                          valor_.cortes.rendimentoValor ? textoDuasCasas(*valor_.cortes.rendimentoValor)
                                                        : QStringLiteral("-"));
        if (!valor_.cortes.temValor) resumo += texto("IDS_VC_SEM_VALOR");
    }
    // An unreadable text replaces the summary, in red, because the figures were computed as if
    // that price were missing.
    if (!invalido_.isEmpty()) resumo = invalido_;
    lblValor->setStyleSheet(invalido_.isEmpty() ? QString() : QStringLiteral("color: rgb(176, 0, 0);"));
    lblValor->setText(resumo);
}

void TF_ArvoreRendimento::valorDigitado(QTreeWidgetItem* item, int coluna) {
    if (coluna != cValorKg || !valores_) return;
    const std::vector<QTreeWidgetItem*> itens = trvArvore->itens();
    // If the item is not found the distance equals the number of items, which the range test below
    // turns away.
    const auto i = static_cast<std::size_t>(std::find(itens.begin(), itens.end(), item) - itens.begin());
    if (i >= linhas_.size() || !linhas_[i]->filhos.empty()) return;
    QString valor = item->text(cValorKg).trimmed();
    // An amount shows as the others do; what is no amount stays as typed, and is said.
    if (const std::optional<std::int64_t> c = centavos(valor.toStdString().c_str(), separadorDecimal()))
        valor = textoDuasCasas(*c);
    // The key is mix and product, so a cut that occurs twice under the same mix has one price. A
    // cleared cell is stored as an empty text rather than erased: it counts as no price, and a
    // kept one does not return in its place.
    valoresKg_[{linhas_[i]->mix, linhas_[i]->produto.sequencial}] = valor;
    recalculaValor();
}

void TF_ArvoreRendimento::B_ValorCortesClick() {
    // Switching the view off hides the columns but leaves the typed prices in valoresKg_, so they
    // are there when it is switched on again.
    valores_ = !valores_;
    B_ValorCortes->setChecked(valores_);
    for (int c : kColunasDeValor) trvArvore->setColumnHidden(c, !valores_);
    for (QWidget* w : std::initializer_list<QWidget*>{lblCustoKg, edtCustoKg, lblValor, B_GuardaValores})
        w->setVisible(valores_);
    trvArvore->setColunaEditavel(valores_ ? static_cast<int>(cValorKg) : -1);
    if (!valores_) {
        trvArvore->setFocus();
        return;
    }
    // The kept prices must be in place before the calculation that uses them. mostra skipped both
    // steps while the values were hidden.
    leValores();
    recalculaValor();
    layout()->activate();  // the controls shown take their place now, not at the next paint
    // Wide enough for the value columns too, as far as the screen goes.
    int largura = 2 * trvArvore->frameWidth() + 40;
    for (int c = 0; c < cColunas; ++c)
        if (!trvArvore->isColumnHidden(c)) largura += trvArvore->columnWidth(c);
    const QRect tela = screen()->availableGeometry();
    largura = std::min(largura, tela.width() - 20);
    if (width() < largura) {
        resize(largura, height());
        // The wider window is moved so that it stays within the screen. The inner max keeps the
        // upper limit from falling below the lower one, which std::clamp requires, when the frame
        // is wider than the screen.
        move(std::clamp(x(), tela.left(), std::max(tela.left(), tela.right() - frameGeometry().width())), y());
    }
    edtCustoKg->setFocus();
}

void TF_ArvoreRendimento::B_GuardaValoresClick() {
    // The refusals run from what the user cannot change here, permission and then storage, to what
    // can be corrected. Each one throws, so a single unreadable amount means that nothing is kept.
    if (!podeGravarValores) recusa(texto("IDS_VC_LEITURA"));
    if (!guardaValores_) recusa(texto("IDS_VC_SEM_TABELA"));
    recalculaValor();
    if (!invalido_.isEmpty()) recusa(invalido_);
    // The entry's cost goes under the root mix with product 0. A blank cost or price is passed on
    // as no value, which removes the one kept before.
    std::vector<ValorGuardado> valores{{raiz_.id, kProdutoCustoEntrada, custoKg_}};
    // Taken in the same order in which recalculaValor filled valoresFinais_, so index i is the
    // same cut in both.
    const std::vector<const NoArvore*> finais = cortesFinais(arvore_);
    for (std::size_t i = 0; i < finais.size(); ++i) {
        const ValorGuardado v{finais[i]->mix, finais[i]->produto.sequencial, valoresFinais_.at(i)};
        // A product that ends the tree twice in one mix is kept once.
        if (std::none_of(valores.begin(), valores.end(),
                         [&](const ValorGuardado& g) { return g.idMix == v.idMix && g.produto == v.produto; }))
            valores.push_back(v);
    }
    guardaValores(valores);
}

// Builds the printed table from the nodes and the values already computed, so it shows the state
// of the last calculation. Nothing is sent to the printer here.
ImpressaoArvore TF_ArvoreRendimento::impressao() const {
    ImpressaoArvore r;
    r.titulo = em(kTitulo) + QStringLiteral(" - ") + textoMix(raiz_.id, raiz_.descricao) +
               (gramas_ ? QStringLiteral(" - ") + textoKg(*gramas_) + QStringLiteral(" kg") : QString());
    // While the values show they print after the weight, as on the screen;
    // the page's width is shared among more columns then.
    const std::size_t depoisDoPeso = 6;
    // The first six columns are level, code, product, the two shares and the weight, so the four
    // value columns go in at position 6. This turns 8 columns into 12. Headings, rows and totals
    // all pass through here, and larguras and direita must have as many entries.
    auto comValor = [&](std::vector<QString> linha, std::vector<QString> valor) {
        if (valores_) linha.insert(linha.begin() + depoisDoPeso, valor.begin(), valor.end());
        return linha;
    };
    r.colunas =
        comValor({em(kNivel), em(kCodigo), em(kColunas[cProduto]), em(kColunas[cPercentual]),
                  em(kColunas[cParticipacao]), em(kColunas[cPeso]), em(kColunas[cMix]), em(kColunas[cObservacao])},
                 {em(kColunas[cValorKg]), em(kColunas[cValor]), em(kColunas[cCustoPeso]), em(kColunas[cCustoValor])});
    if (valores_) {
        // In 8 points every title shows whole in each language.
        r.pontos = 8;
        r.larguras = {30, 45, 180, 60, 82, 60, 98, 60, 82, 82, 80, 67};
        r.direita = {true, false, false, true, true, true, true, true, true, true, false, false};
    } else {
        // Every title whole in each language ("% en el Mix", "% de la Entrada").
        r.larguras = {40, 70, 235, 72, 100, 95, 170, 180};
        r.direita = {true, false, false, true, true, true, false, false};
    }
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const NoArvore* n = linhas_[i];
        // A loose item is filled by the same function as the grid's, so that paper and screen show
        // the same texts without a second set of rules.
        QTreeWidgetItem item;
        preenche(&item, *n, gramas_);
        // The tree becomes a flat table, so depth is shown by four spaces per level: a level 3
        // product is indented by eight.
        r.linhas.push_back(
            comValor({QString::number(n->nivel), QString::fromStdString(n->produto.codigo),
                      QString(4 * (n->nivel - 1), QLatin1Char(' ')) + QString::fromStdString(n->produto.descricao),
                      item.text(cPercentual), item.text(cParticipacao), item.text(cPeso), item.text(cMix),
                      item.text(cObservacao)},
                     valores_ ? textosDeValor(i) : std::vector<QString>{}));
    }
    // Without a weight the rows print with their shares alone; totals would be zeros.
    if (!gramas_) return r;
    const std::vector<QString> semValor(4);
    for (std::size_t n = 0; n < arvore_.totaisPorNivel.size(); ++n)
        r.linhas.push_back(comValor(
            {QString::number(n + 1), QString(),
             em({QStringLiteral("Total do nível"), QStringLiteral("Total del nivel"), QStringLiteral("Level total")}),
             QString(), QString(), textoKg(arvore_.totaisPorNivel[n]), QString(), QString()},
            semValor));
    if (valores_) {
        // The final cuts' totals, then the value yield on a line of its own,
        // where the product's width shows it whole.
        const ValorCortes& v = valor_.cortes;
        // Both cost columns carry the entry's cost, because each of the two splits adds up to it
        // to the cent. The one by value stays blank when no cut has a value, as there is then no
        // such split.
        r.linhas.push_back(comValor({QString(), QString(), texto("IDS_AR_TOTAL_CORTES"), QString(), QString(),
                                     textoKg(arvore_.entradaGramas), QString(), QString()},
                                    {QString(), textoDuasCasas(v.valorSaida), textoDuasCasas(v.custoEntrada),
                                     v.temValor ? textoDuasCasas(v.custoEntrada) : QString()}));
        r.linhas.push_back(
            comValor({QString(), QString(),
                      texto("IDS_AR_RENDIMENTO_VALOR")
                          .arg(v.rendimentoValor ? textoDuasCasas(*v.rendimentoValor) : QStringLiteral("-")),
                      QString(), QString(), QString(), QString(), QString()},
                     semValor));
    }
    return r;
}

void TF_ArvoreRendimento::B_ImprimeClick() {
    // What is typed is what prints: a weight that cannot be read is said.
    if (!edtPesoEntrada->text().trimmed().isEmpty()) Calcula(true);
    const ImpressoraArvore& imprime = impressoraArvore();
    if (!imprime) recusa(em(kSemImpressora));
    imprime(impressao(), this);
}

// --- where it opens from ---------------------------------------------------------------------

MixArvore mixDaPlanta(std::int64_t idMix) {
    // Reads the mix afresh from the database, with its origins and derived products. It may have
    // been removed since the caller's rows were loaded, in which case the user is told and the
    // operation ends.
    Query m(kBancoDados);
    m.setSql(A1_Mix());
    m.paramByName("id_mix_corte").value = Variant(idMix);
    m.open();
    if (m.isEmpty())
        recusa(em({QStringLiteral("O mix %1 não existe mais."), QStringLiteral("El mix %1 ya no existe."),
                   QStringLiteral("Mix %1 no longer exists.")})
                   .arg(idMix));
    MixArvore mix = mixDaConsulta(m);
    completaMix(mix, true);
    return mix;
}

void abreArvoreRendimento(const MixArvore& raiz, QWidget* owner, bool podeGravar) {
    std::vector<std::int64_t> centesimos;
    for (const DerivadoArvore& d : raiz.derivados) centesimos.push_back(d.centesimos);
    // Refused before the window exists, so that the user gets the reason instead of an empty tree.
    if (const char* falha = recusaSimulacao(raiz.formaPesagem, centesimos)) recusa(textoDoRendimento(falha));
    auto* janela = new TF_ArvoreRendimento(raiz, owner);
    janela->podeGravarValores = podeGravar;
    janela->doCreate();
    // Frees the window on every way out, including an exception from doCreate or showModal.
    struct Libera {
        TF_ArvoreRendimento* form;
        ~Libera() { form->free(); }
    } libera{janela};
    janela->showModal();
}

namespace {

// Accelerators no other button or page of the list or the editor takes, in each language.
const Texts kLegenda{QStringLiteral("Ár&vore"), QStringLiteral("Árbo&l"), QStringLiteral("Yield T&ree")};
const Texts kLegendaMenu{QStringLiteral("Ár&vore de Rendimento"), QStringLiteral("Árbo&l de Rendimiento"),
                         QStringLiteral("Yield T&ree")};
const Texts kDica{QStringLiteral("Segue o rendimento do mix pelos mixes seguintes até os cortes finais"),
                  QStringLiteral("Sigue el rendimiento del mix por los mixes siguientes hasta los cortes finales"),
                  QStringLiteral("Follows the mix's yield through the next mixes down to the final cuts")};
const QKeySequence kAtalho(Qt::CTRL | Qt::SHIFT | Qt::Key_R);

// A trunk branching into three and one of them again.
QIcon glifoArvore() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawLine(QPointF(5, 4), QPointF(5, 20));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    p.drawLine(QPointF(5, 19), QPointF(11, 19));
    p.drawLine(QPointF(14, 11), QPointF(14, 15));
    p.drawLine(QPointF(14, 15), QPointF(18, 15));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    const QColor cores[] = {QColor(0, 90, 180), QColor(0, 128, 0), QColor(200, 110, 0), QColor(0, 128, 0)};
    const QRectF caixas[] = {QRectF(2, 1, 6, 5), QRectF(11, 5, 6, 6), QRectF(11, 16, 6, 6), QRectF(18, 12, 5, 6)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(cores[i]);
        p.drawRect(caixas[i]);
    }
    p.end();
    return QIcon(pm);
}

// Adds the texts to the host window's own table, which is already set up when the button and item
// are installed. They start with the Portuguese text, so the current language is applied once more
// at the end.
void traduzArvore(korva::widgets::TranslationTable& t, const char* botao, const char* item) {
    t.setCaption(QLatin1String(botao), kLegenda);
    t.setHint(QLatin1String(botao), kDica);
    t.setCaption(QLatin1String(item), kLegendaMenu);
    t.apply(t.language());
}

void daLista(TF_MixCorte& lista) {
    Query& q = *lista.MainTable;
    // Without an open list and a current row there is no mix to show, and the command does
    // nothing.
    if (!q.active() || q.isEmpty() || q.currentIndex() < 0) return;
    abreArvoreRendimento(mixDaPlanta(q.fieldByName("ID_MIX_CORTE").asInteger()), &lista, !lista.NoUpdate());
}

void doEditor(TF_MixCorteDetalhe& editor) {
    // What the editor shows; the origins as saved (each is saved when added).
    const FichaMix ficha = fichaDoEditor(editor);
    // The derived products come from the editor, so shares changed there but not yet saved are
    // what the tree uses for the root. The mixes further down are read as saved.
    MixArvore raiz{ficha.idMix, ficha.descricao, ficha.formaPesagem, {}, {}};
    completaMix(raiz, false);
    for (const FichaMix::Derivado& d : ficha.derivados)
        raiz.derivados.push_back({d.sequencial, d.codigo, d.descricao, d.centesimos});
    abreArvoreRendimento(raiz, &editor, !editor.somenteLeitura());
}

}  // namespace

void instalaArvoreRendimento(TF_MixCorte& lista) {
    auto* botao = new korva::widgets::ToolButton(kLegenda.pt, lista.ToolBar1);
    botao->setObjectName(QStringLiteral("B_ArvoreRendimento"));
    botao->setHint(kDica.pt);
    botao->setGlyph(glifoArvore());
    if (auto* barra = qobject_cast<QHBoxLayout*>(lista.ToolBar1->layout()))
        barra->insertWidget(barra->indexOf(lista.B_Print), botao);
    // The lambda keeps a reference to the list window. That holds because the button belongs to
    // the window's toolbar and goes away with it.
    botao->OnClick = [&lista] { daLista(lista); };
    QAction* item = lista.PopupMenu1->addItem(QStringLiteral("ArvoreRendimento1"), kLegendaMenu.pt, kAtalho,
                                              [botao] { botao->click(); });
    // addItem has already placed the item in the menu, so it is taken out and put back before the
    // separator N2.
    lista.PopupMenu1->removeAction(item);
    lista.PopupMenu1->insertAction(lista.N2, item);
    traduzArvore(*lista.siLang_F_EntryGrid5, "B_ArvoreRendimento", "ArvoreRendimento1");
}

void instalaArvoreRendimento(TF_MixCorteDetalhe& editor) {
    auto* botao = new BotaoLivre(kLegenda.pt, editor.ToolBar1);
    botao->setObjectName(QStringLiteral("B_ArvoreRendimento"));
    botao->setHint(kDica.pt);
    botao->setGlyph(glifoArvore());
    // Inserted before the last element of the toolbar's layout, which therefore stays at the end.
    if (auto* linha = qobject_cast<QHBoxLayout*>(editor.ToolBar1->layout()))
        linha->insertWidget(linha->count() - 1, botao);
    botao->OnClick = [&editor] { doEditor(editor); };
    auto* a = new AcaoLivre(editor.PopupMenu1, QStringLiteral("ArvoreRendimento1"), kLegendaMenu.pt, kAtalho);
    // The action runs the operation directly instead of through the button, so it needs its own
    // guard around the refusals that doEditor may throw.
    QObject::connect(a, &QAction::triggered, a, korva::widgets::guard([&editor] { doEditor(editor); }));
    editor.PopupMenu1->insertAction(editor.N1, a);
    traduzArvore(*editor.siLang_F_DetailGrid5, "B_ArvoreRendimento", "ArvoreRendimento1");
}

}  // namespace korva::cutmix
