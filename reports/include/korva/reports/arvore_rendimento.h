#pragma once
// The yield tree's listing: one printed row per row of the tree (the product
// indented by its level) and a row per level with its total, on the
// listing's page frame; previewed, where it is printed or saved as PDF or CSV.

#include "korva/cutmix/arvore_rendimento_janela.h"

class QWidget;

namespace korva::reports {

void imprimeArvoreRendimento(const korva::cutmix::ImpressaoArvore& arvore, QWidget* parent);

}  // namespace korva::reports
