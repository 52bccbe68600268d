#pragma once
// A mix's states against the plant: as it stands now, as it stood at a
// moment of its history (rebuilt from the history lines written since),
// and bringing it back to a past state: checked by the mix's rules first,
// then written as a save is, in one transaction, with the history of what
// changed and a line that says it was a restore.

#include <cstdint>
#include <string>
#include <vector>

#include "korva/cutmix/compara_mix.h"
#include "korva/cutmix/planilha_mix.h"
#include "korva/dataset/variant.h"

namespace korva::cutmix {

// The mix as stored now; an error when it no longer exists.
EstadoMix leEstadoDoMix(std::int64_t idMix);

// One moment of a mix's history: the lines of the saves of one second.
struct MomentoHistorico {
    korva::DateTime quando;  // the latest line of that second
    std::string usuario;     // who wrote its first line
    int linhas = 0;
};

// The moments of mix ID_MIX's history, newest first; none on a plant that
// keeps no history. Outside any transaction.
std::vector<MomentoHistorico> momentosDoMix(std::int64_t idMix);

// The mix as it stood right after its saves of the moment MOMENTO (a
// history line's DATA_HORA): every line written later undone, newest first.
// Saves within the same second count as one.
Reconstrucao estadoDoMixEm(std::int64_t idMix, const korva::DateTime& momento);

// The first of the mix's rules that STATE breaks (the editor's message),
// or nullptr: a description, V and T totalling 100,00, a pallet model on
// every palletised row of V and T, "Não Imprimir" only on palletised rows
// and not in B, at most one "Reutilizar", the sibling label only with M.
const char* regraDoEstado(const EstadoMix& estado);

// STATE as the mixes' file writes it over mix ID_MIX (the sibling label off
// unless the entry readings allow it).
MixPlanilha planilhaDoEstado(std::int64_t idMix, const EstadoMix& estado);

// Writes STATE over mix ID_MIX in one transaction, with the history of what
// changed and the line "Restauração" naming MOMENTO. Refuses (the rule's
// message) a state the rules refuse; false when the mix is already so.
bool restauraMix(std::int64_t idMix, const EstadoMix& estado, const std::string& momento);

}  // namespace korva::cutmix
