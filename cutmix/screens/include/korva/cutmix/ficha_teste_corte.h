#pragma once
// The cutting-test sheet as data: the weights of a test and the shares it
// proposes beside the current ones. The report that prints it lives with
// the module's reports, which plug it in here at start-up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korva::cutmix {

struct FichaTesteCorte {
    struct Linha {
        std::string codigo, descricao;
        std::int64_t gramas = 0;
        std::int64_t atual = 0, proposto = 0, diferenca = 0;  // hundredths
        std::int64_t diferencaGramas = 0;
        bool fora = false;  // beyond the tolerance
    };
    std::int64_t idMix = 0;
    std::string descricao;
    std::string teste;  // which test: "Teste nº 12", an average, or not kept
    std::string lote;
    std::int64_t entrada = 0;
    std::optional<std::int64_t> perda;
    std::int64_t naoPesado = 0, rendimento = 0, tolerancia = 0;
    std::vector<Linha> linhas;
};

// Prints the sheet (preview, or the session's print-to file). Installed at
// start-up; while unset the window says that printing is not available.
using ImpressoraTesteCorte = std::function<void(const FichaTesteCorte& ficha, QWidget* parent)>;
ImpressoraTesteCorte& impressoraTesteCorte();

}  // namespace korva::cutmix
