/*
 * Adds one operation to the mix editor as both a toolbar button and a popup menu item, built from
 * the names, texts, glyph and shortcut in an EntradaDoEditor.
 */
#include "korva/cutmix/entrada_editor.h"

#include <QHBoxLayout>

#include "korva/cutmix/acao_livre.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/widgets/guard.h"

namespace korva::cutmix {

void instalaNoEditor(TF_MixCorteDetalhe& editor, const EntradaDoEditor& e, const std::function<void()>& operacao) {
    const korva::widgets::Language pt = korva::widgets::Language::Portuguese;
    auto* botao = new BotaoLivre(e.legenda.in(pt), editor.ToolBar1);
    botao->setObjectName(QLatin1String(e.botao));
    botao->setHint(e.dica.in(pt));
    botao->setGlyph(korva::widgets::standardGlyph(e.glifo));
    // Inserting at count - 1 keeps the layout's last entry last.
    if (auto* linha = qobject_cast<QHBoxLayout*>(editor.ToolBar1->layout()))
        linha->insertWidget(linha->count() - 1, botao);
    botao->OnClick = operacao;

    auto* item = new AcaoLivre(editor.PopupMenu1, QLatin1String(e.item), e.legenda.in(pt), e.atalho);
    QObject::connect(item, &QAction::triggered, item, korva::widgets::guard(operacao));
    editor.PopupMenu1->insertAction(editor.N1, item);

    // The texts are keyed by the object names given above, and apply then shows them in the
    // language already chosen.
    auto& t = *editor.siLang_F_DetailGrid5;
    t.setCaption(QLatin1String(e.botao), e.legenda);
    t.setCaption(QLatin1String(e.item), e.legenda);
    t.setHint(QLatin1String(e.botao), e.dica);
    t.apply(t.language());
}

}  // namespace korva::cutmix
