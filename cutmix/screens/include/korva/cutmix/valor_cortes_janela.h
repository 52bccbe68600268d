#pragma once
// TF_ValorCortes (F_ValorCortes): what each cut of a simulated yield costs
// and is worth. The engineer types the entry's cost per kg and each cut's
// sales value per kg (kept per mix, the plant having no price table); the
// window shows each cut's value, its cost by weight and by relative sales
// value (valor_cortes.h), and the value yield of the whole. Opened from the
// yield simulation (B_ValorCortes), which then prints the values on the rule
// sheet.

#include "korva/cutmix/ficha_mix.h"
#include "korva/cutmix/valor_cortes.h"
#include "korva/widgets/form.h"

class QLabel;
class QLineEdit;

namespace korva::widgets {
class Button;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::cutmix {

class TabelaTeste;

class TF_ValorCortes : public korva::widgets::Form {
    Q_OBJECT
public:
    // FICHA: the mix with its simulated weights. PODE_GRAVAR: the user may
    // change the mix, and so keep its values.
    TF_ValorCortes(FichaMix ficha, bool podeGravar, QWidget* owner = nullptr);

    QLabel *lblMix, *lblCustoKg, *lblResumo;
    QLineEdit* edtCustoKg;
    TabelaTeste* grdValor;
    korva::widgets::Button *B_Guarda, *B_Fecha;
    korva::widgets::TranslationTable* siLang_F_ValorCortes;

    void B_GuardaClick();
    // The sheet with the values typed (none where a text is no amount).
    const FichaMix& ficha() const { return ficha_; }
    const ValorCortes& valor() const { return valor_; }

private:
    void leValores();
    void recalcula();
    QString texto(const char* id) const;
    FichaMix ficha_;
    bool podeGravar_;
    bool guardaValores_ = true;
    bool preenchendo_ = false;
    ValorCortes valor_;
};

}  // namespace korva::cutmix
