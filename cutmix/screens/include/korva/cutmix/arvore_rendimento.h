#pragma once
// The yield tree of a cut mix, apart from any window: the entry weight of one
// mix followed through the mixes that take its derived products as origin,
// down to the final cuts. Each derived product that is the origin of another
// mix continues into it, so the shares multiply along the path. Every
// level's grams are the parent's grams split by the largest-remainder rule
// (reparticao.h), as the one-level yield does: the children of a row add up
// to that row's grams exactly, and so each level of the tree, with the final
// cuts of the levels above it, adds up to the entry weight to the gram.
//
// A product that leads back into the path (it is an origin of a mix already
// followed, or a product already on the path) is a cycle: the row says so
// and its branch stops. A mix that cannot be simulated (weighed on the scale,
// no weighing mode, shares that do not total 100,00) ends its branch with the
// reason. Where a product is the origin of several mixes, the engineer's
// choice says which one is followed (or none); the first by key otherwise.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korva::cutmix {

struct DerivadoArvore {
    std::int64_t sequencial = 0;  // the product's key
    std::string codigo, descricao;
    std::int64_t centesimos = 0;  // its share of the mix's entry, hundredths
};

struct MixArvore {
    std::int64_t id = 0;
    std::string descricao;
    std::string formaPesagem;
    std::vector<std::int64_t> origens;      // the origin products' keys
    std::vector<DerivadoArvore> derivados;  // in the editor's order
};

// The mixes in which PRODUTO is an origin, ordered by key.
using MixesDaOrigem = std::function<std::vector<MixArvore>(std::int64_t produto)>;

// Which mix the engineer follows from a product: the mix's key, or
// kNaoSeguir to keep the product as a final cut.
using EscolhasArvore = std::map<std::int64_t, std::int64_t>;
inline constexpr std::int64_t kNaoSeguir = 0;

// Why a row has no children.
enum class FimRamo {
    Segue,         // it continues into the mix it is origin of
    Corte,         // a final cut: origin of no mix
    NaoSeguido,    // origin of mixes, none followed by the engineer's choice
    Ciclo,         // leads back into the path
    Balanca,       // the mix it leads into is weighed on the scale (mode B)
    NaoSimulavel,  // the mix it leads into has no shares to follow (nota says why)
};

struct CandidatoArvore {
    std::int64_t id = 0;
    std::string descricao;
};

struct NoArvore {
    DerivadoArvore produto;
    int nivel = 1;                  // the root mix's derived products are level 1
    std::int64_t mix = 0;           // the mix it is a derived product of (where its value is kept)
    std::int64_t participacao = 0;  // share of the first entry, hundredths of a percent
    std::int64_t gramas = 0;
    FimRamo fim = FimRamo::Corte;
    std::vector<CandidatoArvore> candidatos;  // every mix the product is origin of
    std::int64_t mixSeguido = 0;              // the mix followed or that ended the branch; 0 for none
    std::string descricaoMix;
    const char* nota = nullptr;  // the refusal of the mix that ended the branch
    std::vector<NoArvore> filhos;
};

struct ArvoreRendimento {
    const char* recusa = nullptr;  // the root mix cannot be simulated (rendimento.h's messages)
    std::int64_t entradaGramas = 0;
    std::vector<NoArvore> nos;  // the root mix's derived products
    // Per level from 1: that level's rows plus the final rows of the levels
    // above it; each equals the entry weight.
    std::vector<std::int64_t> totaisPorNivel;
};

// Builds the tree of RAIZ for ENTRADA grams (>= 0). MIXES is asked once per
// product that the tree reaches; ESCOLHAS names the mix to follow where a
// product is origin of several (a key that is not among them: the first).
ArvoreRendimento montaArvore(const MixArvore& raiz, const MixesDaOrigem& mixes, const EscolhasArvore& escolhas,
                             std::int64_t entradaGramas);

// The rows in the order they print: each row followed by its children.
std::vector<const NoArvore*> linhasDaArvore(const ArvoreRendimento& arvore);

}  // namespace korva::cutmix
