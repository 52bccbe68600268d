/*
 * Builds the strip in two steps. Between them the caller may add its own buttons to ToolBar1;
 * fechaFaixa comes last, because its stretch takes the room to the right of the buttons already
 * there.
 */
#include "faixa_ok_cancela.h"

#include <QVBoxLayout>

namespace korva::search::detail {

FaixaOkCancela criaFaixaOkCancela(widgets::Form& form) {
    FaixaOkCancela f;
    f.Panel_ToolBar = form.make<widgets::Panel>(nullptr, QStringLiteral("Panel_ToolBar"));
    f.Panel_ToolBar->setColor(Qt::white);
    f.Panel_ToolBar->setFixedHeight(37);
    auto* strip = new QVBoxLayout(f.Panel_ToolBar);
    // Of the 37 pixels of height, these margins leave 30 for the tool bar.
    strip->setContentsMargins(0, 5, 0, 2);
    f.ToolBar1 = form.make<widgets::ToolBar>(f.Panel_ToolBar, QStringLiteral("ToolBar1"));
    strip->addWidget(f.ToolBar1);
    f.B_OK = f.ToolBar1->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    f.B_Cancela = f.ToolBar1->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    return f;
}

void fechaFaixa(const FaixaOkCancela& faixa, std::initializer_list<widgets::ToolButton*> botoes, int largura) {
    faixa.ToolBar1->addStretch();
    faixa.B_OK->setFixedWidth(largura);
    faixa.B_Cancela->setFixedWidth(largura);
    for (auto* b : botoes) b->setFixedWidth(largura);
}

}  // namespace korva::search::detail
