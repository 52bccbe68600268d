/*
 * Lets the user type an entry weight and see the weight expected of each derived product, then
 * print the mix's sheet or go on to the value of the cuts. SimulaRendimento takes a FichaMix from
 * the editor and opens the window on it; from then on that ficha_ holds the state, Simula fills in
 * its weights and mostra draws it. A refusal shows a translated message and throws Abort, so
 * whatever must be on screen has to be drawn first. instalaSimulacaoRendimento adds the toolbar
 * button and menu items that start the simulation and the printing from the editor.
 */
#include "korva/cutmix/simulacao_rendimento.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "korva/cutmix/acao_livre.h"
#include "korva/cutmix/cabecalho_mix.h"
#include "korva/cutmix/celulas.h"
#include "korva/cutmix/lingua.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/valor_cortes_janela.h"
#include "korva/dataset/abort.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/number_format.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::widgets::Button;
using korva::widgets::Language;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// Reading a mix changes nothing in it: a user who may only look at the mix
// may simulate and print it too (BotaoLivre, AcaoLivre).

constexpr const char* kMsgSemImpressora = "A impressão da ficha do Mix de Corte não está disponível nesta sessão.";

// The window's messages in the session's language, by their Portuguese text;
// the weight's example in the session's marks.
QString mensagemEmLingua(const char* mensagem) {
    // Built on the first call and looked up by the text itself, not by the pointer. Entries with
    // an empty Portuguese text use the key for it; the weight message has its own, because it
    // carries a %1 for the example.
    static const std::map<std::string, Texts> traducoes = {
        {kMsgSimulacaoBalanca,
         {{},
          QStringLiteral("En el pesaje \"Balança\" los productos derivados se pesan en la balanza: el Mix de Corte "
                         "no tiene porcentajes para simular el rendimiento."),
          QStringLiteral("With the \"Balança\" weighing the derived products are weighed on the scale: the cut mix "
                         "has no percentages to simulate the yield.")}},
        {kMsgSimulacaoSemPesagem,
         {{},
          QStringLiteral("El Mix de Corte no tiene forma de pesaje seleccionada: no es posible simular el "
                         "rendimiento."),
          QStringLiteral("The cut mix has no weighing mode selected: its yield cannot be simulated.")}},
        {kMsgSimulacaoSemDerivados,
         {{},
          QStringLiteral("El Mix de Corte no tiene productos derivados: no hay rendimiento para simular."),
          QStringLiteral("The cut mix has no derived products: there is no yield to simulate.")}},
        {kMsgSimulacaoSoma,
         {{},
          QStringLiteral("¡Atención! La suma de los porcentajes debe ser 100% para simular el rendimiento."),
          QStringLiteral("Attention! The percentages must add up to 100% to simulate the yield.")}},
        {kMsgSimulacaoNegativo,
         {{},
          QStringLiteral("¡Atención! Hay un producto derivado con porcentaje negativo: no es posible simular el "
                         "rendimiento."),
          QStringLiteral("Attention! A derived product has a negative percentage: the yield cannot be simulated.")}},
        {kMsgPesoInvalido,
         {QStringLiteral("Informe o peso de entrada em kg, com até três casas decimais (por exemplo %1)."),
          QStringLiteral("Informe el peso de entrada en kg, con hasta tres decimales (por ejemplo %1)."),
          QStringLiteral("Enter the entry weight in kg, with up to three decimals (for example %1).")}},
        {kMsgSemImpressora,
         {{},
          QStringLiteral("La impresión de la ficha del Mix de Corte no está disponible en esta sesión."),
          QStringLiteral("Printing the cut mix's sheet is not available in this session.")}},
    };
    const auto it = traducoes.find(mensagem);
    // A message without an entry is shown as it came, in whatever language it was written.
    if (it == traducoes.end()) return QString::fromUtf8(mensagem);
    Texts t = it->second;
    if (t.pt.isEmpty()) t.pt = QString::fromUtf8(mensagem);
    QString texto = t.in(idiomaAtivo());
    // 1250500 grams, so the example has both thousands and three decimals. Texts without the mark
    // skip arg(), which would log a warning about a missing argument.
    if (texto.contains(QLatin1String("%1"))) texto = texto.arg(textoKg(1250500));
    return texto;
}

// Never returns, and callers count on that: the code after a call runs just when nothing was
// refused.
[[noreturn]] void recusa(const char* mensagem) {
    MessageDlg(mensagemEmLingua(mensagem), MsgKind::Warning, MsgButton::OK);
    throw korva::Abort();
}

// The grid's columns: code, product, percentage, expected weight.
const Texts kColunas[] = {
    {QStringLiteral("Código"), QStringLiteral("Código"), QStringLiteral("Code")},
    {QStringLiteral("Produto"), QStringLiteral("Producto"), QStringLiteral("Product")},
    {QStringLiteral("Percentual"), QStringLiteral("Porcentaje"), QStringLiteral("Percentage")},
    {QStringLiteral("Peso Esperado (kg)"), QStringLiteral("Peso Esperado (kg)"),
     QStringLiteral("Expected Weight (kg)")},
};

void imprime(const FichaMix& ficha, QWidget* parent) {
    // The printer is a callable that may be empty; it is tested first because calling an empty one
    // would fail without a useful message.
    const ImpressoraFichaMix& impressora = impressoraFichaMix();
    if (!impressora) recusa(kMsgSemImpressora);
    impressora(ficha, parent);
}

}  // namespace

QString textoDoRendimento(const char* mensagem) { return mensagemEmLingua(mensagem); }

// --- the grid --------------------------------------------------------------------

TabelaRendimento::TabelaRendimento(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(false);
    // Must match the number of titles in kColunas and the column numbers that mostra fills.
    setColumnCount(4);
    QStringList titulos;
    // The titles are set once, in the language active when the table is built, and gridCellText
    // later finds columns by these same words.
    for (const Texts& t : kColunas) titulos << t.in(idiomaAtivo());
    setHorizontalHeaderLabels(titulos);
    // The product name takes whatever width is left over, so its 0 in the widths below is a
    // placeholder that the loop skips.
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Titles whole in every language: a column is never narrower than its title.
    const int larguras[] = {70, 0, 85, 140};
    for (int c : {0, 2, 3}) setColumnWidth(c, std::max(larguras[c], horizontalHeader()->sectionSizeHint(c)));
}

// The table shows computed results, so an attempt to edit it by name is an error and not silently
// ignored.
void TabelaRendimento::editGridCell(const QString&, const QString&) {
    throw std::runtime_error("A tabela do rendimento simulado não pode ser editada.");
}

// Finds the column by its visible title, ignoring case, and reads the current row. With no current
// row or no cell the text is empty, but an unknown title throws, so a misspelt column is not
// mistaken for an empty one.
QString TabelaRendimento::gridCellText(const QString& column) {
    for (int c = 0; c < columnCount(); ++c) {
        const QTableWidgetItem* header = horizontalHeaderItem(c);
        if (header && header->text().compare(column, Qt::CaseInsensitive) == 0) {
            const QTableWidgetItem* cell = currentRow() >= 0 ? item(currentRow(), c) : nullptr;
            return cell ? cell->text() : QString();
        }
    }
    throw std::runtime_error("Coluna \"" + column.toStdString() + "\" não existe na tabela do rendimento.");
}

// --- the window ----------------------------------------------------------------------

TF_SimulacaoRendimento::TF_SimulacaoRendimento(FichaMix ficha, QWidget* owner) : Form(owner), ficha_(std::move(ficha)) {
    // The object names given here and to the controls below are the same strings the translation
    // table uses as keys, so renaming one means renaming both.
    setObjectName(QStringLiteral("F_SimulacaoRendimento"));
    setCaption(QStringLiteral("Simular Rendimento"));
    resize(720, 420);

    lblMix = rotuloDoMix(this, tituloDoMix(ficha_.idMix, ficha_.descricao, ficha_.formaPesagem));
    // The total below borrows the title's font so that the two look alike.
    const QFont bold = lblMix->font();

    lblPesoEntrada = make<QLabel>(this, QStringLiteral("lblPesoEntrada"), QStringLiteral("Peso de Entrada (kg)"));
    edtPesoEntrada = campoPesoEntrada(this, lblPesoEntrada);
    B_Simula = make<Button>(this, QStringLiteral("B_Simula"), QStringLiteral("&Simular"));
    // In a dialog Qt lets Enter press an auto-default button. It is turned off on each button
    // here, so that Enter in the weight field means just its returnPressed.
    B_Simula->setAutoDefault(false);

    grdRendimento = make<TabelaRendimento>(this, QStringLiteral("grdRendimento"));
    lblTotal = make<QLabel>(this, QStringLiteral("lblTotal"));
    lblTotal->setFont(bold);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    B_ValorCortes = make<Button>(this, QStringLiteral("B_ValorCortes"), QStringLiteral("&Valor dos Cortes"));
    B_ValorCortes->setAutoDefault(false);
    B_Imprime = make<Button>(this, QStringLiteral("B_Imprime"), QStringLiteral("&Imprimir Ficha"));
    B_Imprime->setIcon(korva::widgets::printerGlyph());
    B_Imprime->setAutoDefault(false);
    B_Fecha = make<Button>(this, QStringLiteral("B_Fecha"), QStringLiteral("&Fechar"));
    B_Fecha->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMix);
    auto* peso = new QHBoxLayout;
    peso->addWidget(lblPesoEntrada);
    peso->addWidget(edtPesoEntrada);
    peso->addWidget(B_Simula);
    peso->addStretch();
    layout->addLayout(peso);
    layout->addWidget(grdRendimento, 1);
    layout->addWidget(lblTotal);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(B_ValorCortes);
    botoes->addStretch();
    botoes->addWidget(B_Imprime);
    botoes->addWidget(B_Fecha);
    layout->addLayout(botoes);

    // Typing simulates at once; Enter or Simular say what is wrong with it.
    connect(edtPesoEntrada, &QLineEdit::textEdited, this, korva::widgets::guard([this] { Simula(false); }));
    connect(edtPesoEntrada, &QLineEdit::returnPressed, this, korva::widgets::guard([this] { Simula(true); }));
    B_Simula->OnClick = [this] { Simula(true); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
    B_ValorCortes->OnClick = [this] { B_ValorCortesClick(); };
    B_Fecha->OnClick = [this] { closeForm(); };
    closesOnEscape = true;

    siLang_F_SimulacaoRendimento = new korva::widgets::TranslationTable(this);
    siLang_F_SimulacaoRendimento->setObjectName(QStringLiteral("siLang_F_SimulacaoRendimento"));
    auto& t = *siLang_F_SimulacaoRendimento;
    t.setCaption(QStringLiteral("F_SimulacaoRendimento"),
                 {QStringLiteral("Simular Rendimento"), QStringLiteral("Simular Rendimiento"),
                  QStringLiteral("Simulate Yield")});
    t.setCaption(QStringLiteral("lblPesoEntrada"),
                 {QStringLiteral("Peso de Entrada (kg)"), QStringLiteral("Peso de Entrada (kg)"),
                  QStringLiteral("Entry Weight (kg)")});
    t.setCaption(QStringLiteral("B_Simula"),
                 {QStringLiteral("&Simular"), QStringLiteral("&Simular"), QStringLiteral("&Simulate")});
    t.setCaption(QStringLiteral("B_Imprime"), {QStringLiteral("&Imprimir Ficha"), QStringLiteral("&Imprimir Ficha"),
                                               QStringLiteral("&Print Sheet")});
    t.setCaption(QStringLiteral("B_Fecha"),
                 {QStringLiteral("&Fechar"), QStringLiteral("&Cerrar"), QStringLiteral("&Close")});
    t.setCaption(
        QStringLiteral("B_ValorCortes"),
        {QStringLiteral("&Valor dos Cortes"), QStringLiteral("&Valor de los Cortes"), QStringLiteral("Cut &Values")});
    // Linked once the captions above are in the table, so that they are there when a language is
    // applied.
    t.link(korva::widgets::Application::instance().languages());

    // Draws the products and their percentages before a weight is typed.
    mostra();
    edtPesoEntrada->setFocus();
}

// Reads the weight, splits it over the shares and redraws. Returns true when the weight could be
// read; when it could not, avisa decides between a message with Abort and a quiet false. For
// 10,001 kg over two shares of 50%, 10001 grams become 5001 and 5000.
bool TF_SimulacaoRendimento::Simula(bool avisa) {
    const std::optional<std::int64_t> gramas = pesoEmGramas(edtPesoEntrada->text().toStdString(), separadorDecimal());
    // The old results go first, so text that cannot be read leaves no weights from an earlier
    // simulation to be shown or printed.
    ficha_.pesoEntradaGramas.reset();
    for (FichaMix::Derivado& d : ficha_.derivados) d.gramas.reset();
    if (gramas) {
        const Simulacao s = simulaRendimento(ficha_.formaPesagem, *gramas, ficha_.centesimos());
        // Refused shares are reported even while typing, whatever avisa says. The table is redrawn
        // before that, because recusa throws and the cleared weights would otherwise stay on
        // screen.
        if (s.recusa) {
            mostra();
            recusa(s.recusa);
        }
        ficha_.pesoEntradaGramas = *gramas;
        // The grams come back one per share and in the same order, which is what lets the index
        // pair them with the products.
        for (std::size_t i = 0; i < s.gramas.size(); ++i) ficha_.derivados[i].gramas = s.gramas[i];
    }
    mostra();
    if (!gramas && avisa) {
        // Focus is set before the message, since nothing after recusa would run.
        edtPesoEntrada->setFocus();
        recusa(kMsgPesoInvalido);
    }
    return gramas.has_value();
}

// Redraws the whole table and the total from ficha_, without computing any weight itself, so it
// can be called at any point after ficha_ changes.
void TF_SimulacaoRendimento::mostra() {
    grdRendimento->setRowCount(static_cast<int>(ficha_.derivados.size()));
    std::int64_t total = 0;
    for (std::size_t i = 0; i < ficha_.derivados.size(); ++i) {
        const FichaMix::Derivado& d = ficha_.derivados[i];
        const int row = static_cast<int>(i);
        auto cell = [&](int col, const QString& text, bool direita) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(direita ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile up cells.
            grdRendimento->setItem(row, col, item);
        };
        cell(0, QString::fromStdString(d.codigo), false);
        cell(1, QString::fromStdString(d.descricao), false);
        cell(2, textoDuasCasas(d.centesimos), true);
        // A product without a weight shows an empty cell; a real result of zero grams is still
        // written out.
        cell(3, d.gramas ? textoKg(*d.gramas) : QString(), true);
        total += d.gramas.value_or(0);
    }
    // Makes the first row current when none is, which also gives gridCellText a row to read. A row
    // the user has chosen is left alone.
    if (grdRendimento->rowCount() > 0 && grdRendimento->currentRow() < 0) grdRendimento->setCurrentCell(0, 0);
    const Texts rotulo{QStringLiteral("Total"), QStringLiteral("Total"), QStringLiteral("Total")};
    // Adds up the rows shown instead of repeating the entry weight; the two agree because the
    // split hands out each gram. Without a simulated weight the label is blank.
    lblTotal->setText(ficha_.pesoEntradaGramas
                          ? rotulo.in(idiomaAtivo()) + QStringLiteral(": ") + textoKg(total) + QStringLiteral(" kg")
                          : QString());
}

void TF_SimulacaoRendimento::B_ImprimeClick() {
    // What is typed is what prints: a weight that cannot be read is said,
    // not left out of the sheet unnoticed.
    if (!edtPesoEntrada->text().trimmed().isEmpty()) Simula(true);
    // Reached with a weight that was read or with a blank field, as Simula(true) throws for the
    // rest. A blank field prints the sheet without a simulated weight.
    imprime(ficha_, this);
}

// Opens the values window on the simulated sheet and brings the cost and the values per kg back
// into ficha_, so a later print or a second visit starts from them.
void TF_SimulacaoRendimento::B_ValorCortesClick() {
    // The value is of a weight: the one typed, read as Simular reads it.
    if (!Simula(true)) return;
    auto* janela = korva::widgets::Application::instance().createForm<TF_ValorCortes>(ficha_, podeGravarValores);
    // Frees the window on the way out, including when showModal or the copying below throws.
    struct Libera {
        TF_ValorCortes* form;
        ~Libera() { form->free(); }
    } libera{janela};
    janela->showModal();
    // Has to happen before libera goes out of scope, since the window's sheet is gone after that.
    ficha_.custoKg = janela->ficha().custoKg;
    // Pairs the rows by position and so counts on both sheets holding the same products; at()
    // throws if the window's has fewer.
    for (std::size_t i = 0; i < ficha_.derivados.size(); ++i)
        ficha_.derivados[i].valorKg = janela->ficha().derivados.at(i).valorKg;
}

// --- the editor's side ------------------------------------------------------------------

namespace {

// A weight going in and the shares coming out: a weight above three bars.
QIcon glifoRendimento() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(96, 96, 96));
    p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(16, 1.5), QPointF(18, 8.5), QPointF(6, 8.5)}));  // the weight
    const QColor barras[] = {QColor(0, 128, 0), QColor(0, 90, 180), QColor(200, 110, 0)};
    const double alturas[] = {12, 8, 5};
    // Each bar is 5 wide and starts 6.5 after the one before. The top is 22.5 less the height, so
    // the bars share a base line: a height of 12 starts at 10.5.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(barras[i]);
        p.drawRect(QRectF(3 + 6.5 * i, 22.5 - alturas[i], 5, alturas[i]));
    }
    // Painting has to end before the pixmap is handed to the icon, as a pixmap should not be
    // copied while a painter is active on it.
    p.end();
    return QIcon(pm);
}

}  // namespace

// Takes the sheet from the editor when called; changes made in the simulation window stay in its
// own copy and are not written back here.
void SimulaRendimento(TF_MixCorteDetalhe& editor) {
    FichaMix ficha = fichaDoEditor(editor);
    // Shares that cannot be simulated are refused before the window exists, so the user does not
    // type a weight in vain.
    if (const char* falha = recusaSimulacao(ficha.formaPesagem, ficha.centesimos())) recusa(falha);
    // Owned by the editor, so that it opens over the middle of it.
    auto* janela = new TF_SimulacaoRendimento(std::move(ficha), &editor);
    // Passed on to the values window when it opens, so it has to be set before showModal. A
    // read-only user can still simulate.
    janela->podeGravarValores = !editor.somenteLeitura();
    janela->doCreate();
    // The window is freed when it closes or when showModal throws, and does not wait for the
    // editor that owns it to be destroyed.
    struct Libera {
        TF_SimulacaoRendimento* form;
        ~Libera() { form->free(); }
    } libera{janela};
    janela->showModal();
}

void ImprimeFichaMix(TF_MixCorteDetalhe& editor) {
    // The percentage check below applies just to the virtual modes. With scale weighing
    // recusaSimulacao would always refuse, yet that mix's sheet can still be printed.
    FichaMix ficha = fichaDoEditor(editor);
    // The floor works by the sheet: one whose percentages the save rule
    // refuses would tell it something no saved mix says.
    if (ficha.virtual_())
        if (const char* falha = recusaSimulacao(ficha.formaPesagem, ficha.centesimos())) recusa(falha);
    imprime(ficha, &editor);
}

void instalaSimulacaoRendimento(TF_MixCorteDetalhe& editor) {
    auto* botao = new BotaoLivre(QStringLiteral("&Rendimento"), editor.ToolBar1);
    botao->setObjectName(QStringLiteral("B_SimulaRendimento"));
    botao->setHint(QStringLiteral("Simular o rendimento do mix para um peso de entrada"));
    botao->setGlyph(glifoRendimento());
    // Beside the editor's own buttons, before the strip's closing stretch.
    if (auto* linha = qobject_cast<QHBoxLayout*>(editor.ToolBar1->layout()))
        linha->insertWidget(linha->count() - 1, botao);
    // Holds the editor by reference, which works because the button lives in the editor's own
    // toolbar and goes with it.
    botao->OnClick = [&editor] { SimulaRendimento(editor); };

    // Builds one menu action and puts it just before N1. As each goes in at the same spot, the
    // items appear in the order of the calls below.
    auto item = [&editor](const char* nome, const QString& legenda, const QKeySequence& atalho,
                          void (*acao)(TF_MixCorteDetalhe&)) {
        auto* a = new AcaoLivre(editor.PopupMenu1, QLatin1String(nome), legenda, atalho);
        // acao is a plain function pointer and is copied into the handler, so it stays valid after
        // this function returns; the action itself is the context, which drops the connection when
        // it is deleted.
        QObject::connect(a, &QAction::triggered, a, korva::widgets::guard([&editor, acao] { acao(editor); }));
        editor.PopupMenu1->insertAction(editor.N1, a);
    };
    item("SimulaRendimento1", QStringLiteral("Simular &Rendimento"), QKeySequence(Qt::CTRL | Qt::Key_R),
         &SimulaRendimento);
    item("ImprimeFichaMix1", QStringLiteral("Imprimir &Ficha do Mix"), QKeySequence(Qt::CTRL | Qt::Key_P),
         &ImprimeFichaMix);

    // The keys repeat the object names given to the button and the two actions above. They join
    // the editor's own table, so these texts are kept together with the rest of its texts.
    auto& t = *editor.siLang_F_DetailGrid5;
    t.setCaption(QStringLiteral("B_SimulaRendimento"),
                 {QStringLiteral("&Rendimento"), QStringLiteral("&Rendimiento"), QStringLiteral("&Yield")});
    t.setHint(QStringLiteral("B_SimulaRendimento"),
              {QStringLiteral("Simular o rendimento do mix para um peso de entrada"),
               QStringLiteral("Simular el rendimiento del mix para un peso de entrada"),
               QStringLiteral("Simulate the mix's yield for an entry weight")});
    t.setCaption(QStringLiteral("SimulaRendimento1"),
                 {QStringLiteral("Simular &Rendimento"), QStringLiteral("Simular &Rendimiento"),
                  QStringLiteral("Simulate &Yield")});
    t.setCaption(QStringLiteral("ImprimeFichaMix1"),
                 {QStringLiteral("Imprimir &Ficha do Mix"), QStringLiteral("Imprimir &Ficha del Mix"),
                  QStringLiteral("Print Mix &Sheet")});
    // Applied again in the language already in use, because the entries were added after the table
    // was first set up.
    t.apply(t.language());
}

}  // namespace korva::cutmix
