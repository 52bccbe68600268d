#pragma once
// TF_FichaMix: the one-page rule sheet of a cut mix for the cutting floor, on
// the report page frame (company logo, title, maker's line, emission, page):
// the mix, its weighing mode and entry readings, the origin products, and the
// derived products with percentage, expected weight (when a yield was
// simulated), label option and pallet model. However many products the mix
// has, the sheet stays one page: its lines and type shrink to fit.

#include "korva/cutmix/ficha_mix.h"
#include "korva/reports/relatorio_default5.h"

namespace korva::reports {

class TF_FichaMix : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_FichaMix(QObject* owner = nullptr);

    // The band that holds the whole sheet below the page header.
    korva::report::Band& BandFicha;

    // Lays the sheet out for FICHA (once per instance).
    void Monta(const korva::cutmix::FichaMix& ficha);
};

// What the cut-mix screens call to print a sheet: preview, or the session's
// print-to file.
void imprimeFichaMix(const korva::cutmix::FichaMix& ficha, QWidget* parent);

}  // namespace korva::reports
