#pragma once
// One operation of the editor that opens a window of its own: its toolbar
// button and its menu entry (both left enabled by the read-only pass: the
// operation reads, or answers a user without the right itself), their
// captions and hint in the three languages; and the window shown modally
// and freed on every path.

#include <functional>

#include <QKeySequence>
#include <QStyle>

#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

class TF_MixCorteDetalhe;

struct EntradaDoEditor {
    const char* botao;  // the toolbar button's name
    const char* item;   // the menu entry's name
    korva::widgets::Texts legenda, dica;
    QStyle::StandardPixmap glifo;
    QKeySequence atalho;
};

void instalaNoEditor(TF_MixCorteDetalhe& editor, const EntradaDoEditor& entrada, const std::function<void()>& operacao);

// Creates the window F with ARGS, shows it modally and frees it.
template <typename F, typename... A>
void mostraModal(A&&... args) {
    auto* janela = korva::widgets::Application::instance().createForm<F>(std::forward<A>(args)...);
    struct Libera {
        F* form;
        ~Libera() { form->free(); }
    } libera{janela};
    janela->showModal();
}

}  // namespace korva::cutmix
