/*
 * Prints one cutting test as a single page, with label and value pairs above a product table that
 * ends in a total. imprimeFichaTesteCorte creates the form, has Monta lay everything out in the
 * column header band, then opens the preview. Monta must run first, since it fills the band and
 * sets its height from what was written.
 */
#include "korva/reports/ficha_teste_corte.h"

#include <memory>

#include "escritor_ficha.h"
#include "korva/cutmix/rendimento.h"
#include "korva/widgets/application.h"

namespace korva::reports {

using korva::cutmix::FichaTesteCorte;

namespace {

QString kg(std::int64_t g) { return QString::fromStdString(korva::cutmix::formataKg(g)); }
QString pct(std::int64_t c) { return QString::fromStdString(korva::cutmix::formataPercentual(c)); }
// Adds a plus only when v is above zero; zero and negative values keep the text as formatted. v
// must be the number t was made from, because the sign is not read from the text.
QString comSinal(const QString& t, std::int64_t v) { return v > 0 ? QStringLiteral("+") + t : t; }

}  // namespace

// BandFicha refers into the base's report, which already exists here because the base is
// constructed first.
TF_FichaTesteCorte::TF_FichaTesteCorte(QObject* owner) : TF_Relatorio_Default5(owner), BandFicha(report.columnHeader) {
    setObjectName(QStringLiteral("F_FichaTesteCorte"));
    BandFicha.name = QStringLiteral("BandFicha");
    report.rows = nullptr;  // one page, all in its band
}

void TF_FichaTesteCorte::Monta(const FichaTesteCorte& f) {
    const double largura = report.bandWidth();
    const korva::report::PageSetup& p = report.page;
    // Height left for the sheet: the page less its vertical margins, the header and footer bands,
    // and the 2 units added to the band height at the end.
    const double espaco = p.pageHeight() - korva::report::mm(p.topMm) - korva::report::mm(p.bottomMm) - QRBand2.height -
                          QRBand4.height - 2;
    // The first 4.5 lines match the avanca calls below (1 + 1 + 1 + 1.5); the rest is the table,
    // with one line per product and one for the total. Ten products give 19 lines, or 323 units at
    // 17 each.
    const double linhas = 4 + 0.5 + 2 + static_cast<double>(f.linhas.size()) + 1 + 1.5;
    // Capped at 1, so a short test keeps its normal size and only a long one shrinks to fit the
    // page.
    Escritor w(BandFicha, std::min(1.0, espaco / (linhas * 17)));

    w.texto(QStringLiteral("Mix de Corte:"), 0, 110, true);
    w.texto(QString::number(f.idMix) + QStringLiteral(" - ") + QString::fromStdString(f.descricao), 115, largura - 115,
            true);
    w.avanca();
    w.texto(QStringLiteral("Teste:"), 0, 110, true);
    w.texto(QString::fromStdString(f.teste), 115, 250);
    w.texto(QStringLiteral("Fornecedor / Lote:"), 370, 125, true);
    w.texto(QString::fromStdString(f.lote), 500, largura - 500);
    w.avanca();
    w.texto(QStringLiteral("Peso de Entrada:"), 0, 110, true);
    w.texto(kg(f.entrada) + QStringLiteral(" kg"), 115, 250);
    w.texto(QStringLiteral("Perda:"), 370, 125, true);
    // An absent loss is not a loss of zero: without a value the sheet says it was not weighed,
    // while a zero prints as a weight.
    w.texto(f.perda ? kg(*f.perda) + QStringLiteral(" kg") : QStringLiteral("(não pesada)"), 500, largura - 500);
    w.avanca();
    w.texto(QStringLiteral("Não pesado:"), 0, 110, true);
    w.texto(kg(f.naoPesado) + QStringLiteral(" kg"), 115, 250);
    w.texto(QStringLiteral("Rendimento:"), 370, 125, true);
    w.texto(pct(f.rendimento) + QStringLiteral("%   (tolerância ") + pct(f.tolerancia) + QStringLiteral(" p.p.)"), 500,
            largura - 500);
    w.avanca(1.5);

    std::vector<Coluna> colunas = {{QStringLiteral("Código")},
                                   {QStringLiteral("Produto"), HAlign::Left, true},
                                   {QStringLiteral("Peso (kg)"), HAlign::Right},
                                   {QStringLiteral("Atual (%)"), HAlign::Right},
                                   {QStringLiteral("Proposto (%)"), HAlign::Right},
                                   {QStringLiteral("Diferença (p.p.)"), HAlign::Right},
                                   {QStringLiteral("Diferença (kg)"), HAlign::Right},
                                   {QStringLiteral("Tolerância")}};
    std::vector<std::vector<QString>> celulas;
    std::int64_t gramas = 0, atual = 0, proposto = 0;
    for (const FichaTesteCorte::Linha& l : f.linhas) {
        celulas.push_back({QString::fromStdString(l.codigo), QString::fromStdString(l.descricao), kg(l.gramas),
                           pct(l.atual), pct(l.proposto), comSinal(pct(l.diferenca), l.diferenca),
                           comSinal(kg(l.diferencaGramas), l.diferencaGramas),
                           l.fora ? QStringLiteral("FORA") : QString()});
        gramas += l.gramas;
        atual += l.atual;
        proposto += l.proposto;
    }
    // Totals are summed as integers and formatted once here. The row has five cells for eight
    // columns, so the differences and the tolerance get no total.
    celulas.push_back({QString(), QStringLiteral("Total"), kg(gramas), pct(atual), pct(proposto)});
    w.tabela(colunas, celulas, largura, true);
    BandFicha.height = w.y() + 2;

    setTitle(QStringLiteral("Teste de Corte"));
    report.title = QStringLiteral("Teste de Corte do Mix %1").arg(f.idMix);
}

void imprimeFichaTesteCorte(const FichaTesteCorte& ficha, QWidget* parent) {
    auto F_FichaTesteCorte = std::make_unique<TF_FichaTesteCorte>(korva::widgets::Application::instance().mainWindow());
    F_FichaTesteCorte->Monta(ficha);
    F_FichaTesteCorte->Preview(parent);
}

}  // namespace korva::reports
