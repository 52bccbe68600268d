/*
 * Prints the yield tree by feeding its ready-made text cells to the general grid listing.
 * LinhasDaArvore presents the rows as a report source with fields C0, C1 and so on;
 * imprimeArvoreRendimento adds one column per tree column, adjusts alignment and type size on the
 * finished elements, and opens the preview.
 */
#include "korva/reports/arvore_rendimento.h"

#include <algorithm>
#include <memory>

#include "korva/reports/listagem5.h"
#include "korva/widgets/application.h"

namespace korva::reports {

namespace {

// The tree's rows as the report reads them: field "Cn" is column n.
class LinhasDaArvore : public korva::report::RowSource {
public:
    // Keeps a reference only, so the tree must outlive the source.
    explicit LinhasDaArvore(const korva::cutmix::ImpressaoArvore& a) : a_(a) {}
    bool rowExists(std::size_t row) override { return row < a_.linhas.size(); }
    // With four columns, "C2" gives 2, while "C9", "Cx" and "X2" give -1.
    int fieldIndex(const QString& name) override {
        bool ok = false;
        const int c = name.mid(1).toInt(&ok);
        return name.startsWith(QLatin1Char('C')) && ok && c >= 0 && c < static_cast<int>(a_.colunas.size()) ? c : -1;
    }
    // A row shorter than the column list prints empty cells; a row number past the end throws from
    // at().
    QString text(std::size_t row, int field) override {
        const auto& linha = a_.linhas.at(row);
        return field >= 0 && static_cast<std::size_t>(field) < linha.size() ? linha[static_cast<std::size_t>(field)]
                                                                            : QString();
    }
    std::size_t rowsKnown() const override { return a_.linhas.size(); }

private:
    const korva::cutmix::ImpressaoArvore& a_;
};

}  // namespace

void imprimeArvoreRendimento(const korva::cutmix::ImpressaoArvore& arvore, QWidget* parent) {
    // Declared before the listing, so it is destroyed after the report that points to it.
    LinhasDaArvore linhas(arvore);
    auto listagem = std::make_unique<TF_Listagem5>(korva::widgets::Application::instance().mainWindow());
    // The empty type set leaves right alignment to the loop below, since the cells are plain text.
    for (std::size_t c = 0; c < arvore.colunas.size(); ++c)
        listagem->AdicionaColuna(arvore.colunas[c], arvore.larguras.at(c), QStringLiteral("C%1").arg(c), {});
    // Numbers at the right, titles over them.
    for (korva::report::Band* banda : {&listagem->ColumnHeaderBand1, &listagem->DetailBand1})
        for (const auto& e : banda->elements()) {
            // Data elements are matched by field name, header elements by their title text.
            const int c = e->kind == korva::report::ElementKind::DataText
                              ? linhas.fieldIndex(e->field)
                              : static_cast<int>(std::find(arvore.colunas.begin(), arvore.colunas.end(), e->text) -
                                                 arvore.colunas.begin());
            if (c >= 0 && static_cast<std::size_t>(c) < arvore.direita.size() && arvore.direita[c])
                e->align = korva::report::HAlign::Right;
            e->font.points = arvore.pontos;
        }
    listagem->report.rows = &linhas;
    listagem->setTitle(arvore.titulo);
    listagem->Preview(parent);
}

}  // namespace korva::reports
