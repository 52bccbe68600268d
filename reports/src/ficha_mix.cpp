/*
 * Builds the printed rule sheet of a cut mix on a single page. Monta first counts the lines the
 * mix will need and derives one scale for line height and type, then writes the mix, the origin
 * table, the derived table and an optional cost line from top to bottom through Escritor. Which
 * columns and totals appear depends on the weighing mode and on which simulated figures are
 * present. imprimeFichaMix creates the report, fills it and previews it, in that order.
 */
#include "korva/reports/ficha_mix.h"

#include <algorithm>
#include <memory>

#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/valor_cortes.h"
#include "escritor_ficha.h"
#include "korva/report/layout.h"
#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::reports {

using korva::cutmix::FichaMix;
using korva::report::HAlign;

namespace {

// The sheet's own texts in the session's language. The option captions
// (weighing, reading, label) are the editor's, which shows them in
// Portuguese in every language: the sheet prints what the screen shows.
QString t(const char* pt, const char* es, const char* en) {
    const korva::widgets::Texts texts{QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)};
    return texts.in(korva::widgets::Application::instance().languages().active());
}

// Lines the sheet takes: the mix's three, two gaps, each table's section
// title, column titles and rows, and the derived total.
double linhasDaFicha(const FichaMix& f) {
    // This count must follow the avanca calls in Monta, or the sheet may outgrow its page. Two
    // origins and five derived products in a virtual mix without cost give 3.5 + 4 + 0.8 + 8 + 0.2
    // = 16.5 lines. An empty list counts as one row, for its "(nenhum)" line.
    const double origens = 2 + static_cast<double>(std::max<std::size_t>(f.origens.size(), 1));
    const double derivados =
        2 + static_cast<double>(std::max<std::size_t>(f.derivados.size(), 1)) + (f.virtual_() ? 1 : 0);
    const double valor = f.custoKg && f.pesoEntradaGramas ? 1.5 : 0;
    return 3 + 0.5 + origens + 0.8 + derivados + 0.2 + valor;
}

}  // namespace

// BandFicha is another name for the report's column header band, so what Monta writes goes into
// that band.
TF_FichaMix::TF_FichaMix(QObject* owner) : TF_Relatorio_Default5(owner), BandFicha(report.columnHeader) {
    setObjectName(QStringLiteral("F_FichaMix"));
    BandFicha.name = QStringLiteral("BandFicha");
    report.rows = nullptr;  // the sheet is all in its band: one page
}

void TF_FichaMix::Monta(const FichaMix& f) {
    const double largura = report.bandWidth();
    const korva::report::PageSetup& p = report.page;
    // The height left for the sheet: the page less its margins, header and footer, and 2 units
    // that the band's final height adds back.
    const double espaco = p.pageHeight() - korva::report::mm(p.topMm) - korva::report::mm(p.bottomMm) - QRBand2.height -
                          QRBand4.height - 2;
    // 17 is Escritor's line height at scale 1. With 900 units for 60 lines the scale is 900 /
    // 1020, about 0.88; a short sheet stays at 1 and is not enlarged.
    const double escala = std::min(1.0, espaco / (linhasDaFicha(f) * 17));
    Escritor w(BandFicha, escala);
    const auto kg = [](std::int64_t g) { return QString::fromStdString(korva::cutmix::kgNaSessao(g)); };
    // Also formats the costs and values further down, not only percentages.
    const auto pct = [](std::int64_t c) { return QString::fromStdString(korva::cutmix::percentualNaSessao(c)); };

    // The mix.
    w.texto(t("Mix de Corte:", "Mix de Corte:", "Cut Mix:"), 0, 110, true);
    w.texto(QString::number(f.idMix) + QStringLiteral(" - ") + QString::fromStdString(f.descricao), 115, largura - 115,
            true);
    w.avanca();
    w.texto(t("Pesagem:", "Pesaje:", "Weighing:"), 0, 110, true);
    w.texto(QString::fromStdString(korva::cutmix::legendaFormaPesagem(f.formaPesagem)), 115, 230);
    w.texto(t("Leituras Entrada:", "Lecturas Entrada:", "Entry Readings:"), 370, 125, true);
    w.texto(QString::fromStdString(korva::cutmix::legendaLeituraEntrada(f.leituraEntrada)), 500, largura - 500);
    w.avanca();
    w.texto(t("Etiqueta irmã:", "Etiqueta hermana:", "Sibling label:"), 0, 110, true);
    w.texto(f.etiquetaIrma
                ? t("Incluir leitura automaticamente", "Incluir lectura automáticamente", "Read automatically")
                : t("Não", "No", "No"),
            115, 250);
    // Written on the sibling label's line, so the mix takes three lines with or without an entry
    // weight.
    if (f.pesoEntradaGramas) {
        w.texto(t("Peso de Entrada:", "Peso de Entrada:", "Entry Weight:"), 370, 125, true);
        w.texto(kg(*f.pesoEntradaGramas) + QStringLiteral(" kg"), 500, largura - 500, true);
    }
    w.avanca(1.5);

    // The origin products.
    w.texto(t("Produtos Origem", "Productos Origen", "Origin Products"), 0, largura, true, HAlign::Left, 11);
    w.avanca();
    std::vector<std::vector<QString>> origens;
    for (const FichaMix::Origem& o : f.origens)
        origens.push_back({QString::fromStdString(o.codigo), QString::fromStdString(o.descricao)});
    if (origens.empty()) origens.push_back({QString(), t("(nenhum)", "(ninguno)", "(none)")});
    w.tabela({{t("Código", "Código", "Code")}, {t("Produto", "Producto", "Product"), HAlign::Left, true}}, origens,
             largura);
    w.avanca(0.8);

    // The derived products: in modes V and T with their shares, weights and
    // pallet models; in mode B they are weighed, and only the label counts.
    w.texto(t("Produtos Derivados", "Productos Derivados", "Derived Products"), 0, largura, true, HAlign::Left, 11);
    w.avanca();
    // These two flags decide both the columns and the cells. valores implies pesos, so the entry
    // weight and the cost are both present wherever valores lets them be dereferenced.
    const bool pesos = f.virtual_() && f.pesoEntradaGramas.has_value();
    // What each cut costs and is worth, when the simulation showed it.
    const bool valores = pesos && f.custoKg.has_value();
    korva::cutmix::ValorCortes valor;
    if (valores) {
        // One entry per derived product, in the same order, so that valor.cortes.at(i) below
        // belongs to product i. A missing weight counts as 0, while a missing price stays empty.
        std::vector<std::int64_t> gramas;
        std::vector<std::optional<std::int64_t>> precos;
        for (const FichaMix::Derivado& d : f.derivados) {
            gramas.push_back(d.gramas.value_or(0));
            precos.push_back(d.valorKg);
        }
        valor = korva::cutmix::valorDosCortes(*f.pesoEntradaGramas, *f.custoKg, gramas, precos);
    }
    // Titles and cells are paired by position only: a column added here needs its cell at the same
    // place in the row loop and in the total row.
    std::vector<Coluna> derivado = {{t("Código", "Código", "Code")},
                                    {t("Produto", "Producto", "Product"), HAlign::Left, true}};
    if (f.virtual_()) {
        derivado.push_back({t("Percentual", "Porcentaje", "Percentage"), HAlign::Right});
        if (pesos)
            derivado.push_back({t("Peso Esperado (kg)", "Peso Esperado (kg)", "Expected Weight (kg)"), HAlign::Right});
        if (valores) {
            derivado.push_back({t("Valor /kg", "Valor /kg", "Value /kg"), HAlign::Right});
            derivado.push_back({t("Custo por Valor", "Costo por Valor", "Cost by Value"), HAlign::Right});
        }
        derivado.push_back({t("Etiqueta", "Etiqueta", "Label")});
        derivado.push_back({t("Modelo Pallet", "Modelo Pallet", "Pallet Model"), HAlign::Left, true});
    } else {
        derivado.push_back({t("Etiqueta", "Etiqueta", "Label")});
    }
    std::vector<std::vector<QString>> derivados;
    std::int64_t somaPct = 0, somaG = 0;
    for (std::size_t i = 0; i < f.derivados.size(); ++i) {
        const FichaMix::Derivado& d = f.derivados[i];
        std::vector<QString> v = {QString::fromStdString(d.codigo), QString::fromStdString(d.descricao)};
        if (f.virtual_()) {
            // An absent figure adds an empty cell instead of none, or the later cells would move
            // one column to the left.
            v.push_back(d.temPercentual ? pct(d.centesimos) : QString());
            if (pesos) v.push_back(d.gramas ? kg(*d.gramas) : QString());
            if (valores) {
                v.push_back(d.valorKg ? pct(*d.valorKg) : QString());
                v.push_back(valor.temValor ? pct(valor.cortes.at(i).custoPorValor) : QString());
            }
            v.push_back(QString::fromStdString(korva::cutmix::legendaEtiqueta(d.etiqueta)));
            v.push_back(d.paletizar ? QString::fromStdString(d.modeloPallet) : QString());
        } else {
            v.push_back(QString::fromStdString(korva::cutmix::legendaEtiqueta(d.etiqueta)));
        }
        // Summed as integers and formatted once, so the total gathers no rounding: 3333 + 3333 +
        // 3334 gives exactly 10000.
        somaPct += d.centesimos;
        somaG += d.gramas.value_or(0);
        derivados.push_back(std::move(v));
    }
    if (derivados.empty()) derivados.push_back({QString(), t("(nenhum)", "(ninguno)", "(none)")});
    // Comes after the placeholder row, so an empty virtual mix prints "(nenhum)" and then a total
    // of zero. The total row ends before the label and pallet columns, which tabela accepts
    // because it stops at the shorter row.
    if (f.virtual_()) {
        std::vector<QString> total = {QString(), t("Total", "Total", "Total"), pct(somaPct)};
        if (pesos) total.push_back(kg(somaG));
        if (valores) {
            total.push_back(QString());
            total.push_back(valor.temValor ? pct(valor.custoEntrada) : QString());
        }
        derivados.push_back(std::move(total));
    }
    // The last argument sets the final row in bold under a rule. Outside virtual mode there is no
    // total, and the last product would be marked instead.
    w.tabela(derivado, derivados, largura, f.virtual_());
    if (valores) {
        w.avanca(0.5);
        // One arg call with four values fills all the markers in a single pass. In "%4%" the
        // second sign is printed as it stands, and a yield that is absent shows as "-".
        w.texto(t("Custo da entrada: %1 (%2 /kg)   Valor dos cortes: %3   Rendimento em valor: %4%",
                  "Costo de la entrada: %1 (%2 /kg)   Valor de los cortes: %3   Rendimiento en valor: %4%",
                  "Entry cost: %1 (%2 /kg)   Value of the cuts: %3   Value yield: %4%")
                    .arg(pct(valor.custoEntrada), pct(*f.custoKg), pct(valor.valorSaida),
                         valor.rendimentoValor ? pct(*valor.rendimentoValor) : QStringLiteral("-")),
                0, largura, true);
        w.avanca();
    }
    // Known only now, since y() is where the writing stopped.
    BandFicha.height = w.y() + 2;

    const QString titulo = t("Ficha do Mix de Corte", "Ficha del Mix de Corte", "Cut Mix Sheet");
    setTitle(titulo);
    // Set after setTitle, which also names the document, so that the mix number stays in the name,
    // as in "Cut Mix Sheet 12".
    report.title = titulo + QStringLiteral(" %1").arg(f.idMix);
}

void imprimeFichaMix(const FichaMix& ficha, QWidget* parent) {
    // Freed on every path, once the preview has closed.
    auto F_FichaMix = std::make_unique<TF_FichaMix>(korva::widgets::Application::instance().mainWindow());
    F_FichaMix->Monta(ficha);
    F_FichaMix->Preview(parent);
}

}  // namespace korva::reports
