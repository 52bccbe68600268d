#pragma once
// What the derived percentages still lack to 100,00, shown in the derived
// grid's footer beside their sum, and "Balancear nesta linha": the remainder
// put onto the current derived row through the row's own store (its rules
// and its at-once apply run as for a typed value). The arithmetic is in
// regras.h; this unit only shows it and chooses what runs.

#include <QObject>
#include <QPointer>
#include <QString>

#include "korva/cutmix/regras.h"

class QAction;
class QLabel;

namespace korva::widgets {
class DataSource;
}

namespace korva::cutmix {

class TF_MixCorteDetalhe;

class RestanteBalanco : public QObject {
    Q_OBJECT
public:
    // Adds the label "lblRestante" to the derived grid's footer and the entry
    // "Balancear1" (Ctrl+B) to the grids' context menu.
    explicit RestanteBalanco(TF_MixCorteDetalhe& editor);

    QLabel* lblRestante;
    QAction* Balancear1;

    // Reads the derived list again into the label.
    void atualiza();
    // "Balancear nesta linha".
    void Balancear1Click();

    // The mix as the remainder and the balance see it: the weighing mode
    // picked, the listed shares, the current row when the derived page is
    // the one shown.
    Mix mixAtual() const;

    // The label's text for a remainder in hundredths, in the active language.
    QString textoRestante(std::int64_t restante) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString texto(const char* id) const;
    [[noreturn]] void recusa(const Balanco& b, const Mix& mix) const;

    TF_MixCorteDetalhe& editor_;
    // While the editor is torn down its derived query goes first: the
    // grid's last signals must not reach it.
    QPointer<korva::widgets::DataSource> derivados_;
    QWidget* rodape_;  // the grid's footer row
};

// Puts the remainder and the balance into EDITOR; owned by it.
RestanteBalanco* instalaRestanteBalanco(TF_MixCorteDetalhe& editor);

}  // namespace korva::cutmix
