#pragma once
// The mixes' spreadsheet file: its columns, and the checks that a file is
// put through before anything of it is written (the dry run). Pure: the
// product catalogue, the pallet models and the mixes that exist come in as
// look-ups, so the checks run as a table of cases without a database.
//
// One record per derived product; the mix's own fields and its origin
// products repeat on every record of the mix; a mix without derived
// products has one record with the derived columns empty. Records with the
// same "Mix" key are one mix (the key empty: a new mix, one per
// description).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/dataset/variant.h"

namespace korva::cutmix {

// The columns in the order an export writes them; an import finds them by
// their header, in any order (extra columns are not read).
enum class ColunaPlanilha {
    Mix,
    Descricao,
    Pesagem,
    LeiturasEntrada,
    EtiquetaIrma,
    ProdutosOrigem,
    ProdutoDerivado,
    DescricaoProduto,  // written for the reader, not read back
    Percentual,
    Paletizar,
    ModeloPallet,
    EtiquetaProduto,
};
inline constexpr std::size_t kColunasPlanilha = 12;
const char* cabecalhoPlanilha(ColunaPlanilha coluna);  // "Mix", "Descrição", ...

// Origin product codes in one cell are separated by this.
inline constexpr char kSeparadorOrigens = '|';

// --- what the checks look up ----------------------------------------------------

struct ProdutoCadastrado {
    std::int64_t sequencial = 0;
    std::string classificacao;  // TIPO_CLASSIFICACAO; origin products must be 'CCO'
};

struct Cadastro {
    std::function<std::optional<ProdutoCadastrado>(const std::string& codigo)> produto;
    std::function<bool(std::int64_t idModelo)> modeloAtivo;  // offered in the editor's list
    std::function<bool(std::int64_t idMix)> mixExiste;
};

// --- what the file holds, once it passes ---------------------------------------------

struct DerivadoPlanilha {
    std::int64_t sequencial = 0;
    std::string codigo;
    korva::Variant percentual;  // null or a number with two decimals
    std::int64_t paletizar = 0;
    korva::Variant modeloPallet;  // null or the model's key
    std::int64_t etiqueta = 0;    // REUTILIZA_ETIQUETA
    std::size_t linha = 0;
};

struct MixPlanilha {
    std::optional<std::int64_t> id;  // none: a new mix
    std::string descricao;
    std::string formaPesagem;    // B, V, T
    std::string leituraEntrada;  // U, M, G, A
    std::int64_t etiquetaIrma = 0;
    std::vector<std::int64_t> origens;  // product keys, in the file's order
    std::vector<std::string> codigosOrigem;
    std::vector<DerivadoPlanilha> derivados;
    std::size_t linha = 0;  // first record of the mix
};

// --- problems -------------------------------------------------------------------------

enum class TipoProblema {
    ArquivoVazio,
    SeparadorErrado,
    ColunaFaltando,
    AspasNaoFechadas,
    TextoAposAspas,
    CamposDemais,
    MixInvalido,
    MixNaoExiste,
    DescricaoVazia,
    DescricaoLonga,
    DifereDaPrimeiraLinha,
    PesagemInvalida,
    LeituraInvalida,
    SimNaoInvalido,
    EtiquetaIrmaSemMultiplas,
    ProdutoNaoExiste,
    OrigemNaoCco,
    OrigemRepetida,
    DerivadoRepetido,
    DerivadoSemProduto,
    PercentualInvalido,
    PercentualForaDaFaixa,
    PercentualCasas,
    SomaDiferenteDe100,
    EtiquetaInvalida,
    NaoImprimirEmBalanca,
    NaoImprimirSemPaletizar,
    ReutilizarMaisDeUma,
    ModeloInvalido,
    ModeloFaltando,
    ModeloSemPaletizar,
};

struct Problema {
    std::size_t linha = 0;  // file line (1 is the header)
    std::string coluna;     // the column's header, "" for the whole record
    TipoProblema tipo = TipoProblema::ArquivoVazio;
    std::string valor;  // what was read (or the total, the other line)

    bool operator==(const Problema&) const = default;
};

// What is wrong and what would fix it, in the session's language (1
// Portuguese, 2 Spanish, 3 English).
std::string textoProblema(const Problema& p, int idioma);
std::string correcaoProblema(const Problema& p, int idioma);

struct Planilha {
    std::vector<MixPlanilha> mixes;
    std::vector<Problema> problemas;  // in file order; nothing is written while any is listed
};

// Reads and checks the whole file (the bytes as read from disk).
Planilha verificaPlanilha(std::string_view conteudo, const Cadastro& cadastro);

// --- values as the file writes them ---------------------------------------------------

// A percentage with the plant's decimal comma and two decimals ("33,33");
// null is "".
std::string textoPercentual(const korva::Variant& percentual);
// A percentage as typed or saved by a spreadsheet: "33,33", "33.33",
// "33,33%", blanks around; in hundredths. Null for an empty cell; nullopt
// inside when it is not a number, with casasDemais set for more than two
// decimals that are not zeros.
struct PercentualLido {
    bool vazio = false;
    std::optional<std::int64_t> centesimos;
    bool casasDemais = false;
};
PercentualLido lePercentual(std::string_view texto);

}  // namespace korva::cutmix
