#pragma once
// A cutting test, apart from any window: a real carcass or quarter is cut,
// the entry and every derived product weighed (and, when weighed, what was
// lost: shrink, bone dust, trimmings), and the mix's shares follow from the
// weights.
//
// How the loss enters the shares: a mix has no line for loss and its shares
// must total exactly 100,00, so the loss is spread over the products in
// proportion to their weights. The proposed share of a product is its weight
// over the sum of the derived weights (which is the same as its share of the
// entry weight with the loss spread that way). The entry weight and the loss
// line are checks of the weighing: the derived weights and the loss together
// may not exceed the entry weight; what the entry weight holds beyond them
// is shown as not weighed. A whole-carcass test then says the same thing as
// the labels of a virtual mix will: every gram of the entry goes to some
// product.
//
// Weights are grams, shares hundredths (10000 is 100,00%), all whole.

#include <cstdint>
#include <optional>
#include <vector>

namespace korva::cutmix {

enum class RecusaTeste {
    Nenhuma,
    SemDerivados,     // the mix has no derived product
    SemPesoEntrada,   // the entry weight is missing or zero
    DerivadoSemPeso,  // a derived product has no weight (linhaSemPeso says which)
    SomaZero,         // every derived weight is zero
    AcimaDaEntrada,   // the derived weights exceed the entry weight (no loss line)
    AcimaComPerda,    // the derived weights and the loss exceed the entry weight
};

struct PesosTeste {
    std::optional<std::int64_t> entrada;                 // grams
    std::optional<std::int64_t> perda;                   // grams; none: no loss line
    std::vector<std::optional<std::int64_t>> derivados;  // grams, in the mix's order
};

struct LinhaProposta {
    std::int64_t atual = 0;            // the share now, hundredths
    std::int64_t proposto = 0;         // hundredths
    std::int64_t diferenca = 0;        // proposto - atual, hundredths of a point
    std::int64_t diferencaGramas = 0;  // the difference for the tested entry weight
    bool foraDaTolerancia = false;
};

struct PropostaTeste {
    RecusaTeste recusa = RecusaTeste::Nenhuma;
    std::size_t linhaSemPeso = 0;  // with DerivadoSemPeso
    std::vector<LinhaProposta> linhas;
    std::int64_t somaDerivados = 0;  // grams
    std::int64_t naoPesado = 0;      // entry - derived - loss, grams
    // Derived weight over the entry weight, hundredths.
    std::int64_t rendimento = 0;

    bool aceita() const { return recusa == RecusaTeste::Nenhuma; }
};

// The proposal for PESOS against the current shares ATUAIS (hundredths, one
// per derived product; they need not total 100,00). A row is out of
// tolerance when its difference exceeds TOLERANCIA (hundredths of a point)
// either way. The proposed shares total exactly 10000, by the
// largest-remainder rule, ties to the row listed first.
PropostaTeste propoeTeste(const PesosTeste& pesos, const std::vector<std::int64_t>& atuais, std::int64_t tolerancia);

// A kept test: its weights by product.
struct TesteGuardado {
    std::int64_t id = 0;
    std::int64_t entrada = 0;  // grams
    std::optional<std::int64_t> perda;
    std::vector<std::pair<std::int64_t, std::int64_t>> pesos;  // (product, grams)
};

// Why some kept tests cannot be taken together for a mix.
enum class RecusaMedia { Nenhuma, NenhumTeste, ProdutoFaltando, ProdutoAMais };

struct MediaTestes {
    RecusaMedia recusa = RecusaMedia::Nenhuma;
    std::int64_t teste = 0;    // the test refused
    std::int64_t produto = 0;  // the product missing from it, or no longer in the mix
    PesosTeste pesos;          // the tests' weights added up, in PRODUTOS' order
};

// The tests taken together as if they were one test: each product's weights
// added up, and the entries and losses (a loss line counts when any of the
// tests had one). Their proposal is then the weight-weighted average of the
// tests: a trim test of a few kg moves the shares less than a whole carcass.
// PRODUTOS are the mix's derived products; every test must have a weight for
// each of them and none for another product.
MediaTestes somaTestes(const std::vector<TesteGuardado>& testes, const std::vector<std::int64_t>& produtos);

}  // namespace korva::cutmix
