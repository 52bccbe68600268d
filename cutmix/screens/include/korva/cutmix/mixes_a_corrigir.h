#pragma once
// The list's marking of mixes that cannot be saved as they stand: modes V
// and T whose derived percentages do not total exactly 100,00, none at all
// included (data from before the rule). Such rows are coloured and say why
// in their tooltip; "Mixes a corrigir" (F3) moves to the next one. The marks
// are read for the rows the list has fetched, as it fetches them, by one
// grouped statement over their keys: reading the list costs the same on a
// plant of any size. Each reading of the list reads them afresh, so another
// workstation's saves show at the next one. F3 reads the marks of the
// rows not yet fetched once, when it is used.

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
    // The marks read so far: every marked mix among the rows fetched.
    const std::map<std::int64_t, Motivo>& marcados() const { return marcados_; }
    // Why mix ID cannot be saved as it stands; empty when it can.
    QString motivo(std::int64_t id) const;

    // Reads the marks again (the list calls it whenever it is read).
    void atualiza();
    // Reads the marks of the rows fetched since the last call.
    void leLinhasNovas();
    // Moves the list to the next marked mix after the current one, from the
    // top again after the last.
    void MixesACorrigir1Click();

    QAction* MixesACorrigir1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int64_t idDaLinha(int row) const;
    // Replaces the marks of the keys from DE to ATE with what the plant says.
    void leFaixa(std::int64_t de, std::int64_t ate);

    TF_MixCorte& browse_;
    korva::widgets::QueryComponent* consulta_;
    std::map<std::int64_t, Motivo> marcados_;
    std::size_t linhasLidas_ = 0;  // rows of the list whose marks are read
    bool todasLidas_ = false;      // every key's, by F3
};

MixesACorrigir* instalaMixesACorrigir(TF_MixCorte& browse);

}  // namespace korva::cutmix
