#pragma once
// Duplicating a mix from the list: a new mix with the same weighing mode,
// entry readings, sibling-label option, origin products and derived products
// (share, palletising, pallet model, label option), under a description
// that says it is a copy. The copy is written in one transaction, with keys
// from the mixes' own sequences and the same insert statements as the list
// and the editor, then opened in the editor.

#include <cstddef>
#include <cstdint>
#include <string>

#include "korva/widgets/translation.h"

namespace korva::cutmix {

class TF_MixCorte;

// The longest description the ERP's mix table takes, in bytes of UTF-8.
inline constexpr std::size_t kTamanhoDescricaoMix = 100;

// The copy's description: "CÓPIA DE " (the ORDEM-th copy under the same
// name: "CÓPIA 2 DE ", ...; "COPIA DE " in Spanish, "COPY OF " in English:
// the language of the user who copies) followed by ORIGINAL, whose end is
// cut so that the whole fits LIMITE bytes without splitting a character.
std::string descricaoCopia(const std::string& original, int ordem,
                           korva::widgets::Language lingua = korva::widgets::Language::Portuguese,
                           std::size_t limite = kTamanhoDescricaoMix);

// Writes the copy of mix ID_MIX in one transaction and returns its key. On
// any failure nothing of the copy stays and the error passes on.
std::int64_t duplicaMix(std::int64_t idMix);

// Puts "Duplicar" on the list's tool bar (B_Duplica, after Exclui) and menu
// (Duplica1, Ctrl+D), enabled with a current mix for a user who may insert.
void instalaDuplicaMix(TF_MixCorte& form);

}  // namespace korva::cutmix
