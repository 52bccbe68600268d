#pragma once
// TF_FichaTesteCorte: the one-page sheet of a cutting test on the report page
// frame: the mix, the test's entry, loss and yield, and per derived product
// its weight, current and proposed share and the difference in points and
// kg, the rows beyond the tolerance marked.

#include "korva/cutmix/ficha_teste_corte.h"
#include "korva/reports/relatorio_default5.h"

namespace korva::reports {

class TF_FichaTesteCorte : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_FichaTesteCorte(QObject* owner = nullptr);
    korva::report::Band& BandFicha;
    void Monta(const korva::cutmix::FichaTesteCorte& ficha);
};

void imprimeFichaTesteCorte(const korva::cutmix::FichaTesteCorte& ficha, QWidget* parent);

}  // namespace korva::reports
