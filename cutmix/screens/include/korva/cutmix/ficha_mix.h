#pragma once
// The rule sheet of one cut mix for the cutting floor, as data: what the
// editor shows of the mix, and the expected weights when a yield was
// simulated. The report that prints it lives with the module's reports,
// which plug it in here at start-up; the cut-mix screens only hand over the
// data.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korva::cutmix {

class TF_MixCorteDetalhe;

struct FichaMix {
    struct Origem {
        std::string codigo, descricao;
    };
    struct Derivado {
        std::string codigo, descricao;
        std::int64_t centesimos = 0;  // the percentage as the grid shows it
        bool temPercentual = false;   // false: the cell is empty
        std::int64_t etiqueta = 0;    // REUTILIZA_ETIQUETA; -1 when none
        bool paletizar = false;
        std::string modeloPallet;             // the model's description; "" for none
        std::optional<std::int64_t> gramas;   // the expected weight, when simulated
        std::int64_t sequencial = 0;          // the product's key
        std::optional<std::int64_t> valorKg;  // sales value, cents per kg, when the cuts' value is shown
    };

    std::int64_t idMix = 0;
    std::string descricao;
    std::string formaPesagem;    // 'B', 'V', 'T' or other (none selected)
    std::string leituraEntrada;  // 'U', 'M', 'G', 'A' or other
    bool etiquetaIrma = false;
    std::vector<Origem> origens;
    std::vector<Derivado> derivados;
    std::optional<std::int64_t> pesoEntradaGramas;  // set when simulated
    std::optional<std::int64_t> custoKg;            // the entry's cost, cents per kg, when the value is shown

    bool virtual_() const { return formaPesagem == "V" || formaPesagem == "T"; }
    std::vector<std::int64_t> centesimos() const;
};

// The captions the editor shows for the codes; "" for a code it has none for.
std::string legendaFormaPesagem(const std::string& codigo);
std::string legendaLeituraEntrada(const std::string& codigo);
std::string legendaEtiqueta(std::int64_t codigo);

// Weights in kg with three decimals and percentages with two, in the marks
// of the session's language ("1.234,567" / "1,234.567"), as the yield window
// and the sheet show them.
std::string kgNaSessao(std::int64_t gramas);
std::string percentualNaSessao(std::int64_t centesimos);

// The mix as the editor shows it now: its master fields, the listed origin
// and derived rows (an edited row with its edited values), pallet models by
// their description.
FichaMix fichaDoEditor(TF_MixCorteDetalhe& editor);

// Prints the sheet: preview (from which it prints or is saved as PDF), or
// the PDF file the session prints to. Installed at start-up; while unset the
// screens say that printing is not available.
using ImpressoraFichaMix = std::function<void(const FichaMix& ficha, QWidget* parent)>;
ImpressoraFichaMix& impressoraFichaMix();

}  // namespace korva::cutmix
