/*
 * Shows a mix's cuts in a grid where the entry cost and the prices per kilo are typed, and
 * recomputes values and cost shares at each change. The constructor builds the widgets, fills the
 * rows, lets leValores put stored prices in and then runs recalcula. recalcula reads the widgets
 * back into ficha_, computes with valorDosCortes and writes the results out; B_GuardaClick stores
 * what ficha_ then holds. The flag preenchendo_ is shared by these steps and marks grid changes
 * made by the code, which must not start another calculation.
 */
#include "korva/cutmix/valor_cortes_janela.h"

#include <algorithm>
#include <map>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "korva/cutmix/banco.h"
#include "korva/cutmix/cabecalho_mix.h"
#include "korva/cutmix/celulas.h"
#include "korva/cutmix/lingua.h"
#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/teste_corte_janela.h"
#include "korva/cutmix/teste_corte_sql.h"
#include "korva/cutmix/textos_valor.h"
#include "korva/cutmix/valores_guardados.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/number_format.h"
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

// Cents and hundredths of a percent both show with two decimals.
QString duasCasas(std::int64_t centesimos) { return textoDuasCasas(centesimos); }

// The order carries meaning: kColunas lists its titles in the same order, columns from cPeso on
// are sized to their titles, and those from cValor on hold computed figures. cColunas is the count
// and must stay last.
enum Coluna { cCodigo, cProduto, cPeso, cValorKg, cValor, cCustoPeso, cCustoValor, cCustoValorKg, cColunas };
const Texts kColunas[cColunas] = {
    {QStringLiteral("Código"), QStringLiteral("Código"), QStringLiteral("Code")},
    {QStringLiteral("Produto"), QStringLiteral("Producto"), QStringLiteral("Product")},
    {QStringLiteral("Peso (kg)"), QStringLiteral("Peso (kg)"), QStringLiteral("Weight (kg)")},
    textosValor::kValorKg,
    textosValor::kValor,
    textosValor::kCustoPeso,
    textosValor::kCustoValor,
    textosValor::kCustoValorKg,
};

}  // namespace

TF_ValorCortes::TF_ValorCortes(FichaMix ficha, bool podeGravar, QWidget* owner)
    : Form(owner), ficha_(std::move(ficha)), podeGravar_(podeGravar) {
    setObjectName(QStringLiteral("F_ValorCortes"));
    setCaption(QStringLiteral("Valor dos Cortes"));
    resize(1000, 460);

    lblMix = rotuloDoMix(this, QString::number(ficha_.idMix) + QStringLiteral(" - ") +
                                   QString::fromStdString(ficha_.descricao) + QStringLiteral("   ") +
                                   textoKg(ficha_.pesoEntradaGramas.value_or(0)) + QStringLiteral(" kg"));
    const QFont bold = lblMix->font();
    lblCustoKg = make<QLabel>(this, QStringLiteral("lblCustoKg"), QStringLiteral("&Custo da Entrada /kg"));
    edtCustoKg = make<QLineEdit>(this, QStringLiteral("edtCustoKg"));
    edtCustoKg->setAlignment(Qt::AlignRight);
    edtCustoKg->setMaximumWidth(130);
    lblCustoKg->setBuddy(edtCustoKg);

    grdValor = make<TabelaTeste>(this, QStringLiteral("grdValor"), static_cast<int>(cValorKg));
    grdValor->setColumnCount(cColunas);
    grdValor->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titulos;
    for (const Texts& t : kColunas) titulos << t.in(idiomaAtivo());
    grdValor->setHorizontalHeaderLabels(titulos);
    grdValor->horizontalHeader()->setSectionResizeMode(cProduto, QHeaderView::Stretch);
    grdValor->setColumnWidth(cCodigo, 60);
    // Every title shows whole, in each language.
    for (int c = cPeso; c < cColunas; ++c)
        grdValor->setColumnWidth(c, std::max(100, grdValor->horizontalHeader()->sectionSizeHint(c) + 8));

    lblResumo = make<QLabel>(this, QStringLiteral("lblResumo"));
    lblResumo->setFont(bold);
    lblResumo->setWordWrap(true);
    B_Guarda = make<Button>(this, QStringLiteral("B_Guarda"), QStringLiteral("&Guardar Valores"));
    B_Fecha = make<Button>(this, QStringLiteral("B_Fecha"), QStringLiteral("&Fechar"));
    // An auto-default button in a dialog can be pressed by Enter typed in another field, which
    // here could save or close while a price is being entered.
    for (Button* b : {B_Guarda, B_Fecha}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMix);
    auto* custo = new QHBoxLayout;
    custo->addWidget(lblCustoKg);
    custo->addWidget(edtCustoKg);
    custo->addStretch();
    layout->addLayout(custo);
    layout->addWidget(grdValor, 1);
    layout->addWidget(lblResumo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_Guarda);
    botoes->addWidget(B_Fecha);
    layout->addLayout(botoes);
    setTabOrder({edtCustoKg, grdValor, B_Guarda, B_Fecha});

    // textEdited fires for typing but not for setText, so filling the field from code starts no
    // calculation and needs no flag.
    connect(edtCustoKg, &QLineEdit::textEdited, this, korva::widgets::guard([this] { recalcula(); }));
    // itemChanged also fires when code sets a cell. Without the flag, the results recalcula writes
    // would come back here, and without the column test so would a change in a cell that is no
    // price.
    connect(grdValor, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!preenchendo_ && item->column() == cValorKg) korva::widgets::runGuarded([this] { recalcula(); });
    });
    B_Guarda->OnClick = [this] { B_GuardaClick(); };
    B_Fecha->OnClick = [this] { closeForm(); };
    keyPreview = true;
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        // While a cell is being edited, Escape is left to the grid, so it does not close the
        // window.
        if (key == Qt::Key_Escape && mods == Qt::NoModifier && !grdValor->editando()) {
            key = 0;
            closeForm();
        }
    };

    // The table must exist before leValores and recalcula run below, as both fetch messages
    // through texto.
    siLang_F_ValorCortes = new korva::widgets::TranslationTable(this);
    siLang_F_ValorCortes->setObjectName(QStringLiteral("siLang_F_ValorCortes"));
    auto& t = *siLang_F_ValorCortes;
    t.setCaption(
        QStringLiteral("F_ValorCortes"),
        {QStringLiteral("Valor dos Cortes"), QStringLiteral("Valor de los Cortes"), QStringLiteral("Cut Values")});
    t.setCaption(QStringLiteral("lblCustoKg"),
                 {QStringLiteral("&Custo da Entrada /kg"), QStringLiteral("&Costo de la Entrada /kg"),
                  QStringLiteral("Entry &Cost /kg")});
    t.setCaption(QStringLiteral("B_Guarda"), textosValor::kGuardar);
    t.setCaption(QStringLiteral("B_Fecha"),
                 {QStringLiteral("&Fechar"), QStringLiteral("&Cerrar"), QStringLiteral("&Close")});
    textosValor::registraTextos(t);
    t.link(korva::widgets::Application::instance().languages());

    // Each setItem may fire itemChanged. The flag holds recalcula back while rows are incomplete,
    // since it reads the price cell of every row and would meet null items.
    preenchendo_ = true;
    grdValor->setRowCount(static_cast<int>(ficha_.derivados.size()));
    for (std::size_t i = 0; i < ficha_.derivados.size(); ++i) {
        const FichaMix::Derivado& d = ficha_.derivados[i];
        const int r = static_cast<int>(i);
        grdValor->setItem(r, cCodigo, celula(QString::fromStdString(d.codigo), false));
        grdValor->setItem(r, cProduto, celula(QString::fromStdString(d.descricao), false));
        grdValor->setItem(r, cPeso, celula(textoKg(d.gramas.value_or(0)), true));
        // A cut without a price gets an empty cell rather than 0.00, so that no price and a price
        // of zero stay distinct when read back.
        grdValor->setItem(r, cValorKg, celula(d.valorKg ? duasCasas(*d.valorKg) : QString(), true, true));
        for (int c = cValor; c < cColunas; ++c) grdValor->setItem(r, c, celula(QString(), true));
    }
    if (ficha_.custoKg) edtCustoKg->setText(duasCasas(*ficha_.custoKg));
    preenchendo_ = false;
    // Stored prices go into the widgets first, because recalcula takes its input from there and
    // not from the database.
    leValores();
    recalcula();
    if (grdValor->rowCount() > 0) grdValor->setCurrentCell(0, cValorKg);
    edtCustoKg->setFocus();
}

QString TF_ValorCortes::texto(const char* id) const { return siLang_F_ValorCortes->string(QLatin1String(id)); }

void TF_ValorCortes::leValores() {
    // Values typed a moment ago in this session come first; else the kept ones.
    if (ficha_.custoKg) return;
    try {
        const std::map<std::int64_t, std::int64_t> guardados = valoresGuardados(ficha_.idMix);
        // Raised after the read has succeeded. Setting the price cells would otherwise run
        // recalcula once for each stored price.
        preenchendo_ = true;
        // One reserved product key carries the entry cost; the other keys are matched to the rows
        // by sequencial. A stored price whose product is no longer among the derived ones finds no
        // row and is passed over.
        for (const auto& [produto, centavosKg] : guardados) {
            const QString valor = duasCasas(centavosKg);
            if (produto == kProdutoCustoEntrada) edtCustoKg->setText(valor);
            for (std::size_t i = 0; i < ficha_.derivados.size(); ++i)
                if (ficha_.derivados[i].sequencial == produto)
                    grdValor->item(static_cast<int>(i), cValorKg)->setText(valor);
        }
        preenchendo_ = false;
    } catch (const korva::dataset::DatabaseError&) {
        // The flag is lowered on this path too, as leaving it up would stop later price edits from
        // being calculated.
        preenchendo_ = false;
        // The window still calculates without stored values; B_GuardaClick tests this flag and
        // refuses to save.
        guardaValores_ = false;  // a plant from before the values' table
        B_Guarda->setToolTip(texto("IDS_VC_SEM_TABELA"));
    }
}

// Reads the typed values into ficha_, computes, and fills the result columns and the summary. An
// unreadable value is calculated as if absent and reported in the summary's place.
void TF_ValorCortes::recalcula() {
    QString invalido;
    // Blank text is a valid way to give no price and raises no message. For unreadable text the
    // first field met is the one named, so the entry cost comes before the cuts and these follow
    // in row order.
    auto le = [&](const QString& valor, const QString& campo) -> std::optional<std::int64_t> {
        if (valor.trimmed().isEmpty()) return std::nullopt;
        const std::optional<std::int64_t> c = centavos(valor.toStdString().c_str(), separadorDecimal());
        if (!c && invalido.isEmpty()) invalido = texto("IDS_VC_INVALIDO").arg(campo, valor.trimmed());
        return c;
    };
    // The ampersand marks the shortcut key in the label and is dropped from the message.
    ficha_.custoKg = le(edtCustoKg->text(), lblCustoKg->text().remove(QLatin1Char('&')));
    std::vector<std::int64_t> gramas;
    std::vector<std::optional<std::int64_t>> valores;
    // gramas and valores grow together, so an index means the same cut in both, in the results and
    // in the grid's rows.
    for (std::size_t i = 0; i < ficha_.derivados.size(); ++i) {
        FichaMix::Derivado& d = ficha_.derivados[i];
        d.valorKg = le(grdValor->item(static_cast<int>(i), cValorKg)->text(), QString::fromStdString(d.descricao));
        gramas.push_back(d.gramas.value_or(0));
        valores.push_back(d.valorKg);
    }
    valor_ = valorDosCortes(ficha_.pesoEntradaGramas.value_or(0), ficha_.custoKg.value_or(0), gramas, valores);
    preenchendo_ = true;
    for (std::size_t i = 0; i < valor_.cortes.size(); ++i) {
        const ValorCorte& c = valor_.cortes[i];
        const int r = static_cast<int>(i);
        grdValor->item(r, cValor)->setText(duasCasas(c.valor));
        grdValor->item(r, cCustoPeso)->setText(duasCasas(c.custoPorPeso));
        // With no cut of positive weight and price there is nothing to share the cost by, so both
        // by-value columns stay blank instead of showing figures without meaning.
        grdValor->item(r, cCustoValor)->setText(valor_.temValor ? duasCasas(c.custoPorValor) : QString());
        grdValor->item(r, cCustoValorKg)
            ->setText(valor_.temValor && c.custoPorValorKg ? duasCasas(*c.custoPorValorKg) : QString());
    }
    preenchendo_ = false;
    QString resumo = texto("IDS_VC_RESUMO")
                         .arg(duasCasas(valor_.custoEntrada), duasCasas(valor_.valorSaida),
                              valor_.rendimentoValor ? duasCasas(*valor_.rendimentoValor) : QStringLiteral("-"));
    if (!valor_.temValor) resumo += texto("IDS_VC_SEM_VALOR");
    if (!invalido.isEmpty()) resumo = invalido;
    // The red style is more than looks: B_GuardaClick finds the 176 in it and refuses to save.
    // Changing the colour means changing that test as well.
    lblResumo->setStyleSheet(invalido.isEmpty() ? QString() : QStringLiteral("color: rgb(176, 0, 0);"));
    lblResumo->setText(resumo);
}

void TF_ValorCortes::B_GuardaClick() {
    // Throwing Abort after the message leaves the whole click handler, so nothing below a refusal
    // runs.
    auto recusa = [](const QString& m) {
        MessageDlg(m, MsgKind::Warning, MsgButton::OK);
        throw korva::Abort();
    };
    if (!podeGravar_) recusa(texto("IDS_VC_LEITURA"));
    if (!guardaValores_) recusa(texto("IDS_VC_SEM_TABELA"));
    // Brings ficha_ and the summary's style up to date with the widgets, as the test below and the
    // save rely on both.
    recalcula();
    if (lblResumo->styleSheet().contains(QLatin1String("176"))) recusa(lblResumo->text());
    korva::dataset::Database& db = korva::dataset::Query(kBancoDados).database();
    // The mix's old rows are deleted and the present values inserted as one unit, so that a
    // failing insert does not cost the mix the values it had.
    korva::dataset::runInTransaction(db, [&] {
        Query apaga(kBancoDados);
        apaga.setSql(V2_ExcluiValores());
        apaga.paramByName("id_mix_corte").value = Variant(ficha_.idMix);
        apaga.execSQL();
        Query insere(kBancoDados);
        insere.setSql(V3_InsereValor());
        auto grava = [&](std::int64_t produto, const std::optional<std::int64_t>& c) {
            // An absent price writes no row. As the old rows are already deleted, clearing a cell
            // and saving removes its stored price.
            if (!c) return;
            insere.paramByName("id_mix_corte").value = Variant(ficha_.idMix);
            insere.paramByName("sequencial_produto").value = Variant(produto);
            insere.paramByName("centavos_kg").value = Variant(*c);
            insere.execSQL();
        };
        // The entry cost shares the table with the cut prices, under product 0.
        grava(0, ficha_.custoKg);
        for (const FichaMix::Derivado& d : ficha_.derivados) grava(d.sequencial, d.valorKg);
    });
}

}  // namespace korva::cutmix
