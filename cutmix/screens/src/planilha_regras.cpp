/*
 * Turns the text of a mix spreadsheet into a Planilha that holds either the mixes read or the
 * problems found. verificaPlanilha runs one Verificacao over the content: leCsv splits it, the
 * header fixes where each column sits, records are gathered by mix and checked against Cadastro,
 * and totals are checked after the last record. Checking goes on past most bad cells, so one pass
 * reports many problems, yet a single problem withholds every mix. Problems hold a type and a
 * value, which textoProblema and correcaoProblema turn into text in three languages.
 */
#include "korva/cutmix/planilha_regras.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "korva/cutmix/duplica_mix.h"
#include "korva/cutmix/planilha_csv.h"
#include "korva/cutmix/regras.h"

namespace korva::cutmix {

using korva::Variant;

namespace {

// Indexed by the numeric value of ColunaPlanilha, so the captions must keep the enum's order. They
// are both matched against the header read and shown in problems, so changing one also changes
// which files are accepted. An entry left out would still compile and leave a null pointer at the
// end.
constexpr std::array<const char*, kColunasPlanilha> kCabecalhos = {
    "Mix",           "Descrição",       "Pesagem",          "Leituras Entrada",
    "Etiqueta Irmã", "Produtos Origem", "Produto Derivado", "Descrição Produto",
    "Percentual",    "Paletizar",       "Modelo Pallet",    "Etiqueta Produto"};

std::string apara(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A blank text must leave here: b is npos, and substr would throw on it.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Upper case as the editor keeps descriptions: ASCII and the accented
// letters of Latin-1 (à..þ), which is what a plant's texts hold.
std::string maiusculas(std::string s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'a' && c <= 'z') {
            s[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            // In UTF-8 these letters are 0xC3 plus a second byte, and the capital's second byte is
            // 0x20 lower: ã is C3 A3, Ã is C3 83. 0xB7 is the sign ÷, and 0xBF is ÿ, whose capital
            // lies outside this block, so both stay as they are.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) s[i + 1] = static_cast<char>(d - 0x20);
            ++i;
        }
    }
    return s;
}

// Accepts a text only if all of it is the number: 12 gives 12, while 12a, -3, +3, an empty text
// and a value beyond 64 bits give nullopt. Leading zeros vanish, so 007 and 7 are the same code.
std::optional<std::int64_t> inteiro(std::string_view s) {
    std::int64_t v = 0;
    if (s.empty()) return std::nullopt;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops without an error at the first character it cannot use, so 12a yields 12
    // with fim on the a. Comparing fim with the end is what refuses it.
    if (erro != std::errc() || fim != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// A code or one of its captions, compared in upper case: the code's index,
// or -1.
int opcao(const std::string& lido, std::initializer_list<std::initializer_list<const char*>> opcoes) {
    // The index returned is a position in the caller's list, not the code typed, so callers that
    // map it through an array must keep both in the same order. An empty text matches no name and
    // gives -1 unless the caller deals with it first.
    const std::string u = maiusculas(lido);
    int i = 0;
    for (const auto& nomes : opcoes) {
        for (const char* nome : nomes)
            if (u == maiusculas(nome)) return i;
        ++i;
    }
    return -1;
}

// An empty cell counts as no; a text that is neither yes nor no gives -1.
int simNao(const std::string& lido) {
    if (lido.empty()) return 0;
    // The group for no comes first, so the index found is already the answer.
    return opcao(lido, {{"0", "Não", "N", "No"}, {"1", "Sim", "S", "Sí", "Yes", "Y"}});
}

// Looked up with the index opcao returns in primeiraLinhaDoMix; the order here and in the lists
// passed there must change together.
constexpr const char* kFormas[] = {"B", "V", "T"};
constexpr const char* kLeituras[] = {"U", "M", "G", "A"};

// Index 0 is Portuguese, 1 Spanish and 2 English, as indiceIdioma picks them.
struct Texto {
    const char* oque[3];
    const char* correcao[3];
};

// {v} is the value read, {c} the column.
const Texto& texto(TipoProblema t) {
    // Built on the first call and kept until the program ends, so a reference to an entry can be
    // returned. A type without an entry makes at() throw std::out_of_range, so a new TipoProblema
    // needs its texts here. {v} can also hold something other than a cell: a line number for
    // DifereDaPrimeiraLinha and ReutilizarMaisDeUma, a count for CamposDemais and DescricaoLonga,
    // the total for SomaDiferenteDe100.
    static const std::map<TipoProblema, Texto> textos = {
        {TipoProblema::ArquivoVazio,
         {{"O arquivo está vazio", "El archivo está vacío", "The file is empty"},
          {"Exporte os mixes para ter um arquivo com o cabeçalho",
           "Exporte los mixes para tener un archivo con el encabezado",
           "Export the mixes to get a file with the header"}}},
        {TipoProblema::SeparadorErrado,
         {{"Os campos não estão separados por ponto e vírgula", "Los campos no están separados por punto y coma",
           "The fields are not separated by semicolons"},
          {"Salve como CSV com o separador ;", "Guarde como CSV con el separador ;",
           "Save as CSV with the ; separator"}}},
        {TipoProblema::ColunaFaltando,
         {{"Falta a coluna \"{c}\" no cabeçalho", "Falta la columna \"{c}\" en el encabezado",
           "The header lacks the column \"{c}\""},
          {"Acrescente a coluna como o arquivo exportado a tem",
           "Agregue la columna como la tiene el archivo exportado", "Add the column as the exported file has it"}}},
        {TipoProblema::AspasNaoFechadas,
         {{"Aspas abertas e não fechadas até o fim do arquivo",
           "Comillas abiertas y no cerradas hasta el fin del archivo",
           "A quote opened and not closed before the end of the file"},
          {"Feche as aspas do campo", "Cierre las comillas del campo", "Close the field's quotes"}}},
        {TipoProblema::TextoAposAspas,
         {{"Texto depois das aspas que fecham o campo", "Texto después de las comillas que cierran el campo",
           "Text after the quote that closes the field"},
          {"Ponha o campo inteiro entre aspas, com as aspas internas dobradas",
           "Ponga el campo entero entre comillas, con las comillas internas dobladas",
           "Put the whole field in quotes, doubling the quotes inside"}}},
        {TipoProblema::CamposDemais,
         {{"A linha tem {v} campos, mais que o cabeçalho", "La línea tiene {v} campos, más que el encabezado",
           "The line has {v} fields, more than the header"},
          {"Ponha entre aspas o texto que contém ;", "Ponga entre comillas el texto que contiene ;",
           "Put text holding ; in quotes"}}},
        {TipoProblema::MixInvalido,
         {{"\"{v}\" não é um código de mix", "\"{v}\" no es un código de mix", "\"{v}\" is not a mix code"},
          {"Use o código do mix, ou deixe vazio para criar um mix novo",
           "Use el código del mix, o déjelo vacío para crear un mix nuevo",
           "Use the mix's code, or leave it empty to create a new mix"}}},
        {TipoProblema::MixNaoExiste,
         {{"O mix {v} não existe", "El mix {v} no existe", "Mix {v} does not exist"},
          {"Corrija o código, ou deixe vazio para criar um mix novo",
           "Corrija el código, o déjelo vacío para crear un mix nuevo",
           "Correct the code, or leave it empty to create a new mix"}}},
        {TipoProblema::DescricaoVazia,
         {{"A descrição está vazia", "La descripción está vacía", "The description is empty"},
          {"Informe a descrição do mix", "Informe la descripción del mix", "Type the mix's description"}}},
        {TipoProblema::DescricaoLonga,
         {{"A descrição tem {v} bytes; a coluna aceita 100", "La descripción tiene {v} bytes; la columna acepta 100",
           "The description has {v} bytes; the column takes 100"},
          {"Encurte a descrição", "Acorte la descripción", "Shorten the description"}}},
        {TipoProblema::DifereDaPrimeiraLinha,
         {{"\"{c}\" difere da primeira linha do mesmo mix (linha {v})",
           "\"{c}\" difiere de la primera línea del mismo mix (línea {v})",
           "\"{c}\" differs from the first line of the same mix (line {v})"},
          {"Use o mesmo valor em todas as linhas do mix", "Use el mismo valor en todas las líneas del mix",
           "Use the same value on every line of the mix"}}},
        {TipoProblema::PesagemInvalida,
         {{"Pesagem \"{v}\" não existe", "Pesaje \"{v}\" no existe", "Weighing mode \"{v}\" does not exist"},
          {"Use B (Balança), V (Virtual na Saída) ou T (Totalmente Virtual)",
           "Use B (Balança), V (Virtual na Saída) o T (Totalmente Virtual)",
           "Use B (Balança), V (Virtual na Saída) or T (Totalmente Virtual)"}}},
        {TipoProblema::LeituraInvalida,
         {{"Leituras Entrada \"{v}\" não existe", "Lecturas Entrada \"{v}\" no existe",
           "Entry readings \"{v}\" does not exist"},
          {"Use U (Única), M (Múltiplas), G (Gancheira) ou A (Todos)",
           "Use U (Única), M (Múltiplas), G (Gancheira) o A (Todos)",
           "Use U (Única), M (Múltiplas), G (Gancheira) or A (Todos)"}}},
        {TipoProblema::SimNaoInvalido,
         {{"\"{v}\" não é 0 nem 1", "\"{v}\" no es 0 ni 1", "\"{v}\" is neither 0 nor 1"},
          {"Use 1 para sim e 0 para não", "Use 1 para sí y 0 para no", "Use 1 for yes and 0 for no"}}},
        {TipoProblema::EtiquetaIrmaSemMultiplas,
         {{"A etiqueta irmã só pode ser lida com Leituras Entrada M (Múltiplas)",
           "La etiqueta hermana sólo puede leerse con Lecturas Entrada M (Múltiplas)",
           "The sibling label can only be read with entry readings M (Múltiplas)"},
          {"Ponha 0, ou mude Leituras Entrada para M", "Ponga 0, o cambie Lecturas Entrada a M",
           "Put 0, or change the entry readings to M"}}},
        {TipoProblema::ProdutoNaoExiste,
         {{"O produto \"{v}\" não existe", "El producto \"{v}\" no existe", "Product \"{v}\" does not exist"},
          {"Corrija o código do produto", "Corrija el código del producto", "Correct the product code"}}},
        {TipoProblema::OrigemNaoCco,
         {{"O produto \"{v}\" não é CCO e não pode ser produto de origem",
           "El producto \"{v}\" no es CCO y no puede ser producto de origen",
           "Product \"{v}\" is not CCO and cannot be an origin product"},
          {"Use um produto de classificação CCO", "Use un producto de clasificación CCO",
           "Use a product classified CCO"}}},
        {TipoProblema::OrigemRepetida,
         {{"O produto \"{v}\" aparece duas vezes nas origens", "El producto \"{v}\" aparece dos veces en los orígenes",
           "Product \"{v}\" is listed twice among the origins"},
          {"Deixe o código uma vez só", "Deje el código una sola vez", "Keep the code once"}}},
        {TipoProblema::DerivadoRepetido,
         {{"O produto \"{v}\" já é derivado deste mix numa linha anterior",
           "El producto \"{v}\" ya es derivado de este mix en una línea anterior",
           "Product \"{v}\" is already a derived product of this mix on an earlier line"},
          {"Deixe uma linha por produto derivado", "Deje una línea por producto derivado",
           "Keep one line per derived product"}}},
        {TipoProblema::DerivadoSemProduto,
         {{"A linha tem valores de derivado sem o produto", "La línea tiene valores de derivado sin el producto",
           "The line has derived values without the product"},
          {"Informe o produto derivado, ou apague os valores", "Informe el producto derivado, o borre los valores",
           "Give the derived product, or clear the values"}}},
        {TipoProblema::PercentualInvalido,
         {{"\"{v}\" não é um percentual", "\"{v}\" no es un porcentaje", "\"{v}\" is not a percentage"},
          {"Escreva o número com vírgula decimal, como 33,33", "Escriba el número con coma decimal, como 33,33",
           "Write the number with a decimal comma, as 33,33"}}},
        {TipoProblema::PercentualForaDaFaixa,
         {{"O percentual {v} está fora de 0 a 100", "El porcentaje {v} está fuera de 0 a 100",
           "The percentage {v} is outside 0 to 100"},
          {"Use um valor de 0,00 a 100,00", "Use un valor de 0,00 a 100,00", "Use a value from 0,00 to 100,00"}}},
        {TipoProblema::PercentualCasas,
         {{"O percentual {v} tem mais de duas casas decimais", "El porcentaje {v} tiene más de dos decimales",
           "The percentage {v} has more than two decimals"},
          {"Arredonde para duas casas", "Redondee a dos decimales", "Round it to two decimals"}}},
        {TipoProblema::SomaDiferenteDe100,
         {{"Os percentuais do mix somam {v}; em V e T precisam somar 100,00",
           "Los porcentajes del mix suman {v}; en V y T deben sumar 100,00",
           "The mix's percentages total {v}; in V and T they must total 100,00"},
          {"Ajuste os percentuais das linhas do mix", "Ajuste los porcentajes de las líneas del mix",
           "Adjust the percentages on the mix's lines"}}},
        {TipoProblema::EtiquetaInvalida,
         {{"Etiqueta Produto \"{v}\" não existe", "Etiqueta Producto \"{v}\" no existe",
           "Label option \"{v}\" does not exist"},
          {"Use 0 (Imprimir), 1 (Reutilizar) ou 2 (Não Imprimir)",
           "Use 0 (Imprimir), 1 (Reutilizar) o 2 (Não Imprimir)",
           "Use 0 (Imprimir), 1 (Reutilizar) or 2 (Não Imprimir)"}}},
        {TipoProblema::NaoImprimirEmBalanca,
         {{"\"Não Imprimir\" não é oferecido na pesagem B (Balança)",
           "\"Não Imprimir\" no se ofrece en el pesaje B (Balança)",
           "\"Não Imprimir\" is not offered with weighing mode B (Balança)"},
          {"Use 0 ou 1, ou mude a pesagem para V ou T", "Use 0 o 1, o cambie el pesaje a V o T",
           "Use 0 or 1, or change the weighing mode to V or T"}}},
        {TipoProblema::NaoImprimirSemPaletizar,
         {{"\"Não Imprimir\" só pode ser usado com Paletizar 1", "\"Não Imprimir\" sólo puede usarse con Paletizar 1",
           "\"Não Imprimir\" is only allowed with Paletizar 1"},
          {"Ponha Paletizar 1, ou outra opção de etiqueta", "Ponga Paletizar 1, u otra opción de etiqueta",
           "Set Paletizar to 1, or pick another label option"}}},
        {TipoProblema::ReutilizarMaisDeUma,
         {{"Outro derivado do mix já está em \"Reutilizar\" (linha {v})",
           "Otro derivado del mix ya está en \"Reutilizar\" (línea {v})",
           "Another derived product of the mix is already on \"Reutilizar\" (line {v})"},
          {"Deixe \"Reutilizar\" (1) em um só derivado do mix", "Deje \"Reutilizar\" (1) en un solo derivado del mix",
           "Keep \"Reutilizar\" (1) on one derived product of the mix"}}},
        {TipoProblema::ModeloInvalido,
         {{"O modelo de pallet \"{v}\" não existe ou não está ativo",
           "El modelo de pallet \"{v}\" no existe o no está activo",
           "Pallet model \"{v}\" does not exist or is not active"},
          {"Use o código de um modelo ativo", "Use el código de un modelo activo", "Use the code of an active model"}}},
        {TipoProblema::ModeloFaltando,
         {{"Derivado paletizado sem modelo de pallet", "Derivado paletizado sin modelo de pallet",
           "Palletised derived product without a pallet model"},
          {"Informe o modelo de pallet, ou ponha Paletizar 0", "Informe el modelo de pallet, o ponga Paletizar 0",
           "Give the pallet model, or set Paletizar to 0"}}},
        {TipoProblema::ModeloSemPaletizar,
         {{"Modelo de pallet num derivado que não é paletizado", "Modelo de pallet en un derivado que no es paletizado",
           "Pallet model on a derived product that is not palletised"},
          {"Apague o modelo, ou ponha Paletizar 1", "Borre el modelo, o ponga Paletizar 1",
           "Clear the model, or set Paletizar to 1"}}},
    };
    return textos.at(t);
}

std::string preenche(std::string modelo, const Problema& p) {
    for (const auto& [marca, valor] : {std::pair<std::string, std::string>{"{v}", p.valor}, {"{c}", p.coluna}}) {
        // The search resumes after the inserted text; otherwise a value that itself holds the mark
        // being replaced would be expanded again without end.
        for (auto pos = modelo.find(marca); pos != std::string::npos; pos = modelo.find(marca, pos + valor.size()))
            modelo.replace(pos, marca.size(), valor);
    }
    return modelo;
}

// A number other than 2 (Spanish) or 3 (English) falls back to Portuguese.
int indiceIdioma(int idioma) { return idioma == 2 ? 1 : idioma == 3 ? 2 : 0; }

// One mix while its records are read.
struct MixLido {
    MixPlanilha mix;
    std::vector<std::string> mestre;  // its first record's master cells, as compared
    // While false, the rules that depend on the weighing mode are skipped, so an unreadable mode
    // does not trigger further problems that merely follow from it.
    bool formaValida = false;
    // Line of the first derived product set to kReutilizar; 0 means none so far.
    std::size_t linhaReutilizar = 0;
    // Keyed by the product's sequencial, so a repeat is recognised by the product found and not by
    // how its code was typed.
    std::map<std::int64_t, std::size_t> derivadoNaLinha;
    // The shares of every record read, a record refused for another column
    // included: a wrong product code should not also report the total.
    std::int64_t somaCentesimos = 0;
    // Turns false at the first share that cannot be read. A total lacking that share would
    // mislead, so fechaMix then reports none.
    bool somaLegivel = true;
};

// Serves a single run: the members fill up during executa, and fim moves the result out of the
// object. The Cadastro is held by reference and must outlive it.
class Verificacao {
public:
    explicit Verificacao(const Cadastro& cadastro) : cadastro_(cadastro) {}

    // The order matters. leCabecalho fills posicao_, which nomeColuna and celula read, so CSV
    // errors and records wait for it; if it fails, only the header's problems are returned.
    // fechaMix waits for the last record because the records of one mix need not be adjacent.
    Planilha executa(std::string_view conteudo) {
        LeituraCsv csv = leCsv(conteudo);
        if (csv.registros.empty()) {
            problema(1, "", TipoProblema::ArquivoVazio);
            return fim();
        }
        if (!leCabecalho(csv.registros.front())) return fim();
        for (const ErroCsv& e : csv.erros)
            problema(
                e.linha, nomeColuna(e.coluna),
                e.falha == FalhaCsv::AspasNaoFechadas ? TipoProblema::AspasNaoFechadas : TipoProblema::TextoAposAspas);
        // Record 0 is the header.
        for (std::size_t r = 1; r < csv.registros.size(); ++r) registro(csv.registros[r]);
        for (MixLido& m : lidos_) fechaMix(m);
        return fim();
    }

private:
    const Cadastro& cadastro_;
    Planilha saida_;
    // Zero-based field index of each column in the file read, by ColunaPlanilha; empty for a
    // column the header lacks.
    std::array<std::optional<std::size_t>, kColunasPlanilha> posicao_{};
    std::size_t camposCabecalho_ = 0;
    std::vector<MixLido> lidos_;
    // This map and the next hold indexes into lidos_ rather than pointers, because lidos_ moves
    // its elements as it grows. Mixes with a code are found by id, new ones by their upper-case
    // description.
    std::map<std::int64_t, std::size_t> porChave_;
    std::map<std::string, std::size_t> novosPorDescricao_;

    Planilha fim() {
        // Problems are not found in line order: CSV errors come before those of the records, and
        // totals come last. The stable sort orders them by line and keeps those of one line as
        // they were found.
        std::stable_sort(saida_.problemas.begin(), saida_.problemas.end(),
                         [](const Problema& a, const Problema& b) { return a.linha < b.linha; });
        // This condition is what lets the methods below keep filling a mix with defaults or gaps
        // after reporting a problem: such a mix never leaves the class.
        if (saida_.problemas.empty())
            for (MixLido& m : lidos_) saida_.mixes.push_back(std::move(m.mix));
        return std::move(saida_);
    }

    void problema(std::size_t linha, std::string coluna, TipoProblema tipo, std::string valor = {}) {
        saida_.problemas.push_back({linha, std::move(coluna), tipo, std::move(valor)});
    }

    static std::string nome(ColunaPlanilha c) { return cabecalhoPlanilha(c); }

    // numero counts fields from 1 and posicao_ from 0, hence the + 1: an error in field 3 gets the
    // column whose posicao_ is 2. A field under no known caption gives an empty name.
    std::string nomeColuna(std::size_t numero) const {
        for (std::size_t c = 0; c < kColunasPlanilha; ++c)
            if (posicao_[c] && *posicao_[c] + 1 == numero) return kCabecalhos[c];
        return {};
    }

    // Columns may come in any order, and unknown captions among them are ignored. If a caption is
    // repeated, the first one counts, since a posicao_ already set is not replaced.
    bool leCabecalho(const RegistroCsv& cab) {
        camposCabecalho_ = cab.campos.size();
        for (std::size_t k = 0; k < cab.campos.size(); ++k) {
            const std::string lido = maiusculas(apara(cab.campos[k]));
            for (std::size_t c = 0; c < kColunasPlanilha; ++c)
                if (!posicao_[c] && lido == maiusculas(kCabecalhos[c])) posicao_[c] = k;
        }
        // Tested before the missing columns: a header separated by commas is read as one field,
        // and would otherwise be reported as a long list of missing columns that hides the real
        // cause.
        if (cab.campos.size() == 1 && cab.campos[0].find(',') != std::string::npos) {
            problema(cab.linha, "", TipoProblema::SeparadorErrado);
            return false;
        }
        bool ok = true;
        for (std::size_t c = 0; c < kColunasPlanilha; ++c) {
            // No check reads the product description, so a file without that column is accepted.
            if (posicao_[c] || static_cast<ColunaPlanilha>(c) == ColunaPlanilha::DescricaoProduto) continue;
            problema(cab.linha, kCabecalhos[c], TipoProblema::ColunaFaltando);
            ok = false;
        }
        return ok;
    }

    // A record may be shorter than the header. A field it does not reach reads as empty, just like
    // a column the header lacks, so callers need no bounds check.
    static std::string celula(const RegistroCsv& r, const std::optional<std::size_t>& pos) {
        return pos && *pos < r.campos.size() ? apara(r.campos[*pos]) : std::string();
    }
    std::string celula(const RegistroCsv& r, ColunaPlanilha c) const {
        return celula(r, posicao_[static_cast<std::size_t>(c)]);
    }

    void registro(const RegistroCsv& r) {
        // A record of blank cells only, such as ;;;, is dropped before it can create a mix.
        if (std::all_of(r.campos.begin(), r.campos.end(), [](const std::string& c) { return apara(c).empty(); }))
            return;
        const std::size_t linha = r.linha;
        // Reported without returning, so the fields within the header's width are still checked.
        // The extra ones are not read, since posicao_ points only at header fields.
        if (r.campos.size() > camposCabecalho_)
            problema(linha, "", TipoProblema::CamposDemais, std::to_string(r.campos.size()));

        // Which mix.
        const std::string chave = celula(r, ColunaPlanilha::Mix);
        const std::string descricao = maiusculas(celula(r, ColunaPlanilha::Descricao));
        MixLido* m = nullptr;
        if (!chave.empty()) {
            const auto id = inteiro(chave);
            // Without a readable id the record belongs to no mix: its other cells go unchecked and
            // its share joins no total.
            if (!id) {
                problema(linha, nome(ColunaPlanilha::Mix), TipoProblema::MixInvalido, chave);
                return;
            }
            // Stores the index that emplace_back fills just below, so the two must stay together.
            // With 12, 15 and 12 in the Mix column, 12 gets index 0, 15 gets 1, and the third
            // record finds 0 again. MixNaoExiste is therefore reported once per id, on its first
            // record.
            auto [it, novo] = porChave_.try_emplace(*id, lidos_.size());
            if (novo) {
                lidos_.emplace_back();
                lidos_.back().mix.id = *id;
                if (!cadastro_.mixExiste(*id))
                    problema(linha, nome(ColunaPlanilha::Mix), TipoProblema::MixNaoExiste, chave);
            }
            m = &lidos_[it->second];
        } else {
            // A new mix has no id, so the description joins its records; being in upper case, "Mix
            // a" and "MIX A" are the same mix.
            auto [it, novo] = novosPorDescricao_.try_emplace(descricao, lidos_.size());
            if (novo) lidos_.emplace_back();
            m = &lidos_[it->second];
        }
        // celulasMestre returns five entries whatever the cells hold, so an empty mestre means no
        // record of this mix was read yet. m points into lidos_ and must not be kept past this
        // call, as a later emplace_back may move the element.
        if (m->mestre.empty())
            primeiraLinhaDoMix(*m, r, descricao);
        else
            comparaComPrimeira(*m, r, descricao);
        // Must follow the master cells: it reads the weighing mode that primeiraLinhaDoMix stores.
        derivado(*m, r);
    }

    // The order of the entries returned must match colunas in comparaComPrimeira. Option cells are
    // compared as upper-case text, not as the option they mean: b equals B, but B and Balança
    // differ.
    std::vector<std::string> celulasMestre(const RegistroCsv& r, const std::string& descricao) const {
        std::vector<std::string> codigos;
        std::string origens = celula(r, ColunaPlanilha::ProdutosOrigem);
        for (std::size_t ini = 0; ini <= origens.size();) {
            auto fimCodigo = origens.find(kSeparadorOrigens, ini);
            if (fimCodigo == std::string::npos) fimCodigo = origens.size();
            std::string codigo = apara(std::string_view(origens).substr(ini, fimCodigo - ini));
            if (!codigo.empty()) codigos.push_back(codigo);
            // Steps over the separator. After the last code fimCodigo is the size, so ini becomes
            // size + 1 and the loop ends.
            ini = fimCodigo + 1;
        }
        // Sorting lets later records list the same origins in another order. The newline after
        // each code keeps the codes 1 and 23 distinct from 12 and 3, which would both join to 123.
        std::sort(codigos.begin(), codigos.end());
        std::string juntas;
        for (const auto& c : codigos) juntas += c + "\n";
        return {descricao, maiusculas(celula(r, ColunaPlanilha::Pesagem)),
                maiusculas(celula(r, ColunaPlanilha::LeiturasEntrada)),
                maiusculas(celula(r, ColunaPlanilha::EtiquetaIrma)), juntas};
    }

    // Only the first record of a mix fills the mix's own fields; the later ones are just compared
    // with it. The line stored here is also the one that comparaComPrimeira and fechaMix refer to.
    void primeiraLinhaDoMix(MixLido& m, const RegistroCsv& r, const std::string& descricao) {
        const std::size_t linha = r.linha;
        m.mestre = celulasMestre(r, descricao);
        MixPlanilha& mix = m.mix;
        mix.linha = linha;
        mix.descricao = descricao;
        // The limit is in bytes, not letters: size() counts ã as two.
        if (apara(descricao).empty())
            problema(linha, nome(ColunaPlanilha::Descricao), TipoProblema::DescricaoVazia);
        else if (descricao.size() > kTamanhoDescricaoMix)
            problema(linha, nome(ColunaPlanilha::Descricao), TipoProblema::DescricaoLonga,
                     std::to_string(descricao.size()));

        const std::string forma = celula(r, ColunaPlanilha::Pesagem);
        // An empty cell matches no option, so the weighing mode is required on the mix's first
        // record. The same holds for the entry readings below.
        const int f = opcao(forma, {{"B", "Balança"}, {"V", "Virtual na Saída"}, {"T", "Totalmente Virtual"}});
        if (f < 0)
            problema(linha, nome(ColunaPlanilha::Pesagem), TipoProblema::PesagemInvalida, forma);
        else
            mix.formaPesagem = kFormas[f];
        m.formaValida = f >= 0;

        const std::string leitura = celula(r, ColunaPlanilha::LeiturasEntrada);
        const int l = opcao(leitura, {{"U", "Única"}, {"M", "Múltiplas"}, {"G", "Gancheira"}, {"A", "Todos"}});
        if (l < 0)
            problema(linha, nome(ColunaPlanilha::LeiturasEntrada), TipoProblema::LeituraInvalida, leitura);
        else
            mix.leituraEntrada = kLeituras[l];

        const std::string irma = celula(r, ColunaPlanilha::EtiquetaIrma);
        const int i = simNao(irma);
        // The rule on the sibling label is tested only when the entry readings were understood; if
        // not, that cell's own problem is enough.
        if (i < 0)
            problema(linha, nome(ColunaPlanilha::EtiquetaIrma), TipoProblema::SimNaoInvalido, irma);
        else if (i == 1 && l >= 0 && !etiquetaIrmaPermitida(mix.leituraEntrada))
            problema(linha, nome(ColunaPlanilha::EtiquetaIrma), TipoProblema::EtiquetaIrmaSemMultiplas, irma);
        mix.etiquetaIrma = i == 1 ? 1 : 0;

        // Origin products, in the file's order.
        const std::string origens = celula(r, ColunaPlanilha::ProdutosOrigem);
        const std::string coluna = nome(ColunaPlanilha::ProdutosOrigem);
        for (std::size_t ini = 0; ini <= origens.size();) {
            auto fimCodigo = origens.find(kSeparadorOrigens, ini);
            if (fimCodigo == std::string::npos) fimCodigo = origens.size();
            const std::string codigo = apara(std::string_view(origens).substr(ini, fimCodigo - ini));
            ini = fimCodigo + 1;
            if (codigo.empty()) continue;
            // Each code yields at most one problem. Repeats are looked for by sequencial among the
            // origins already accepted, so an unknown code listed twice is reported twice as
            // unknown, not as a repeat.
            const auto p = cadastro_.produto(codigo);
            if (!p) {
                problema(linha, coluna, TipoProblema::ProdutoNaoExiste, codigo);
            } else if (p->classificacao != "CCO") {
                problema(linha, coluna, TipoProblema::OrigemNaoCco, codigo);
            } else if (std::find(mix.origens.begin(), mix.origens.end(), p->sequencial) != mix.origens.end()) {
                problema(linha, coluna, TipoProblema::OrigemRepetida, codigo);
            } else {
                // origens and codigosOrigem grow together, so one index means the same product in
                // both.
                mix.origens.push_back(p->sequencial);
                mix.codigosOrigem.push_back(codigo);
            }
        }
    }

    void comparaComPrimeira(MixLido& m, const RegistroCsv& r, const std::string& descricao) {
        // Same order as the entries of celulasMestre: position k names the column of cell k.
        static const ColunaPlanilha colunas[] = {ColunaPlanilha::Descricao, ColunaPlanilha::Pesagem,
                                                 ColunaPlanilha::LeiturasEntrada, ColunaPlanilha::EtiquetaIrma,
                                                 ColunaPlanilha::ProdutosOrigem};
        const std::vector<std::string> estas = celulasMestre(r, descricao);
        for (std::size_t k = 0; k < estas.size(); ++k)
            if (estas[k] != m.mestre[k])
                problema(r.linha, nome(colunas[k]), TipoProblema::DifereDaPrimeiraLinha, std::to_string(m.mix.linha));
    }

    void derivado(MixLido& m, const RegistroCsv& r) {
        const std::size_t linha = r.linha;
        const std::string codigo = celula(r, ColunaPlanilha::ProdutoDerivado);
        const std::string perc = celula(r, ColunaPlanilha::Percentual);
        const std::string palet = celula(r, ColunaPlanilha::Paletizar);
        const std::string modelo = celula(r, ColunaPlanilha::ModeloPallet);
        const std::string etiq = celula(r, ColunaPlanilha::EtiquetaProduto);
        // A record may carry the mix's cells alone, which allows a mix without derived products.
        // As soon as one of the other derived cells is filled, the product is required.
        if (codigo.empty()) {
            if (!perc.empty() || !palet.empty() || !modelo.empty() || !etiq.empty())
                problema(linha, nome(ColunaPlanilha::ProdutoDerivado), TipoProblema::DerivadoSemProduto);
            return;
        }
        DerivadoPlanilha d;
        d.codigo = codigo;
        d.linha = linha;
        bool ok = true;
        // p stays in scope in the else branches. An unknown or repeated product only clears ok, so
        // the remaining cells are still checked and the share still enters the total.
        if (const auto p = cadastro_.produto(codigo); !p) {
            problema(linha, nome(ColunaPlanilha::ProdutoDerivado), TipoProblema::ProdutoNaoExiste, codigo);
            ok = false;
        } else if (auto [it, novo] = m.derivadoNaLinha.try_emplace(p->sequencial, linha); !novo) {
            problema(linha, nome(ColunaPlanilha::ProdutoDerivado), TipoProblema::DerivadoRepetido, codigo);
            ok = false;
        } else {
            d.sequencial = p->sequencial;
        }

        const PercentualLido pl = lePercentual(perc);
        const std::string colPerc = nome(ColunaPlanilha::Percentual);
        // Added before the range test, so a share out of range counts too: 110 and -10 give two
        // range problems but no total problem, as 11000 - 1000 is 10000 hundredths.
        if (pl.centesimos) m.somaCentesimos += *pl.centesimos;
        if (!pl.vazio && !pl.centesimos) m.somaLegivel = false;
        // Must be tested first: too many decimals also leave centesimos empty, so the next branch
        // would call 33,333 not a percentage.
        if (pl.casasDemais) {
            problema(linha, colPerc, TipoProblema::PercentualCasas, perc);
        } else if (!pl.vazio && !pl.centesimos) {
            problema(linha, colPerc, TipoProblema::PercentualInvalido, perc);
        } else if (pl.centesimos && (*pl.centesimos < 0 || *pl.centesimos > kCemPorCento)) {
            problema(linha, colPerc, TipoProblema::PercentualForaDaFaixa, perc);
        } else if (pl.centesimos) {
            // Stored in percent, not hundredths: 3333 becomes 33.33.
            d.percentual = Variant(static_cast<double>(*pl.centesimos) / 100.0);
        }

        // pa keeps three states. At -1, an unreadable cell, neither the tests for 0 nor the one
        // for 1 below apply, although d.paletizar itself falls to 0.
        const int pa = simNao(palet);
        if (pa < 0) problema(linha, nome(ColunaPlanilha::Paletizar), TipoProblema::SimNaoInvalido, palet);
        d.paletizar = pa == 1 ? 1 : 0;

        const std::string colModelo = nome(ColunaPlanilha::ModeloPallet);
        if (!modelo.empty()) {
            const auto id = inteiro(modelo);
            // A text that is not a number is reported just like an unknown or inactive model, and
            // only an active model is then tested against Paletizar.
            if (!id || !cadastro_.modeloAtivo(*id))
                problema(linha, colModelo, TipoProblema::ModeloInvalido, modelo);
            else if (pa == 0)
                problema(linha, colModelo, TipoProblema::ModeloSemPaletizar, modelo);
            else
                d.modeloPallet = Variant(*id);
        } else if (pa == 1 && m.formaValida && m.mix.formaPesagem != "B") {
            // Only V and T require the model; in B a palletised product passes without one. The
            // mode is the one of the mix's first record, even if this record's own cell differs.
            problema(linha, colModelo, TipoProblema::ModeloFaltando);
        }

        const std::string colEtiq = nome(ColunaPlanilha::EtiquetaProduto);
        // The numbers are positions in this list, not the codes typed: a typed 1 gives 0 and a
        // typed 0 gives 1. An empty cell also takes 1, which codigos turns into kImprimir.
        const int e = etiq.empty() ? 1 : opcao(etiq, {{"1", "Reutilizar"}, {"0", "Imprimir"}, {"2", "Não Imprimir"}});
        static constexpr std::int64_t codigos[] = {kReutilizar, kImprimir, kNaoImprimir};
        if (e < 0) {
            problema(linha, colEtiq, TipoProblema::EtiquetaInvalida, etiq);
        } else {
            d.etiqueta = codigos[e];
            // The weighing mode is tested first, so a label breaking both rules yields only that
            // problem.
            if (d.etiqueta == kNaoImprimir && m.formaValida && m.mix.formaPesagem == "B")
                problema(linha, colEtiq, TipoProblema::NaoImprimirEmBalanca, etiq);
            else if (d.etiqueta == kNaoImprimir && pa == 0)
                problema(linha, colEtiq, TipoProblema::NaoImprimirSemPaletizar, etiq);
            if (d.etiqueta == kReutilizar) {
                if (m.linhaReutilizar)
                    problema(linha, colEtiq, TipoProblema::ReutilizarMaisDeUma, std::to_string(m.linhaReutilizar));
                else
                    m.linhaReutilizar = linha;
            }
        }
        // Only a missing or repeated product keeps the entry out; other problems leave it in,
        // since fim withholds the mixes in that case.
        if (ok) m.mix.derivados.push_back(std::move(d));
    }

    // B has no rule on the total. The comparison is made in whole hundredths, so no rounding
    // enters: 33,33 + 33,33 + 33,34 is exactly 10000, while three times 33,33 is 9999 and reports
    // 99,99 on the mix's first line. A V or T mix without shares reports 0,00.
    void fechaMix(MixLido& m) {
        if (!m.formaValida || m.mix.formaPesagem == "B" || !m.somaLegivel) return;
        if (m.somaCentesimos != kCemPorCento)
            problema(m.mix.linha, nome(ColunaPlanilha::Percentual), TipoProblema::SomaDiferenteDe100,
                     textoPercentual(Variant(static_cast<double>(m.somaCentesimos) / 100.0)));
    }
};

}  // namespace

// A value outside the table makes at() throw std::out_of_range. The pointer returned is to a
// literal and stays valid.
const char* cabecalhoPlanilha(ColunaPlanilha coluna) { return kCabecalhos.at(static_cast<std::size_t>(coluna)); }

std::string textoProblema(const Problema& p, int idioma) {
    return preenche(texto(p.tipo).oque[indiceIdioma(idioma)], p);
}

std::string correcaoProblema(const Problema& p, int idioma) {
    return preenche(texto(p.tipo).correcao[indiceIdioma(idioma)], p);
}

// Each call starts from an empty Verificacao, so nothing carries over from one sheet to the next.
Planilha verificaPlanilha(std::string_view conteudo, const Cadastro& cadastro) {
    return Verificacao(cadastro).executa(conteudo);
}

std::string textoPercentual(const Variant& v) {
    if (v.isNull()) return {};
    const std::int64_t c = centesimos(v);
    // The sign is set apart because -5 / 100 is 0 in whole numbers and would lose it; -5
    // hundredths must give -0,05.
    const std::int64_t a = c < 0 ? -c : c;
    std::string s = (c < 0 ? "-" : "") + std::to_string(a / 100) + ",";
    // Pads the cents to two digits: 3305 gives 33,05, not 33,5.
    if (a % 100 < 10) s += '0';
    return s + std::to_string(a % 100);
}

// Three outcomes: vazio for an empty text, centesimos for a number read, or neither for a text
// refused, where casasDemais tells that it had too many decimals. The range is left to the caller,
// so -5 and 250 are read as numbers.
PercentualLido lePercentual(std::string_view texto) {
    PercentualLido r;
    std::string s = apara(texto);
    // The second trim removes the space in "50 %". A lone % counts as empty.
    if (!s.empty() && s.back() == '%') s = apara(std::string_view(s).substr(0, s.size() - 1));
    if (s.empty()) {
        r.vazio = true;
        return r;
    }
    bool negativo = false;
    std::size_t i = 0;
    if (s[0] == '-' || s[0] == '+') {
        negativo = s[0] == '-';
        i = 1;
    }
    std::int64_t inteiro = 0, fracao = 0;
    int digitosInteiro = 0, casas = 0;
    bool separador = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        // Comma and point both mark the decimals and there is no thousands mark, so a second one,
        // as in 1.000,00, makes the text unreadable.
        if (c == ',' || c == '.') {
            if (separador) return r;
            separador = true;
        } else if (c >= '0' && c <= '9') {
            if (!separador) {
                // Twelve digits keep the total in hundredths below 10^14, far from overflowing 64
                // bits. Leading zeros count towards the limit.
                if (++digitosInteiro > 12) return r;
                inteiro = inteiro * 10 + (c - '0');
            } else if (casas < 2) {
                fracao = fracao * 10 + (c - '0');
                ++casas;
            } else if (c != '0') {
                // Zeros past the second place change nothing, so 33,330 is read as 3333; another
                // digit there, as in 33,333, is refused rather than rounded.
                r.casasDemais = true;
            }
        } else {
            return r;
        }
    }
    // Refuses a sign or a separator on its own, while ",5" and "5," pass as 50 and 500 hundredths.
    if (digitosInteiro == 0 && casas == 0) return r;
    if (r.casasDemais) return r;
    while (casas < 2) fracao *= 10, ++casas;
    // fracao has been padded to two places by now: 12,5 leaves 5, which became 50, so the total is
    // 1250 and not 1205.
    const std::int64_t total = inteiro * 100 + fracao;
    // The sign goes on the total, not on the whole part, so that -0,50 gives -50.
    r.centesimos = negativo ? -total : total;
    return r;
}

}  // namespace korva::cutmix
