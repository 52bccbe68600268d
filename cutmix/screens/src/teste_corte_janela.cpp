/*
 * Runs the modal window where the weights of a cut are typed and turned into new percentages for a
 * mix's derived products. Each change of a weight or of the tolerance is parsed by le(), judged by
 * propoeTeste and painted with a summary; the buttons parse again and go on only with an accepted
 * proposal. Rows are matched by position across linhas_, the entry grid, the parsed weights and
 * the proposal, so these must stay in one order. media_ holds the numbers of the kept tests whose
 * sum fills the fields, and is empty for a typed test. Applying stores the rows through the
 * editor's own dataset.
 */
#include "korva/cutmix/teste_corte_janela.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "korva/cutmix/cabecalho_mix.h"
#include "korva/cutmix/celulas.h"
#include "korva/cutmix/entrada_editor.h"
#include "korva/cutmix/ficha_teste_corte.h"
#include "korva/cutmix/historico.h"
#include "korva/cutmix/lingua.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/pagina_historico.h"
#include "korva/cutmix/regras.h"
#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/teste_corte_sql.h"
#include "korva/cutmix/valor_cortes.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/framework/editing.h"
#include "korva/session/helpers.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/number_format.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;
using korva::widgets::Button;
using korva::widgets::Language;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// The entry grid's columns; only the weight takes typing.
enum ColunaTeste { cCodigo, cProduto, cPeso, cAtual, cProposto, cDiferenca, cDiferencaKg, cColunas };
// One entry for each column, in the order of the enum above and with the languages as Portuguese,
// Spanish, English. A column added to the enum needs its title at the same position here.
const Texts kColunasTeste[cColunas] = {
    {QStringLiteral("Código"), QStringLiteral("Código"), QStringLiteral("Code")},
    {QStringLiteral("Produto"), QStringLiteral("Producto"), QStringLiteral("Product")},
    {QStringLiteral("Peso (kg)"), QStringLiteral("Peso (kg)"), QStringLiteral("Weight (kg)")},
    {QStringLiteral("Atual (%)"), QStringLiteral("Actual (%)"), QStringLiteral("Current (%)")},
    {QStringLiteral("Proposto (%)"), QStringLiteral("Propuesto (%)"), QStringLiteral("Proposed (%)")},
    {QStringLiteral("Diferença (p.p.)"), QStringLiteral("Diferencia (p.p.)"), QStringLiteral("Difference (pts)")},
    {QStringLiteral("Diferença (kg)"), QStringLiteral("Diferencia (kg)"), QStringLiteral("Difference (kg)")},
};

// leTestes builds each line of texts in this order and indexes it with these values, so a new
// column must be added there and in the titles below at the same position.
enum ColunaTestes { tNumero, tData, tUsuario, tLote, tEntrada, tPerda, tColunas };
const Texts kColunasTestes[tColunas] = {
    {QStringLiteral("Nº"), QStringLiteral("Nº"), QStringLiteral("No.")},
    {QStringLiteral("Data"), QStringLiteral("Fecha"), QStringLiteral("Date")},
    {QStringLiteral("Usuário"), QStringLiteral("Usuario"), QStringLiteral("User")},
    {QStringLiteral("Fornecedor / Lote"), QStringLiteral("Proveedor / Lote"), QStringLiteral("Supplier / Lot")},
    {QStringLiteral("Entrada (kg)"), QStringLiteral("Entrada (kg)"), QStringLiteral("Entry (kg)")},
    {QStringLiteral("Perda (kg)"), QStringLiteral("Pérdida (kg)"), QStringLiteral("Loss (kg)")},
};

// A row out of tolerance: the one thing on the sheet the engineer must see.
const QColor kForaFundo(255, 214, 214);
// Used for the figures of a row out of tolerance and also for the summary line when it reports a
// problem.
const QColor kVermelhoForaDaTolerancia(176, 0, 0);

// Holds UTF-8 literals as plain pointers; they become QString only when a text is registered or
// looked up.
struct TextoTraduzido {
    const char* id;
    const char *pt, *es, *en;
};

// Both the window, through its translation table, and TesteCorte, which runs before a window
// exists, take their messages from here. The %1, %2 and %3 marks are filled by position, so the
// three languages of one entry must give each mark the same meaning, even where the word order
// differs.
const TextoTraduzido kTextos[] = {
    {"IDS_TC_BALANCA",
     "O teste de corte propõe percentuais: só se aplica às formas de pesagem \"Virtual na Saída\" e "
     "\"Totalmente Virtual\".",
     "La prueba de corte propone porcentajes: solo se aplica a las formas de pesaje \"Virtual na Saída\" y "
     "\"Totalmente Virtual\".",
     "A cutting test proposes percentages: it applies only to the weighing modes \"Virtual na Saída\" and "
     "\"Totalmente Virtual\"."},
    {"IDS_TC_SEM_DERIVADOS", "O Mix de Corte não tem produtos derivados para testar.",
     "El Mix de Corte no tiene productos derivados para probar.", "The cut mix has no derived products to test."},
    {"IDS_TC_LEITURA", "Você não tem permissão para alterar este mix; os percentuais do teste não foram aplicados.",
     "No tiene permiso para modificar este mix; los porcentajes de la prueba no fueron aplicados.",
     "You may not change this mix; the test's percentages were not applied."},
    {"IDS_TC_LEITURA_GUARDA", "Você não tem permissão para alterar este mix; o teste não foi guardado.",
     "No tiene permiso para modificar este mix; la prueba no fue guardada.",
     "You may not change this mix; the test was not kept."},
    {"IDS_TC_ENTRADA", "Informe o peso de entrada, em kg com até três casas decimais.",
     "Informe el peso de entrada, en kg con hasta tres decimales.",
     "Type the entry weight, in kg with up to three decimals."},
    {"IDS_TC_SEM_PESO", "Informe o peso do produto derivado %1 (0 quando o corte não o produziu).",
     "Informe el peso del producto derivado %1 (0 cuando el corte no lo produjo).",
     "Type the weight of the derived product %1 (0 when the cut did not yield it)."},
    {"IDS_TC_INVALIDO", "%1: \"%2\" não é um peso. Informe kg com até três casas decimais.",
     "%1: \"%2\" no es un peso. Informe kg con hasta tres decimales.",
     "%1: \"%2\" is not a weight. Type kg with up to three decimals."},
    {"IDS_TC_TOLERANCIA", "Informe a tolerância em pontos percentuais, com até duas casas decimais (por exemplo 0,50).",
     "Informe la tolerancia en puntos porcentuales, con hasta dos decimales (por ejemplo 0,50).",
     "Type the tolerance in percentage points, with up to two decimals (for example 0.50)."},
    {"IDS_TC_SOMA_ZERO", "Os pesos dos produtos derivados somam zero: não há percentuais a propor.",
     "Los pesos de los productos derivados suman cero: no hay porcentajes para proponer.",
     "The derived products' weights total zero: there are no percentages to propose."},
    {"IDS_TC_ACIMA",
     "Os produtos derivados pesam %1 kg, mais que a entrada (%2 kg). Corrija os pesos ou o peso de entrada.",
     "Los productos derivados pesan %1 kg, más que la entrada (%2 kg). Corrija los pesos o el peso de entrada.",
     "The derived products weigh %1 kg, more than the entry (%2 kg). Correct the weights or the entry weight."},
    {"IDS_TC_ACIMA_PERDA", "Os produtos derivados (%1 kg) e a perda (%2 kg) pesam mais que a entrada (%3 kg).",
     "Los productos derivados (%1 kg) y la pérdida (%2 kg) pesan más que la entrada (%3 kg).",
     "The derived products (%1 kg) and the loss (%2 kg) weigh more than the entry (%3 kg)."},
    {"IDS_TC_IGUAIS", "Os percentuais do mix já são os propostos: nada foi alterado.",
     "Los porcentajes del mix ya son los propuestos: nada fue modificado.",
     "The mix's percentages are already the proposed ones: nothing was changed."},
    {"IDS_TC_SEM_TABELA",
     "Esta planta não guarda testes de corte. Para guardá-los, o administrador roda korva-sql --upgrade.",
     "Esta planta no guarda pruebas de corte. Para guardarlas, el administrador ejecuta korva-sql --upgrade.",
     "This plant keeps no cutting tests. To keep them, the administrator runs korva-sql --upgrade."},
    {"IDS_TC_NENHUM", "Selecione na lista os testes guardados que entram na média.",
     "Seleccione en la lista las pruebas guardadas que entran en el promedio.",
     "Select in the list the kept tests to average."},
    {"IDS_TC_MEDIA_FALTA", "O teste nº %1 não tem peso do produto %2, que hoje é derivado deste mix.",
     "La prueba nº %1 no tiene peso del producto %2, que hoy es derivado de este mix.",
     "Test no. %1 has no weight for product %2, which is now a derived product of this mix."},
    {"IDS_TC_MEDIA_SOBRA", "O teste nº %1 tem peso do produto %2, que não é mais derivado deste mix.",
     "La prueba nº %1 tiene peso del producto %2, que ya no es derivado de este mix.",
     "Test no. %1 has a weight for product %2, which is no longer a derived product of this mix."},
    {"IDS_TC_MEDIA_NAO_GUARDA",
     "A média de testes já guardados não é um teste novo: ela não é guardada de novo. Aplique-a ou digite um teste.",
     "El promedio de pruebas ya guardadas no es una prueba nueva: no se guarda de nuevo. Aplíquelo o digite una "
     "prueba.",
     "The average of kept tests is not a new test: it is not kept again. Apply it or type a test."},
    {"IDS_TC_RESUMO", "Derivados: %1 kg   Perda: %2 kg   Não pesado: %3 kg   Rendimento: %4%",
     "Derivados: %1 kg   Pérdida: %2 kg   No pesado: %3 kg   Rendimiento: %4%",
     "Derived: %1 kg   Loss: %2 kg   Not weighed: %3 kg   Yield: %4%"},
    {"IDS_TC_MEDIA", "Média dos testes nº %1 (pesos somados). ", "Promedio de las pruebas nº %1 (pesos sumados). ",
     "Average of tests no. %1 (weights added up). "},
    {"IDS_TC_SEM_IMPRESSORA", "A impressão do teste de corte não está disponível nesta sessão.",
     "La impresión de la prueba de corte no está disponible en esta sesión.",
     "Printing the cutting test is not available in this session."},
    {"IDS_TC_FORA", "Diferença acima da tolerância", "Diferencia por encima de la tolerancia",
     "Difference above the tolerance"},
};

// The names passed to legenda are the object names given in the constructor, and a caption reaches
// its control only while the two agree. Within one language each mnemonic letter is used once:
// English takes E, L, O, T, A, K, P, S and C. A new button or label needs a letter still free in
// all three languages.
void traduzTesteCorte(korva::widgets::TranslationTable& t) {
    for (const TextoTraduzido& x : kTextos)
        t.setString(QLatin1String(x.id), {QString::fromUtf8(x.pt), QString::fromUtf8(x.es), QString::fromUtf8(x.en)});
    auto legenda = [&t](const char* nome, const char* pt, const char* es, const char* en) {
        t.setCaption(QLatin1String(nome), {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)});
    };
    legenda("F_TesteCorte", "Teste de Corte", "Prueba de Corte", "Cutting Test");
    legenda("lblPesoEntrada", "Peso de &Entrada (kg)", "Peso de &Entrada (kg)", "&Entry Weight (kg)");
    legenda("lblPerda", "&Perda (kg)", "&Pérdida (kg)", "&Loss (kg)");
    legenda("lblLote", "F&ornecedor / Lote", "Pr&oveedor / Lote", "Supplier / L&ot");
    legenda("lblTolerancia", "&Tolerância (p.p.)", "&Tolerancia (p.p.)", "&Tolerance (pts)");
    legenda("lblTestes", "Testes guardados", "Pruebas guardadas", "Kept tests");
    legenda("B_Aplica", "&Aplicar", "&Aplicar", "&Apply");
    legenda("B_GravaTeste", "&Guardar Teste", "&Guardar Prueba", "&Keep Test");
    legenda("B_Imprime", "Imp&rimir", "Imp&rimir", "&Print");
    legenda("B_Media", "&Média dos Selecionados", "Pro&medio de los Seleccionados", "Average &Selected");
    legenda("B_Fecha", "&Fechar", "&Cerrar", "&Close");
}

}  // namespace

// --- the tables ------------------------------------------------------------------

TabelaTeste::TabelaTeste(int editavel, QWidget* parent) : QTableWidget(parent), editavel_(editavel) {
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // A negative column number makes the whole table read-only, as for the list of kept tests;
    // otherwise typing, the edit key or a double click opens the editor.
    setEditTriggers(editavel >= 0 ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::DoubleClicked)
                                  : QAbstractItemView::NoEditTriggers);
}

// Lands on the column that takes typing, so that an edit can follow at once; a read-only table
// uses its first column.
void TabelaTeste::setGridRow(int row) { setCurrentCell(row, editavel_ >= 0 ? editavel_ : 0); }

// Finds a column by its visible title, ignoring case. Titles are written in the language active
// when the window opened, so the caller must pass the title in that language; an unknown title
// throws instead of returning an index.
int TabelaTeste::coluna(const QString& caption) const {
    for (int c = 0; c < columnCount(); ++c) {
        const QTableWidgetItem* h = horizontalHeaderItem(c);
        if (h && h->text().compare(caption, Qt::CaseInsensitive) == 0) return c;
    }
    throw std::runtime_error("Coluna \"" + caption.toStdString() + "\" não existe na tabela " +
                             objectName().toStdString() + ".");
}

// Writes into the current row, and only in the editable column. Setting the item's text raises
// itemChanged just as typing does, so the window recalculates after it.
void TabelaTeste::editGridCell(const QString& column, const QString& value) {
    const int c = coluna(column);
    if (c != editavel_ || currentRow() < 0)
        throw std::runtime_error("A coluna \"" + column.toStdString() + "\" não pode ser editada.");
    item(currentRow(), c)->setText(value);
}

// A missing row or an empty cell slot gives an empty text, while an unknown title still throws
// from coluna.
QString TabelaTeste::gridCellText(const QString& column) {
    const int c = coluna(column);
    const QTableWidgetItem* cell = currentRow() >= 0 ? item(currentRow(), c) : nullptr;
    return cell ? cell->text() : QString();
}

// Enter closes a cell editor with the SubmitModelCache hint, and the cursor then drops to the next
// row, so a column of weights can be typed straight down. The row is read before the base class
// runs, so the step counts from the cell just edited. On the last row the cursor stays where it
// is.
void TabelaTeste::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const int row = currentRow();
    QTableWidget::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && row + 1 < rowCount()) setCurrentCell(row + 1, editavel_);
}

// --- the window ----------------------------------------------------------------------

TF_TesteCorte::TF_TesteCorte(TF_MixCorteDetalhe& editor, QWidget* owner) : Form(owner), editor_(editor) {
    setObjectName(QStringLiteral("F_TesteCorte"));
    setCaption(QStringLiteral("Teste de Corte"));
    resize(860, 600);

    // Created without text; leDerivados fills in the number and description of the mix. Its font
    // is reused below for the title of the kept tests.
    lblMix = rotuloDoMix(this, QString());
    const QFont bold = lblMix->font();

    // Creates a label and its field as a pair and stores both in the members passed by reference.
    // The buddy link is what lets the label's mnemonic letter move the focus into the field.
    auto campo = [this](QLabel*& rotulo, QLineEdit*& edit, const char* nomeRotulo, const char* nomeEdit, int largura) {
        rotulo = make<QLabel>(this, QLatin1String(nomeRotulo));
        // A label wider than its field sets the column: its size is the text's
        // advance, and a closing ")" inks a pixel past it ("Tolerance (pts)").
        rotulo->setContentsMargins(0, 0, 2, 0);
        edit = make<QLineEdit>(this, QLatin1String(nomeEdit));
        edit->setMaximumWidth(largura);
        rotulo->setBuddy(edit);
    };
    campo(lblPesoEntrada, edtPesoEntrada, "lblPesoEntrada", "edtPesoEntrada", 130);
    campo(lblPerda, edtPerda, "lblPerda", "edtPerda", 110);
    campo(lblLote, edtLote, "lblLote", "edtLote", 220);
    campo(lblTolerancia, edtTolerancia, "lblTolerancia", "edtTolerancia", 70);
    for (QLineEdit* e : {edtPesoEntrada, edtPerda, edtTolerancia}) e->setAlignment(Qt::AlignRight);
    edtLote->setMaxLength(60);
    // The tolerance is kept in hundredths of a percentage point, so 50 is the starting value of
    // 0.50 points.
    edtTolerancia->setText(textoDuasCasas(50));

    grdTeste = make<TabelaTeste>(this, QStringLiteral("grdTeste"), static_cast<int>(cPeso));
    grdTeste->setColumnCount(cColunas);
    grdTeste->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titulos;
    // The titles are taken once, in the language active at this moment.
    for (const Texts& t : kColunasTeste) titulos << t.in(idiomaAtivo());
    grdTeste->setHorizontalHeaderLabels(titulos);
    grdTeste->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    grdTeste->setColumnWidth(cCodigo, 60);
    // Every title shows whole, in each language.
    for (int c : {cPeso, cAtual, cProposto, cDiferenca, cDiferencaKg})
        grdTeste->setColumnWidth(c, std::max(105, grdTeste->horizontalHeader()->sectionSizeHint(c) + 8));

    lblResumo = make<QLabel>(this, QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);

    B_Aplica = make<Button>(this, QStringLiteral("B_Aplica"), QStringLiteral("&Aplicar"));
    B_GravaTeste = make<Button>(this, QStringLiteral("B_GravaTeste"), QStringLiteral("&Guardar Teste"));
    B_Imprime = make<Button>(this, QStringLiteral("B_Imprime"), QStringLiteral("Imp&rimir"));
    B_Imprime->setIcon(korva::widgets::printerGlyph());
    B_Fecha = make<Button>(this, QStringLiteral("B_Fecha"), QStringLiteral("&Fechar"));

    lblTestes = make<QLabel>(this, QStringLiteral("lblTestes"), QStringLiteral("Testes guardados"));
    lblTestes->setFont(bold);
    // The -1 means that no column is editable. Whole rows are selected, and several at a time,
    // because the selection is the input of B_MediaClick.
    grdTestes = make<TabelaTeste>(this, QStringLiteral("grdTestes"), -1);
    grdTestes->setColumnCount(tColunas);
    grdTestes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTestes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    titulos.clear();
    for (const Texts& t : kColunasTestes) titulos << t.in(idiomaAtivo());
    grdTestes->setHorizontalHeaderLabels(titulos);
    grdTestes->horizontalHeader()->setSectionResizeMode(tLote, QHeaderView::Stretch);
    grdTestes->setColumnWidth(tNumero, 45);
    grdTestes->setColumnWidth(tData, 140);
    grdTestes->setMaximumHeight(150);
    B_Media = make<Button>(this, QStringLiteral("B_Media"), QStringLiteral("&Média dos Selecionados"));
    // In a Qt dialog an auto-default button can be pressed by Enter from another control. With
    // that off, Enter in a field or cell does not trigger Apply or Keep Test by way of
    // auto-default.
    for (Button* b : {B_Aplica, B_GravaTeste, B_Imprime, B_Fecha, B_Media}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMix);
    auto* campos = new QGridLayout;
    int coluna = 0;
    // Labels go in grid row 0 and fields in row 1. The counter moves on after each field, so after
    // the four pairs it is 4, and that empty column takes the spare width instead of the fields.
    for (auto [rotulo, edit] : {std::pair<QLabel*, QLineEdit*>{lblPesoEntrada, edtPesoEntrada},
                                {lblPerda, edtPerda},
                                {lblLote, edtLote},
                                {lblTolerancia, edtTolerancia}}) {
        campos->addWidget(rotulo, 0, coluna);
        campos->addWidget(edit, 1, coluna++);
    }
    campos->setColumnStretch(coluna, 1);
    layout->addLayout(campos);
    layout->addWidget(grdTeste, 1);
    layout->addWidget(lblResumo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_Aplica);
    botoes->addWidget(B_GravaTeste);
    botoes->addWidget(B_Imprime);
    layout->addLayout(botoes);
    layout->addWidget(lblTestes);
    layout->addWidget(grdTestes);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(B_Media);
    rodape->addStretch();
    rodape->addWidget(B_Fecha);
    layout->addLayout(rodape);
    setTabOrder({edtPesoEntrada, edtPerda, edtLote, edtTolerancia, grdTeste, B_Aplica, B_GravaTeste, B_Imprime,
                 grdTestes, B_Media, B_Fecha});

    // Every change of what is typed proposes again; a typed weight is a test
    // of its own, no longer the kept tests' sum.
    auto digitado = [this] {
        // Filling the grid from code also raises itemChanged. Without this check the window's own
        // writes would clear media_ and start a recalculation in the middle of the filling.
        if (preenchendo_) return;
        media_.clear();
        recalcula();
    };
    // textEdited fires for the user's typing and not for setText, so B_MediaClick can fill these
    // two fields without being taken for typing. The grid's signal makes no such difference, which
    // is why the flag is needed there.
    for (QLineEdit* e : {edtPesoEntrada, edtPerda})
        connect(e, &QLineEdit::textEdited, this, korva::widgets::guard(digitado));
    // Changing the tolerance alters which rows are marked but not the weights, so an average stays
    // an average and media_ is left alone.
    connect(edtTolerancia, &QLineEdit::textEdited, this, korva::widgets::guard([this] { recalcula(); }));
    // The other columns are results written by mostraProposta; reacting to them would make each
    // repaint ask for another.
    connect(grdTeste, &QTableWidget::itemChanged, this, [digitado](QTableWidgetItem* item) {
        if (item->column() == cPeso) korva::widgets::runGuarded(digitado);
    });
    B_Aplica->OnClick = [this] { B_AplicaClick(); };
    B_GravaTeste->OnClick = [this] { B_GravaTesteClick(); };
    B_Media->OnClick = [this] { B_MediaClick(); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };
    B_Fecha->OnClick = [this] { closeForm(); };
    keyPreview = true;
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        // Escape leaves the window, unless it only ends a cell's editing.
        if (key == Qt::Key_Escape && mods == Qt::NoModifier && !grdTeste->editando()) {
            key = 0;
            closeForm();
        }
    };

    // The table must be in place before the calls at the end of the constructor, because texto()
    // reads every message from it, including those that leTestes and recalcula show.
    siLang_F_TesteCorte = new korva::widgets::TranslationTable(this);
    siLang_F_TesteCorte->setObjectName(QStringLiteral("siLang_F_TesteCorte"));
    traduzTesteCorte(*siLang_F_TesteCorte);
    siLang_F_TesteCorte->link(korva::widgets::Application::instance().languages());

    // The order matters: recalcula needs the rows in linhas_ and the grid items that leDerivados
    // creates, since mostraProposta writes into those items without testing for null.
    leDerivados();
    leTestes();
    recalcula();
    edtPesoEntrada->setFocus();
}

QString TF_TesteCorte::texto(const char* id) const { return siLang_F_TesteCorte->string(QLatin1String(id)); }

// Does not return: after the message it throws Abort, which ends the button's action. Callers rely
// on this and write no return or break after the call.
void TF_TesteCorte::recusa(const QString& mensagem) {
    MessageDlg(mensagem, MsgKind::Warning, MsgButton::OK);
    throw korva::Abort();
}

// Copies the editor's derived rows into linhas_ and rebuilds the entry grid from them. It runs
// when the window opens, after an apply and after a failed one. The weight column is the only one
// carried over from the old grid; the proposal columns are left blank, so a call to recalcula has
// to follow.
void TF_TesteCorte::leDerivados() {
    Query& m = *editor_.MainTable;
    lblMix->setText(QString::number(m.fieldByName("ID_MIX_CORTE").asInteger()) + QStringLiteral(" - ") +
                    QString::fromStdString(m.fieldByName("DESCRICAO").asString()));
    // The list as the editor shows it, a row being edited with its values.
    Query& d = *editor_.Q_Derivados;
    const std::vector<Linha> anteriores = linhas_;
    linhas_.clear();
    if (d.active()) {
        // Column positions are looked up once, and the rows are then read by index. The share goes
        // through centesimos so that it is held in hundredths, like the proposal: 31.58% is 3158,
        // and the two can be compared as integers.
        const std::size_t seq = d.fieldByName("SEQUENCIAL_PRODUTO").index();
        const std::size_t cod = d.fieldByName("CODIGO_PRODUTO").index();
        const std::size_t desc = d.fieldByName("DESCRICAO_PRODUTO").index();
        const std::size_t perc = d.fieldByName("PERCENTUAL_PESO_ENTRADA").index();
        for (std::size_t i = 0; d.rowExists(i); ++i) {
            const std::vector<Variant>& v = d.row(i).values;
            linhas_.push_back({v.at(seq).toInt(), v.at(cod).toString(), v.at(desc).toString(), centesimos(v.at(perc))});
        }
    }
    // The test is on the number of rows, and weights are carried over by position. On the first
    // call the grid has no items yet, so the weights start empty.
    const bool mesmasLinhas = anteriores.size() == linhas_.size();
    // Creating the cells counts as filling, not typing; media_ must survive it, since an average
    // that was just applied is read again here.
    preenchendo_ = true;
    grdTeste->setRowCount(static_cast<int>(linhas_.size()));
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const int r = static_cast<int>(i);
        // The weights typed stay when only the shares were read again.
        const QString peso = mesmasLinhas && grdTeste->item(r, cPeso) ? grdTeste->item(r, cPeso)->text() : QString();
        grdTeste->setItem(r, cCodigo, celula(QString::fromStdString(linhas_[i].codigo), false));
        grdTeste->setItem(r, cProduto, celula(QString::fromStdString(linhas_[i].descricao), false));
        grdTeste->setItem(r, cPeso, celula(peso, true, true));
        grdTeste->setItem(r, cAtual, celula(textoDuasCasas(linhas_[i].atual), true));
        for (int c : {cProposto, cDiferenca, cDiferencaKg}) grdTeste->setItem(r, c, celula(QString(), true));
    }
    preenchendo_ = false;
    // Puts the cursor on the first weight when no cell is current; after a later reading the
    // user's position is kept.
    if (!linhas_.empty() && grdTeste->currentRow() < 0) grdTeste->setCurrentCell(0, cPeso);
}

// Reloads the list of kept tests and decides whether this database can keep tests at all. On
// return, row r of grdTestes corresponds to testes_[r]; B_MediaClick depends on that, so the list
// must not be sorted or filtered on its own.
void TF_TesteCorte::leTestes() {
    korva::dataset::Database& db = editor_.Q_Derivados->database();
    const std::int64_t idMix = editor_.MainTable->fieldByName("ID_MIX_CORTE").asInteger();
    testes_.clear();
    guardaTestes_ = true;
    try {
        Query existe(db.name());
        existe.setSql(T5_TestesExistem());
        existe.open();
    } catch (const korva::dataset::DatabaseError&) {
        // A database error from the probe is read as a plant without the tables for tests. The
        // window stays usable: percentages can still be proposed, applied and printed, just not
        // kept or averaged.
        guardaTestes_ = false;
    }
    // Emptied before the early return below, so that no old rows stay behind when tests cannot be
    // kept.
    grdTestes->setRowCount(0);
    grdTestes->setEnabled(guardaTestes_);
    B_Media->setEnabled(guardaTestes_);
    B_GravaTeste->setEnabled(guardaTestes_);
    lblTestes->setToolTip(guardaTestes_ ? QString() : texto("IDS_TC_SEM_TABELA"));
    if (!guardaTestes_) {
        lblTestes->setText(texto("IDS_TC_SEM_TABELA"));
        return;
    }
    Query t(db.name());
    t.setSql(T3_TestesDoMix());
    t.paramByName("id_mix_corte").value = Variant(idMix);
    t.open();
    std::vector<QStringList> linhas;
    for (; !t.eof(); t.next()) {
        TesteGuardado g;
        g.id = t.fieldByName("ID_MIX_CORTE_TESTE").asInteger();
        g.entrada = t.fieldByName("PESO_ENTRADA_GRAMAS").asInteger();
        // A loss that was not recorded stays empty and shows as a blank cell, which is different
        // from a recorded loss of 0.
        if (!t.fieldByName("PESO_PERDA_GRAMAS").isNull()) g.perda = t.fieldByName("PESO_PERDA_GRAMAS").asInteger();
        linhas.push_back({QString::number(g.id),
                          QString::fromStdString(t.fieldByName("DATA_HORA").asDateTime().toDisplay()),
                          QString::fromStdString(t.fieldByName("USUARIO").asString()),
                          QString::fromStdString(t.fieldByName("LOTE").asString()), textoKg(g.entrada),
                          g.perda ? textoKg(*g.perda) : QString()});
        testes_.push_back(std::move(g));
    }
    // One query brings the weights of all the mix's tests, and each is attached to its test by
    // number. The order of these rows therefore does not matter, and a weight whose test is not in
    // testes_ is passed over.
    Query p(db.name());
    p.setSql(T4_PesosDosTestes());
    p.paramByName("id_mix_corte").value = Variant(idMix);
    p.open();
    for (; !p.eof(); p.next()) {
        const std::int64_t id = p.fieldByName("ID_MIX_CORTE_TESTE").asInteger();
        for (TesteGuardado& g : testes_)
            if (g.id == id)
                g.pesos.emplace_back(p.fieldByName("SEQUENCIAL_PRODUTO").asInteger(),
                                     p.fieldByName("PESO_GRAMAS").asInteger());
    }
    grdTestes->setRowCount(static_cast<int>(linhas.size()));
    for (std::size_t r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < tColunas; ++c)
            grdTestes->setItem(static_cast<int>(r), c,
                               celula(linhas[r][c], c == tNumero || c == tEntrada || c == tPerda));
}

// Parses everything on the window without showing a message or changing a control. A weight that
// is empty and one that cannot be read both come back without a value; only the second fills
// invalido. Callers must look at invalido first, or a mistyped weight would be reported as a
// missing one.
TF_TesteCorte::Leitura TF_TesteCorte::le() const {
    Leitura l;
    // An empty field is a weight not typed; a text that is no weight is said.
    auto peso = [&](const QString& valor, const QString& campo) -> std::optional<std::int64_t> {
        if (valor.trimmed().isEmpty()) return std::nullopt;
        const std::optional<std::int64_t> g = pesoEmGramas(valor.toStdString(), separadorDecimal());
        // Only the first bad text is reported, in reading order: entry, loss, derived products
        // from the top, then tolerance. Both marks are filled in a single arg call, so a %1 or %2
        // inside the typed text is not replaced in its turn.
        if (!g && l.invalido.isEmpty()) l.invalido = texto("IDS_TC_INVALIDO").arg(campo, valor.trimmed());
        return g;
    };
    // The label doubles as the field's name in the message, so the mnemonic mark is taken out of
    // it first.
    l.pesos.entrada = peso(edtPesoEntrada->text(), lblPesoEntrada->text().remove(QLatin1Char('&')));
    l.pesos.perda = peso(edtPerda->text(), lblPerda->text().remove(QLatin1Char('&')));
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const QTableWidgetItem* cell = grdTeste->item(static_cast<int>(i), cPeso);
        l.pesos.derivados.push_back(
            peso(cell ? cell->text() : QString(), QString::fromStdString(linhas_[i].descricao)));
    }
    // Hundredths of a point, as in the proposal: 0.50 is 50. An unreadable or empty tolerance
    // leaves the default of Leitura in place and is reported only if no weight was faulty.
    const std::optional<std::int64_t> tol = centavos(edtTolerancia->text().toStdString().c_str(), separadorDecimal());
    if (tol)
        l.tolerancia = *tol;
    else if (l.invalido.isEmpty())
        l.invalido = texto("IDS_TC_TOLERANCIA");
    return l;
}

namespace {

// Puts a refusal into words for both the summary line and the message box. The names must be in
// the same order as the weights, because linhaSemPeso is an index into both.
QString motivo(const PropostaTeste& p, const PesosTeste& pesos, const std::vector<QString>& nomes,
               const std::function<QString(const char*)>& texto) {
    switch (p.recusa) {
        case RecusaTeste::Nenhuma: return {};
        case RecusaTeste::SemDerivados: return texto("IDS_TC_SEM_DERIVADOS");
        case RecusaTeste::SemPesoEntrada: return texto("IDS_TC_ENTRADA");
        case RecusaTeste::DerivadoSemPeso: return texto("IDS_TC_SEM_PESO").arg(nomes.at(p.linhaSemPeso));
        case RecusaTeste::SomaZero: return texto("IDS_TC_SOMA_ZERO");
        // propoeTeste refuses a missing weight before it compares totals, so every derived weight
        // has a value here and the sum shown equals the one that was compared.
        case RecusaTeste::AcimaDaEntrada: {
            std::int64_t soma = 0;
            for (const auto& g : pesos.derivados) soma += g.value_or(0);
            return texto("IDS_TC_ACIMA").arg(textoKg(soma), textoKg(pesos.entrada.value_or(0)));
        }
        // Chosen whenever a loss was typed, even if the derived products alone exceed the entry.
        // With 98 kg derived, 5 kg lost and 100 kg of entry, the total is 103 kg and the message
        // lists the three figures.
        case RecusaTeste::AcimaComPerda: {
            std::int64_t soma = 0;
            for (const auto& g : pesos.derivados) soma += g.value_or(0);
            return texto("IDS_TC_ACIMA_PERDA")
                .arg(textoKg(soma), textoKg(pesos.perda.value_or(0)), textoKg(pesos.entrada.value_or(0)));
        }
    }
    return {};
}

}  // namespace

// The single path from what is typed to what is shown: parse, propose, paint the grid, then write
// the summary. It never throws a refusal of its own, since half-typed input is normal here; the
// buttons use propostaAceita when a problem must stop them.
void TF_TesteCorte::recalcula() {
    const Leitura l = le();
    std::vector<std::int64_t> atuais;
    std::vector<QString> nomes;
    for (const Linha& linha : linhas_) {
        atuais.push_back(linha.atual);
        nomes.push_back(QString::fromStdString(linha.codigo + " - " + linha.descricao));
    }
    proposta_ = propoeTeste(l.pesos, atuais, l.tolerancia);
    mostraProposta();
    QString resumo;
    // The prefix stays in front of whatever follows, so the user sees that the weights come from
    // kept tests even when the proposal is refused.
    if (!media_.empty()) {
        QStringList ids;
        for (std::int64_t id : media_) ids << QString::number(id);
        resumo = texto("IDS_TC_MEDIA").arg(ids.join(QStringLiteral(", ")));
    }
    // With the entry weight still empty, a refusal is written in the normal colour as a hint. Once
    // something is typed there, the same kind of refusal turns red; an unreadable text is red in
    // either case.
    const bool vazio = edtPesoEntrada->text().trimmed().isEmpty();
    if (!l.invalido.isEmpty()) {
        resumo += l.invalido;
    } else if (!proposta_.aceita()) {
        // Nothing typed yet is no fault: the first thing to type is said plainly.
        resumo += motivo(proposta_, l.pesos, nomes, [this](const char* id) { return texto(id); });
    } else {
        resumo += texto("IDS_TC_RESUMO")
                      .arg(textoKg(proposta_.somaDerivados), textoKg(l.pesos.perda.value_or(0)),
                           textoKg(proposta_.naoPesado), textoDuasCasas(proposta_.rendimento));
    }
    // The normal colour is taken from the window and not from the label, which may still be red
    // from the previous call.
    QPalette cores = lblResumo->palette();
    cores.setColor(QPalette::WindowText, (!l.invalido.isEmpty() || (!proposta_.aceita() && !vazio))
                                             ? kVermelhoForaDaTolerancia
                                             : palette().color(QPalette::WindowText));
    lblResumo->setPalette(cores);
    lblResumo->setText(resumo);
}

// Writes proposta_ into the result columns. A refused proposal blanks them, so no figures remain
// from weights that have since changed. The flag has to cover the whole loop, because restyling
// the weight cell raises itemChanged too and would lead back into recalcula.
void TF_TesteCorte::mostraProposta() {
    preenchendo_ = true;
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const int r = static_cast<int>(i);
        const bool tem = proposta_.aceita() && i < proposta_.linhas.size();
        const LinhaProposta l = tem ? proposta_.linhas[i] : LinhaProposta{};
        grdTeste->item(r, cAtual)->setText(textoDuasCasas(linhas_[i].atual));
        grdTeste->item(r, cProposto)->setText(tem ? textoDuasCasas(l.proposto) : QString());
        grdTeste->item(r, cDiferenca)->setText(tem ? comSinal(textoDuasCasas(l.diferenca), l.diferenca) : QString());
        grdTeste->item(r, cDiferencaKg)
            ->setText(tem ? comSinal(textoKg(l.diferencaGramas), l.diferencaGramas) : QString());
        // The background covers the whole row, red text starts at the proposed share and bold at
        // the differences; the comparisons rely on the column order of the enum. The plain values
        // are written as well, so a row that comes back within tolerance loses its marks.
        const bool fora = tem && l.foraDaTolerancia;
        for (int c = 0; c < cColunas; ++c) {
            QTableWidgetItem* item = grdTeste->item(r, c);
            item->setBackground(fora ? QBrush(kForaFundo) : QBrush());
            item->setForeground(fora && c >= cProposto ? QBrush(kVermelhoForaDaTolerancia) : QBrush());
            QFont f = grdTeste->font();
            f.setBold(fora && c >= cDiferenca);
            item->setFont(f);
            item->setToolTip(fora ? texto("IDS_TC_FORA") : QString());
        }
    }
    preenchendo_ = false;
}

// Either returns an accepted proposal or throws through recusa after the message. The argument
// must be a reading just taken with le(): the proposal is computed again from the controls, and
// the two have to describe the same input.
PropostaTeste TF_TesteCorte::propostaAceita(const Leitura& l) {
    // Tested before the proposal, because a loss or tolerance that cannot be read does not by
    // itself make propoeTeste refuse.
    if (!l.invalido.isEmpty()) recusa(l.invalido);
    recalcula();
    if (!proposta_.aceita()) {
        std::vector<QString> nomes;
        for (const Linha& linha : linhas_)
            nomes.push_back(QString::fromStdString(linha.codigo + " - " + linha.descricao));
        // The cursor goes to the weight that is missing before the message opens, so the user can
        // type it as soon as the message is closed.
        if (proposta_.recusa == RecusaTeste::DerivadoSemPeso)
            grdTeste->setCurrentCell(static_cast<int>(proposta_.linhaSemPeso), cPeso);
        else if (proposta_.recusa == RecusaTeste::SemPesoEntrada)
            edtPesoEntrada->setFocus();
        recusa(motivo(proposta_, l.pesos, nomes, [this](const char* id) { return texto(id); }));
    }
    return proposta_;
}

// Keeps the order of linhas_. somaTestes returns its sums in the order of this list, which is why
// B_MediaClick can write sum i into row i.
std::vector<std::int64_t> TF_TesteCorte::produtos() const {
    std::vector<std::int64_t> out;
    for (const Linha& l : linhas_) out.push_back(l.sequencial);
    return out;
}

// Describes the input for the history and names it for the printed sheet. An average takes
// precedence over the number, and an id of 0 means a test that is not stored, giving "Teste não
// guardado".
QString TF_TesteCorte::descricaoDoTeste(std::int64_t id, const Leitura& l) const {
    // The history is kept in Portuguese, as its other lines.
    QString s;
    if (!media_.empty()) {
        QStringList ids;
        for (std::int64_t t : media_) ids << QString::number(t);
        s = QStringLiteral("Média dos testes nº ") + ids.join(QStringLiteral(", "));
    } else if (id > 0) {
        s = QStringLiteral("Teste nº ") + QString::number(id);
    } else {
        s = QStringLiteral("Teste não guardado");
    }
    // The first colon separates the name from the figures, and B_ImprimeClick cuts the text there.
    // The name part must stay free of colons.
    s += QStringLiteral(": entrada ") + QString::fromStdString(formataKg(l.pesos.entrada.value_or(0))) +
         QStringLiteral(" kg");
    if (l.pesos.perda)
        s += QStringLiteral(", perda ") + QString::fromStdString(formataKg(*l.pesos.perda)) + QStringLiteral(" kg");
    // An average names no lot, even when one was typed after the average was made.
    if (media_.empty() && !edtLote->text().trimmed().isEmpty())
        s += QStringLiteral(", lote ") + edtLote->text().trimmed();
    return s;
}

// Writes the test and its weights but opens no transaction and takes no number; the caller
// supplies both. The reading must have passed propostaAceita, because the entry and every derived
// weight are used without testing that they are there.
void TF_TesteCorte::gravaTeste(std::int64_t id, const Leitura& l) {
    korva::dataset::Database& db = editor_.Q_Derivados->database();
    Query t(db.name());
    t.setSql(T1_InsereTeste());
    t.paramByName("id_mix_corte_teste").value = Variant(id);
    t.paramByName("id_mix_corte").value = Variant(editor_.MainTable->fieldByName("ID_MIX_CORTE").asInteger());
    t.paramByName("usuario").value = Variant(usuarioDaSessao(db));
    const QString lote = edtLote->text().trimmed();
    // An empty lot is stored as null, and so is a loss that was not typed; a typed loss of 0 is
    // stored as 0.
    t.paramByName("lote").value = lote.isEmpty() ? Variant() : Variant(lote.toStdString());
    t.paramByName("peso_entrada_gramas").value = Variant(*l.pesos.entrada);
    t.paramByName("peso_perda_gramas").value = l.pesos.perda ? Variant(*l.pesos.perda) : Variant();
    t.execSQL();
    Query p(db.name());
    p.setSql(T2_InserePeso());
    // A product that weighed 0 gets its row too. somaTestes refuses a test with no row for a
    // current product, so leaving zeros out would bar the test from later averages.
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        p.paramByName("id_mix_corte_teste").value = Variant(id);
        p.paramByName("sequencial_produto").value = Variant(linhas_[i].sequencial);
        p.paramByName("peso_gramas").value = Variant(*l.pesos.derivados.at(i));
        p.execSQL();
    }
}

// Keeps the typed test without touching the mix's percentages. The refusals that need no parsing
// come first, and an average is turned away because its weights are already stored under the tests
// it came from.
void TF_TesteCorte::B_GravaTesteClick() {
    if (editor_.somenteLeitura()) recusa(texto("IDS_TC_LEITURA_GUARDA"));
    if (!guardaTestes_) recusa(texto("IDS_TC_SEM_TABELA"));
    if (!media_.empty()) recusa(texto("IDS_TC_MEDIA_NAO_GUARDA"));
    const Leitura l = le();
    propostaAceita(l);
    // The number is taken only after the proposal is accepted, so refused input does not use one
    // up.
    const std::int64_t id = std::llround(korva::session::ProximoSequencial(kSqMixCorteTeste));
    // The test and its weights share one transaction, so a weight that fails to be written does
    // not leave a test with only part of its products.
    korva::dataset::runInTransaction(editor_.Q_Derivados->database(), [&] { gravaTeste(id, l); });
    leTestes();
}

// Loads the summed weights of the selected tests into the fields, as if they had been typed, and
// marks them as an average. Selecting a single test is allowed and simply loads that test's
// weights again.
void TF_TesteCorte::B_MediaClick() {
    if (!guardaTestes_) recusa(texto("IDS_TC_SEM_TABELA"));
    std::vector<TesteGuardado> escolhidos;
    // A row counts as chosen when its number cell is selected; the row index leads straight to the
    // test in testes_.
    for (int r = 0; r < grdTestes->rowCount(); ++r)
        if (grdTestes->item(r, tNumero)->isSelected()) escolhidos.push_back(testes_.at(static_cast<std::size_t>(r)));
    const MediaTestes m = somaTestes(escolhidos, produtos());
    // A surplus product is by definition not among the current rows, so for it the function falls
    // back to the bare product number.
    auto nomeProduto = [&](std::int64_t sequencial) {
        for (const Linha& l : linhas_)
            if (l.sequencial == sequencial) return QString::fromStdString(l.codigo + " - " + l.descricao);
        return QString::number(sequencial);
    };
    // The refusing cases have no break because recusa throws; only an accepted sum gets past the
    // switch.
    switch (m.recusa) {
        case RecusaMedia::Nenhuma: break;
        case RecusaMedia::NenhumTeste: recusa(texto("IDS_TC_NENHUM"));
        case RecusaMedia::ProdutoFaltando:
            recusa(texto("IDS_TC_MEDIA_FALTA").arg(QString::number(m.teste), nomeProduto(m.produto)));
        case RecusaMedia::ProdutoAMais:
            recusa(texto("IDS_TC_MEDIA_SOBRA").arg(QString::number(m.teste), nomeProduto(m.produto)));
    }
    // Without the flag, the first weight written to the grid would count as typing and recalculate
    // with the other rows still holding old weights.
    preenchendo_ = true;
    // The weights travel as text: recalcula reads them back through le(), so what textoKg writes
    // must be what pesoEmGramas accepts, to the gram.
    edtPesoEntrada->setText(textoKg(*m.pesos.entrada));
    edtPerda->setText(m.pesos.perda ? textoKg(*m.pesos.perda) : QString());
    edtLote->clear();
    for (std::size_t i = 0; i < linhas_.size(); ++i)
        grdTeste->item(static_cast<int>(i), cPeso)->setText(textoKg(*m.pesos.derivados[i]));
    preenchendo_ = false;
    // Set only after the fields are filled and before recalcula, which reads the list to write the
    // prefix of the summary.
    media_.clear();
    for (const TesteGuardado& t : escolhidos) media_.push_back(t.id);
    recalcula();
}

// Stores the proposed shares in the mix and, for a newly typed test, keeps the test along with
// them. All that can be refused by this window is checked before the first row is edited. From
// there on an error takes the catch block, which discards the changes in the list and passes the
// error on.
void TF_TesteCorte::B_AplicaClick() {
    if (editor_.somenteLeitura()) recusa(texto("IDS_TC_LEITURA"));
    const Leitura l = le();
    const PropostaTeste p = propostaAceita(l);
    Query& d = *editor_.Q_Derivados;
    // A cell still open in the editor's grid is committed first; only then does the dataset know
    // that its row is being edited and has to be posted.
    editor_.view_Derivados->commitOpenEditor();
    // A row the user was editing is stored first, as typed, by its own path.
    if (korva::framework::isEditing(d)) d.post();
    // The rows' rules, each row as the one being stored: a refusal changes nothing.
    Mix mix = editor_.descricaoMix();
    // mix.atual tells the rule function which row to judge, and a null result means that the row
    // passes.
    for (std::size_t i = 0; i < mix.derivados.size(); ++i) {
        mix.atual = i;
        if (const char* falha = regrasAoGravarDerivado(mix)) recusa(QString::fromUtf8(falha));
    }
    // Both sides are integers in hundredths, so equality is exact and only rows whose share really
    // changes are edited.
    std::vector<std::size_t> mudam;
    for (std::size_t i = 0; i < linhas_.size(); ++i)
        if (p.linhas.at(i).proposto != linhas_[i].atual) mudam.push_back(i);
    // Leaves before a number is taken, so applying a test that changes nothing does not keep the
    // test either.
    if (mudam.empty()) {
        MessageDlg(texto("IDS_TC_IGUAIS"), MsgKind::Information, MsgButton::OK);
        return;
    }
    // An average is not kept again, and without the tables nothing can be kept. In both cases the
    // id stays 0, which descricaoDoTeste understands.
    const bool novoTeste = media_.empty() && guardaTestes_;
    const std::int64_t id = novoTeste ? std::llround(korva::session::ProximoSequencial(kSqMixCorteTeste)) : 0;
    // An extra history line on the mix itself, telling which test or average led to the new
    // percentages of the rows.
    Alteracao causa;
    causa.item = ItemHistorico::Mix;
    causa.operacao = OperacaoHistorico::Alteracao;
    causa.campo = "Teste de Corte";
    causa.novo = descricaoDoTeste(id, l).toStdString();

    const std::int64_t idMix = editor_.MainTable->fieldByName("ID_MIX_CORTE").asInteger();
    const std::string descricao = editor_.MainTable->fieldByName("DESCRICAO").asString();
    // Each row goes through its own store (its rules run as for a typed
    // cell); the at-once apply waits until every row is stored, so that all
    // of them, their history and the test are written in one transaction.
    const Query::Event aplicaCadaLinha = d.AfterPost;
    // While the handler is detached, the posts in the loop stay pending. It has to be put back on
    // both ways out, or later edits in the editor would no longer be applied at once.
    d.AfterPost = nullptr;
    try {
        for (std::size_t i : mudam) {
            // Rows are found by product key, because the index belongs to this window's list. A
            // product that has left the list raises an error, and the whole apply is undone.
            if (!d.locate({"SEQUENCIAL_PRODUTO"}, {Variant(linhas_[i].sequencial)}))
                throw korva::dataset::DatasetError("O produto derivado " + linhas_[i].codigo +
                                                   " não está mais na lista do mix.");
            d.edit();
            // From hundredths back to the percentage that the field holds: 3158 is stored as
            // 31.58.
            d.fieldByName("PERCENTUAL_PESO_ENTRADA").setValue(static_cast<double>(p.linhas[i].proposto) / 100.0);
            d.post();
        }
        d.AfterPost = aplicaCadaLinha;
        // gravaTeste runs as a step of this call, so a failure while keeping the test also sends
        // the new percentages to the catch block.
        aplicaComHistorico(d, ItemHistorico::Derivado, idMix, descricao, {causa}, [&] {
            if (novoTeste) gravaTeste(id, l);
        });
    } catch (...) {
        // Restored before anything else, so the editor has its handler back even if the clean-up
        // below does not succeed.
        d.AfterPost = aplicaCadaLinha;
        // Nothing of a refused apply stays in the list: it is read again.
        korva::framework::bestEffort([&] {
            // The row in edit is cancelled first, then the posted but unwritten changes; reopening
            // then brings the stored values back.
            if (korva::framework::isEditing(d)) d.cancel();
            if (d.updatesPending()) d.cancelUpdates();
            d.close();
            d.open();
        });
        // A step apart from the one above, so the window is brought in line with the list even if
        // reading the list again went wrong.
        korva::framework::bestEffort([&] {
            leDerivados();
            recalcula();
        });
        throw;
    }
    editor_.tsHistorico->atualiza(Variant(idMix));
    // Reads the new shares as the current ones. The number of rows has not changed, so the typed
    // weights stay, and the recalculation then shows the proposal equal to the current values.
    leDerivados();
    if (novoTeste) leTestes();
    recalcula();
}

// Prints from a fresh reading and stores nothing, so unlike Apply and Keep Test it does not ask
// whether the mix is read-only.
void TF_TesteCorte::B_ImprimeClick() {
    const Leitura l = le();
    const PropostaTeste p = propostaAceita(l);
    const ImpressoraTesteCorte& impressora = impressoraTesteCorte();
    // The printing function is empty until something assigns one, and calling it then would fail;
    // the refusal tells the user instead.
    if (!impressora) recusa(texto("IDS_TC_SEM_IMPRESSORA"));
    FichaTesteCorte f;
    f.idMix = editor_.MainTable->fieldByName("ID_MIX_CORTE").asInteger();
    f.descricao = editor_.MainTable->fieldByName("DESCRICAO").asString();
    // The sheet names the test as the history would, before any number is taken.
    const QString teste = descricaoDoTeste(0, l);
    // Keeps only the name before the colon, such as "Teste não guardado" or "Média dos testes nº
    // 3, 5"; the weights go to the sheet in fields of their own.
    f.teste = teste.left(teste.indexOf(QLatin1Char(':'))).toStdString();
    f.lote = edtLote->text().trimmed().toStdString();
    f.entrada = *l.pesos.entrada;
    f.perda = l.pesos.perda;
    f.naoPesado = p.naoPesado;
    f.rendimento = p.rendimento;
    f.tolerancia = l.tolerancia;
    // The accepted proposal has one line for each derived weight, in the same order, so one index
    // serves the product, its weight and its result.
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const LinhaProposta& lp = p.linhas.at(i);
        f.linhas.push_back({linhas_[i].codigo, linhas_[i].descricao, *l.pesos.derivados.at(i), lp.atual, lp.proposto,
                            lp.diferenca, lp.diferencaGramas, lp.foraDaTolerancia});
    }
    impressora(f, this);
}

// Returns a reference so that the printing side can assign its function here. The one static
// object is created empty on the first call and is shared by every window.
ImpressoraTesteCorte& impressoraTesteCorte() {
    static ImpressoraTesteCorte impressora;
    return impressora;
}

// --- the editor's side ------------------------------------------------------------------

void TesteCorte(TF_MixCorteDetalhe& editor) {
    // No window exists yet, and with it no translation table, so the message is searched directly
    // in kTextos for the active language. An unknown id gives an empty text.
    auto texto = [&](const char* id) {
        for (const TextoTraduzido& x : kTextos)
            if (std::string_view(x.id) == id)
                return Texts{QString::fromUtf8(x.pt), QString::fromUtf8(x.es), QString::fromUtf8(x.en)}.in(
                    idiomaAtivo());
        return QString();
    };
    auto recusa = [](const QString& m) {
        MessageDlg(m, MsgKind::Warning, MsgButton::OK);
        throw korva::Abort();
    };
    // Committed before the checks, so that they and the new window see the value still being typed
    // in the editor's grid.
    editor.view_Derivados->commitOpenEditor();
    // Both refusals throw, so the window opens only for a mix whose percentages can be proposed
    // and that has at least one derived product.
    if (!editor.descricaoMix().virtual_()) recusa(texto("IDS_TC_BALANCA"));
    if (editor.descricaoMix().derivados.empty()) recusa(texto("IDS_TC_SEM_DERIVADOS"));
    mostraModal<TF_TesteCorte>(editor);
}

// Adds the command to the editor, with Ctrl+T as its shortcut. The callback holds the editor by
// reference, so it must not be called after the editor is gone.
void instalaTesteCorte(TF_MixCorteDetalhe& editor) {
    instalaNoEditor(
        editor,
        {"B_TesteCorte",
         "TesteCorte1",
         {QStringLiteral("&Teste de Corte"), QStringLiteral("&Prueba de Corte"), QStringLiteral("Cutting &Test")},
         {QStringLiteral("Propor os percentuais a partir dos pesos de um teste de corte"),
          QStringLiteral("Proponer los porcentajes a partir de los pesos de una prueba de corte"),
          QStringLiteral("Propose the percentages from the weights of a cutting test")},
         QStyle::SP_FileDialogContentsView,
         QKeySequence(Qt::CTRL | Qt::Key_T)},
        [&editor] { TesteCorte(editor); });
}

}  // namespace korva::cutmix
