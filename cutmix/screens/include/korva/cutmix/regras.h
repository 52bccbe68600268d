#pragma once
// The cut-mix rules, apart from any window: each one a function over a small
// description of the mix and its derived rows, answering with the message of
// the rule it breaks (nullptr when it holds). The editor's handlers only say
// which rules run when, and in what order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korva/dataset/variant.h"

namespace korva::cutmix {

// Weighing modes in the order of the editor's radio group: 'B', 'V', 'T'.
// Any other item index (none selected) has no code.
std::string codigoFormaPesagem(int itemIndex);

// Label options (REUTILIZA_ETIQUETA).
inline constexpr std::int64_t kImprimir = 0;
inline constexpr std::int64_t kReutilizar = 1;
inline constexpr std::int64_t kNaoImprimir = 2;

// A percentage as the grid shows it, two decimals, in hundredths (null is
// 0). Totals are formed and compared in hundredths: adding doubles would
// make 33,33 + 33,33 + 33,34 miss 100 by a rounding error.
std::int64_t centesimos(const korva::Variant& percentual);
inline constexpr std::int64_t kCemPorCento = 10000;

// One derived row as the rules see it (a row being edited with its edited
// values).
struct Derivado {
    korva::Variant percentual;  // PERCENTUAL_PESO_ENTRADA
    std::int64_t paletizar = 0;
    bool temModeloPallet = false;       // ID_MODELO_PALLET is not null
    std::int64_t etiqueta = kImprimir;  // REUTILIZA_ETIQUETA
};

// The mix as the rules see it: the weighing mode picked in the editor (its
// item index), every derived row listed and which of them is current.
struct Mix {
    int indiceFormaPesagem = -1;
    std::vector<Derivado> derivados;
    std::optional<std::size_t> atual;  // none with an empty list

    // Modes V and T: percentages and pallet models count.
    bool virtual_() const { return indiceFormaPesagem > 0; }
    const Derivado* derivadoAtual() const;
};

// The rules' counts over every derived row.
int contaEtiqueta(const Mix& mix, std::int64_t opcao);
std::int64_t somaPercentuais(const Mix& mix);  // in hundredths

// The rules. Each answers with its message (mensagens.h) or nullptr.
const char* regraM1(const Mix& mix);                  // V, T: the percentages total exactly 100
const char* regraM2(const Mix& mix);                  // V, T: the current row, palletised, has a pallet model
const char* regraM3(const Derivado& linha);           // "Não Imprimir" only on a palletised row
const char* regraM3Atual(const Mix& mix);             // M3 on the current row, when there is one
const char* regraM4(const Mix& mix);                  // at most one row with "Reutilizar"
const char* regraM5(const Mix& mix, int novoIndice);  // no change to B while a row has "Não Imprimir"

// Which rules run at each moment, in their order: the first broken rule's
// message, or nullptr.
const char* regrasAoGravar(const Mix& mix);          // M1, M2, M3 (current row)
const char* regrasAoFechar(const Mix& mix);          // M4, M1, M2
const char* regrasAoGravarDerivado(const Mix& mix);  // M4, M3 (the row being stored is the current one)

// Entry readings in the order of the editor's radio group: 'U', 'M', 'G',
// 'A'; any other item index has no code.
std::string codigoLeituraEntrada(int itemIndex);
// The sibling-label option is allowed only with the entry readings 'M'.
bool etiquetaIrmaPermitida(const std::string& leituraEntrada);

// --- what is left to 100,00, and putting it on one derived row ---------------

// What the derived percentages still lack to 100,00, in hundredths; negative
// when they exceed it. Counted as saving counts them.
std::int64_t restantePara100(const Mix& mix);

// Why the remainder cannot go onto the current derived row.
enum class RecusaBalanco {
    Nenhuma,
    SomenteLeitura,  // the user may not change the mix
    ModoBalanca,     // the mode has no percentages (B, or none picked)
    SemLinha,        // no current derived row
    FicaNegativo,    // the row's share would drop below 0
    PassaDeCem,      // the row's share would exceed 100
};

struct Balanco {
    RecusaBalanco recusa = RecusaBalanco::Nenhuma;
    std::int64_t novoPercentual = 0;  // the current row's new share, in hundredths
};

// The current row's share plus the remainder, or why not.
Balanco balanceia(const Mix& mix, bool podeAlterar);

}  // namespace korva::cutmix
