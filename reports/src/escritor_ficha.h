#pragma once
// Writing a one-page sheet into one band, line by line, with tables whose
// columns fit their texts: shared by the rule sheet and the cutting-test
// sheet.

#include <algorithm>
#include <vector>

#include <QColor>
#include <QString>

#include "korva/report/layout.h"

namespace korva::reports {

using korva::report::Element;
using korva::report::ElementKind;
using korva::report::HAlign;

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
inline bool distribui(std::vector<Coluna>& colunas, const std::vector<std::vector<QString>>& celulas, double pontos,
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

}  // namespace korva::reports
