#pragma once
// The list's marking of mixes that cannot be saved as they stand: modes V
// and T whose derived percentages do not total exactly 100,00, none at all
// included (data from before the rule). Such rows are coloured and say why
// in their tooltip; "Mixes a corrigir" (F3) moves to the next one. The set is
// read by one grouped statement each time the list is read.

#include <cstdint>
#include <map>

#include <QObject>
#include <QString>

class QAction;

namespace korva::widgets {
class QueryComponent;
}

namespace korva::cutmix {

class TF_MixCorte;

class MixesACorrigir : public QObject {
    Q_OBJECT
public:
    explicit MixesACorrigir(TF_MixCorte& browse);
    ~MixesACorrigir() override;

    struct Motivo {
        std::int64_t derivados = 0;       // listed derived rows
        std::int64_t somaCentesimos = 0;  // their shares' total, in hundredths
    };
    const std::map<std::int64_t, Motivo>& marcados() const { return marcados_; }
    // Why mix ID cannot be saved as it stands; empty when it can.
    QString motivo(std::int64_t id) const;

    // Reads the set again (the list calls it whenever it is read).
    void atualiza();
    // Moves the list to the next marked mix after the current one, from the
    // top again after the last.
    void MixesACorrigir1Click();

    QAction* MixesACorrigir1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int64_t idDaLinha(int row) const;

    TF_MixCorte& browse_;
    korva::widgets::QueryComponent* consulta_;
    std::map<std::int64_t, Motivo> marcados_;
};

MixesACorrigir* instalaMixesACorrigir(TF_MixCorte& browse);

}  // namespace korva::cutmix
