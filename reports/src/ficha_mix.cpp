#include "korva/reports/ficha_mix.h"

#include <algorithm>
#include <memory>

#include "korva/cutmix/rendimento.h"
#include "korva/report/layout.h"
#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::reports {

using korva::cutmix::FichaMix;
using korva::report::Element;
using korva::report::ElementKind;
using korva::report::HAlign;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The sheet's own texts in the session's language. The option captions
// (weighing, reading, label) are the editor's, which shows them in
// Portuguese in every language: the sheet prints what the screen shows.
QString t(const char* pt, const char* es, const char* en) {
    const korva::widgets::Texts texts{QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)};
    return texts.in(korva::widgets::Application::instance().languages().active());
}

// One column of a product table: its title, alignment, whether it gives way
// when the table is too wide (descriptions), and where it landed.
struct Coluna {
    QString titulo;
    HAlign align = HAlign::Left;
    bool flexivel = false;
    double left = 0, width = 0;
};

constexpr double kEntreColunas = 6;

// Places the columns across WIDTH for their titles and CELLS at POINTS:
// every column as wide as its widest text, the rest of the line to the last
// one. When the line is too short the flexible ones share what is left, and
// cut their texts: false then.
bool distribui(std::vector<Coluna>& colunas, const std::vector<std::vector<QString>>& celulas, double pontos,
               double largura) {
    korva::report::Font normal, negrito;
    normal.points = negrito.points = pontos;
    negrito.bold = true;
    std::vector<double> precisa(colunas.size());
    double fixas = 0, flexiveis = 0;
    for (std::size_t c = 0; c < colunas.size(); ++c) {
        precisa[c] = korva::report::textWidth(negrito, colunas[c].titulo) + 4;
        for (const auto& linha : celulas)
            if (c < linha.size()) precisa[c] = std::max(precisa[c], korva::report::textWidth(normal, linha[c]) + 4);
        (colunas[c].flexivel ? flexiveis : fixas) += precisa[c];
    }
    const double sobra = largura - fixas - kEntreColunas * static_cast<double>(colunas.size() - 1);
    const bool cabe = flexiveis <= sobra;
    double left = 0;
    for (std::size_t c = 0; c < colunas.size(); ++c) {
        double w = precisa[c];
        if (!cabe && colunas[c].flexivel)
            w = std::max(0.0, sobra) * w / flexiveis;
        else if (cabe && c + 1 == colunas.size())
            w = largura - left;
        colunas[c].left = left;
        colunas[c].width = w;
        left += w + kEntreColunas;
    }
    return cabe;
}

// Writes the sheet line by line into the band, at a line height and type
// size that the caller has chosen so that everything fits the page.
class Escritor {
public:
    Escritor(korva::report::Band& band, double escala) : band_(band), escala_(escala) {}

    double linha() const { return 17 * escala_; }
    double y() const { return y_; }

    void texto(const QString& t, double left, double width, bool negrito = false, HAlign align = HAlign::Left,
               double pontos = 10, bool fundo = false) {
        Element e;
        e.name = QStringLiteral("Ficha%1").arg(++seq_);
        e.kind = ElementKind::Label;
        e.text = t;
        e.left = left;
        e.top = y_ + 1 * escala_;
        e.width = width;
        e.height = linha() * pontos / 10;
        e.align = align;
        e.font.points = pontos * escala_;
        e.font.bold = negrito;
        if (fundo) {
            e.transparent = false;
            e.background = QColor(0xC0, 0xC0, 0xC0);
            e.top = y_;
            e.height = linha();
        }
        band_.add(std::move(e));
    }
    void traco() {
        Element e;
        e.name = QStringLiteral("Ficha%1").arg(++seq_);
        e.kind = ElementKind::HLine;
        e.top = y_;
        e.lineWidth = 0.5;
        band_.add(std::move(e));
    }
    void avanca(double linhas = 1) { y_ += linhas * linha(); }

    // A table: its title row on a grey strip, then its rows; the type as
    // large as lets the descriptions show whole, down to 8 points (below
    // that the floor would not read it: a long description is cut instead).
    void tabela(std::vector<Coluna> colunas, const std::vector<std::vector<QString>>& linhas, double largura,
                bool ultimaEmNegrito = false) {
        double pontos = 10;
        while (!distribui(colunas, linhas, pontos * escala_, largura) && pontos > 8) pontos -= 0.5;
        texto(QString(), 0, largura, false, HAlign::Left, 10, true);
        for (const Coluna& c : colunas) texto(c.titulo, c.left, c.width, true, c.align, pontos);
        avanca();
        for (std::size_t l = 0; l < linhas.size(); ++l) {
            const bool negrito = ultimaEmNegrito && l + 1 == linhas.size();
            if (negrito) traco();
            for (std::size_t i = 0; i < colunas.size() && i < linhas[l].size(); ++i)
                texto(linhas[l][i], colunas[i].left, colunas[i].width, negrito, colunas[i].align, pontos);
            avanca();
        }
    }

private:
    korva::report::Band& band_;
    double escala_;
    double y_ = 0;
    int seq_ = 0;
};

// Lines the sheet takes: the mix's three, two gaps, each table's section
// title, column titles and rows, and the derived total.
double linhasDaFicha(const FichaMix& f) {
    const double origens = 2 + static_cast<double>(std::max<std::size_t>(f.origens.size(), 1));
    const double derivados =
        2 + static_cast<double>(std::max<std::size_t>(f.derivados.size(), 1)) + (f.virtual_() ? 1 : 0);
    return 3 + 0.5 + origens + 0.8 + derivados + 0.2;
}

}  // namespace

TF_FichaMix::TF_FichaMix(QObject* owner) : TF_Relatorio_Default5(owner), BandFicha(report.columnHeader) {
    setObjectName(QStringLiteral("F_FichaMix"));
    BandFicha.name = QStringLiteral("BandFicha");
    report.rows = nullptr;  // the sheet is all in its band: one page
}

void TF_FichaMix::Monta(const FichaMix& f) {
    const double largura = report.bandWidth();
    const korva::report::PageSetup& p = report.page;
    const double espaco = p.pageHeight() - korva::report::mm(p.topMm) - korva::report::mm(p.bottomMm) - QRBand2.height -
                          QRBand4.height - 2;
    const double escala = std::min(1.0, espaco / (linhasDaFicha(f) * 17));
    Escritor w(BandFicha, escala);
    const auto kg = [](std::int64_t g) { return q(korva::cutmix::kgNaSessao(g)); };
    const auto pct = [](std::int64_t c) { return q(korva::cutmix::percentualNaSessao(c)); };

    // The mix.
    w.texto(t("Mix de Corte:", "Mix de Corte:", "Cut Mix:"), 0, 110, true);
    w.texto(QString::number(f.idMix) + QStringLiteral(" - ") + q(f.descricao), 115, largura - 115, true);
    w.avanca();
    w.texto(t("Pesagem:", "Pesaje:", "Weighing:"), 0, 110, true);
    w.texto(q(korva::cutmix::legendaFormaPesagem(f.formaPesagem)), 115, 230);
    w.texto(t("Leituras Entrada:", "Lecturas Entrada:", "Entry Readings:"), 370, 125, true);
    w.texto(q(korva::cutmix::legendaLeituraEntrada(f.leituraEntrada)), 500, largura - 500);
    w.avanca();
    w.texto(t("Etiqueta irmã:", "Etiqueta hermana:", "Sibling label:"), 0, 110, true);
    w.texto(f.etiquetaIrma
                ? t("Incluir leitura automaticamente", "Incluir lectura automáticamente", "Read automatically")
                : t("Não", "No", "No"),
            115, 250);
    if (f.pesoEntradaGramas) {
        w.texto(t("Peso de Entrada:", "Peso de Entrada:", "Entry Weight:"), 370, 125, true);
        w.texto(kg(*f.pesoEntradaGramas) + QStringLiteral(" kg"), 500, largura - 500, true);
    }
    w.avanca(1.5);

    // The origin products.
    w.texto(t("Produtos Origem", "Productos Origen", "Origin Products"), 0, largura, true, HAlign::Left, 11);
    w.avanca();
    std::vector<std::vector<QString>> origens;
    for (const FichaMix::Origem& o : f.origens) origens.push_back({q(o.codigo), q(o.descricao)});
    if (origens.empty()) origens.push_back({QString(), t("(nenhum)", "(ninguno)", "(none)")});
    w.tabela({{t("Código", "Código", "Code")}, {t("Produto", "Producto", "Product"), HAlign::Left, true}}, origens,
             largura);
    w.avanca(0.8);

    // The derived products: in modes V and T with their shares, weights and
    // pallet models; in mode B they are weighed, and only the label counts.
    w.texto(t("Produtos Derivados", "Productos Derivados", "Derived Products"), 0, largura, true, HAlign::Left, 11);
    w.avanca();
    const bool pesos = f.virtual_() && f.pesoEntradaGramas.has_value();
    std::vector<Coluna> derivado = {{t("Código", "Código", "Code")},
                                    {t("Produto", "Producto", "Product"), HAlign::Left, true}};
    if (f.virtual_()) {
        derivado.push_back({t("Percentual", "Porcentaje", "Percentage"), HAlign::Right});
        if (pesos)
            derivado.push_back({t("Peso Esperado (kg)", "Peso Esperado (kg)", "Expected Weight (kg)"), HAlign::Right});
        derivado.push_back({t("Etiqueta", "Etiqueta", "Label")});
        derivado.push_back({t("Modelo Pallet", "Modelo Pallet", "Pallet Model"), HAlign::Left, true});
    } else {
        derivado.push_back({t("Etiqueta", "Etiqueta", "Label")});
    }
    std::vector<std::vector<QString>> derivados;
    std::int64_t somaPct = 0, somaG = 0;
    for (const FichaMix::Derivado& d : f.derivados) {
        std::vector<QString> v = {q(d.codigo), q(d.descricao)};
        if (f.virtual_()) {
            v.push_back(d.temPercentual ? pct(d.centesimos) : QString());
            if (pesos) v.push_back(d.gramas ? kg(*d.gramas) : QString());
            v.push_back(q(korva::cutmix::legendaEtiqueta(d.etiqueta)));
            v.push_back(d.paletizar ? q(d.modeloPallet) : QString());
        } else {
            v.push_back(q(korva::cutmix::legendaEtiqueta(d.etiqueta)));
        }
        somaPct += d.centesimos;
        somaG += d.gramas.value_or(0);
        derivados.push_back(std::move(v));
    }
    if (derivados.empty()) derivados.push_back({QString(), t("(nenhum)", "(ninguno)", "(none)")});
    if (f.virtual_()) {
        std::vector<QString> total = {QString(), t("Total", "Total", "Total"), pct(somaPct)};
        if (pesos) total.push_back(kg(somaG));
        derivados.push_back(std::move(total));
    }
    w.tabela(derivado, derivados, largura, f.virtual_());
    BandFicha.height = w.y() + 2;

    const QString titulo = t("Ficha do Mix de Corte", "Ficha del Mix de Corte", "Cut Mix Sheet");
    setTitle(titulo);
    report.title = titulo + QStringLiteral(" %1").arg(f.idMix);
}

void imprimeFichaMix(const FichaMix& ficha, QWidget* parent) {
    // Freed on every path, once the preview has closed.
    auto F_FichaMix = std::make_unique<TF_FichaMix>(korva::widgets::Application::instance().mainWindow());
    F_FichaMix->Monta(ficha);
    F_FichaMix->Preview(parent);
}

}  // namespace korva::reports
