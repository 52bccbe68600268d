#pragma once
// Two states of a mix side by side: another mix, or the same mix as it
// stood at a moment of its history. Pure: the states come in as values;
// a past state is rebuilt from the present one by undoing, newest first,
// the history lines written after that moment.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korva/cutmix/historico.h"
#include "korva/dataset/variant.h"

namespace korva::cutmix {

struct DerivadoEstado {
    std::int64_t sequencial = 0;
    korva::Variant percentual;  // null or a number
    std::int64_t paletizar = 0;
    korva::Variant modeloPallet;  // null or the model's key
    std::int64_t etiqueta = 0;

    bool operator==(const DerivadoEstado&) const = default;
};

// A mix's master fields and rows (origin and derived products by key).
struct EstadoMix {
    std::string descricao;
    std::string formaPesagem;    // B, V, T
    std::string leituraEntrada;  // U, M, G, A
    std::int64_t etiquetaIrma = 0;
    std::vector<std::int64_t> origens;
    std::vector<DerivadoEstado> derivados;

    bool operator==(const EstadoMix&) const = default;
};

enum class TipoDiferenca { Adicionado, Removido, Alterado };

// One difference from the state on the left (A) to the one on the right (B):
// a row added or removed, or a field changed (CAMPO its caption, values as
// the screens show them).
struct Diferenca {
    ItemHistorico item = ItemHistorico::Mix;
    TipoDiferenca tipo = TipoDiferenca::Alterado;
    std::int64_t sequencial = 0;  // origin and derived rows
    std::string campo;
    std::string antes, depois;

    bool operator==(const Diferenca&) const = default;
};

// A derived row's recorded fields that hold a value, each as its caption
// and its value as the screens show them: what a row added or removed is.
std::vector<std::pair<std::string, std::string>> camposDoDerivado(const DerivadoEstado& d);

// The master fields first (description, mode, readings, sibling label),
// then origin rows, then derived rows, each by product key.
std::vector<Diferenca> comparaMix(const EstadoMix& a, const EstadoMix& b);

// One history line as stored (H2's columns that matter here).
struct LinhaHistorico {
    ItemHistorico item = ItemHistorico::Mix;
    OperacaoHistorico operacao = OperacaoHistorico::Alteracao;
    std::optional<std::int64_t> sequencial;
    std::string campo;
    std::string anterior, novo;
};

// The caption of the line a restore adds to the mix's history (its new
// value names the moment restored); undoing it changes nothing.
inline constexpr const char* kCampoRestauracao = "Restauração";

// Why a past state cannot be rebuilt.
enum class FalhaReconstrucao {
    Nenhuma,
    AntesDaCriacao,  // the moment is before the mix was created
    LinhaIlegivel,   // a line whose values cannot be read back
    NaoConfere,      // a line that does not match the state it undoes
};

struct Reconstrucao {
    FalhaReconstrucao falha = FalhaReconstrucao::Nenhuma;
    EstadoMix estado;
};

// The state before the lines DEPOIS (newest first, as H2 lists them) were
// written, from the state ATUAL.
Reconstrucao estadoAntes(const EstadoMix& atual, const std::vector<LinhaHistorico>& depois);

}  // namespace korva::cutmix
