/*
 * Connects the screens to the reports by assigning functions to hooks that the framework and
 * cut-mix modules expose, so those modules need not name the report forms. The hooks must be
 * installed before a screen prints through them. mostraInconsistencias is called directly and
 * shows its form only when there are rows.
 */
#include "korva/reports/install.h"

#include <memory>

#include "korva/cutmix/ficha_mix.h"
#include "korva/framework/browse_hooks.h"
#include "korva/cutmix/ficha_teste_corte.h"
#include "korva/reports/arvore_rendimento.h"
#include "korva/reports/ficha_mix.h"
#include "korva/reports/ficha_teste_corte.h"
#include "korva/reports/listagem5.h"
#include "korva/reports/processar_contabilizacao_inconsistencia.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::reports {

using korva::framework::ListingGrid;

void installListingPrinter() {
    korva::framework::listingPrinter() = [](const ListingGrid& grid, const QString& title) {
        if (!grid.grid) return;
        // Freed on every path, once the preview has closed.
        auto F_Listagem5 = std::make_unique<TF_Listagem5>(korva::widgets::Application::instance().mainWindow());
        // Must be set before CriaRelatorio, which reads it while creating each column.
        F_Listagem5->quebraTextos = grid.wrapTexts;
        switch (grid.kind) {
            case ListingGrid::Kind::ClassicGrid:
                // The overload decides the alignment: a real ClassicGrid prints text columns to
                // the left, while the GridView fallback prints them to the right.
                if (auto* classic = qobject_cast<korva::widgets::ClassicGrid*>(grid.grid))
                    F_Listagem5->CriaRelatorio(*classic);
                else
                    F_Listagem5->CriaRelatorio(*grid.grid);
                break;
            case ListingGrid::Kind::TableView: F_Listagem5->CriaRelatorio(*grid.grid); break;
            // The wrapper selects the overload that leaves out hidden columns.
            case ListingGrid::Kind::BandedTableView: F_Listagem5->CriaRelatorio(BandedTableView{*grid.grid}); break;
        }
        F_Listagem5->setTitle(title);
        F_Listagem5->Preview();
    };
}

// The cut-mix screens' sheets: the rule sheet and the cutting-test sheet.
void installFichaMix() {
    korva::cutmix::impressoraFichaMix() = imprimeFichaMix;
    korva::cutmix::impressoraTesteCorte() = imprimeFichaTesteCorte;
    korva::cutmix::impressoraArvore() = imprimeArvoreRendimento;
}

void mostraInconsistencias(korva::dataset::Query&) {
    auto* F_ProcessarContabilizacaoInconsistencia =
        korva::widgets::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
    // The destructor frees the form on every exit, including an exception from the query or the
    // window.
    struct Release {
        TF_ProcessarContabilizacaoInconsistencia* form;
        ~Release() { form->free(); }
    } release{F_ProcessarContabilizacaoInconsistencia};
    auto& q = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->query();
    // The form's constructor already opened the query; closing and reopening it runs it again for
    // current rows.
    q.close();
    q.open();
    if (!q.isEmpty()) F_ProcessarContabilizacaoInconsistencia->showModal();
}

}  // namespace korva::reports
