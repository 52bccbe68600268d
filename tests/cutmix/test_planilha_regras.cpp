// The mixes' spreadsheet file without a database: the CSV dialect as
// spreadsheet programs save it, and the dry run's checks as a table.
#include <gtest/gtest.h>

#include <map>

#include "korva/cutmix/planilha_csv.h"
#include "korva/cutmix/planilha_regras.h"

namespace korva::cutmix::test {
namespace {

// --- reading CSV ------------------------------------------------------------------------

struct CsvCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* nome;
    std::string texto;
    // Each record is the line it starts on, counted from 1, and its fields.
    std::vector<RegistroCsv> registros;
    // Each error is a line, a field counted from 1 and a kind: in a;"bc the open quote belongs to
    // field 2. The default lets the cases without errors leave it out.
    std::vector<ErroCsv> erros = {};
};

class LeituraCsvCasos : public ::testing::TestWithParam<CsvCase> {};

// Records are compared even where an error is expected, because the reader keeps the text it could
// gather: "ab"c is reported and still read as abc.
TEST_P(LeituraCsvCasos, RegistrosELinhas) {
    const CsvCase& c = GetParam();
    const LeituraCsv r = leCsv(c.texto);
    EXPECT_EQ(r.registros, c.registros);
    EXPECT_EQ(r.erros, c.erros);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraCsvCasos,
    ::testing::Values(
        CsvCase{"simples_lf", "a;b\nc;d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        CsvCase{"crlf_e_bom",
                "\xEF\xBB\xBF"
                "a;b\r\nc;d\r\n",
                {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        CsvCase{"ultima_linha_sem_fim", "a;b\r\nc;d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        CsvCase{"campos_vazios_mantidos", ";;x;\r\n", {{1, {"", "", "x", ""}}}},
        CsvCase{"linhas_em_branco_puladas", "a\r\n\r\n\r\nb\r\n", {{1, {"a"}}, {4, {"b"}}}},
        CsvCase{"aspas_com_separador", "\"a;b\";c\r\n", {{1, {"a;b", "c"}}}},
        CsvCase{"aspas_dobradas", "\"diz \"\"oi\"\"\";x\r\n", {{1, {"diz \"oi\"", "x"}}}},
        // A field spanning lines: the next record starts on the right line.
        CsvCase{"quebra_dentro_do_campo", "\"um\r\ndois\";x\r\ny\r\n", {{1, {"um\ndois", "x"}}, {3, {"y"}}}},
        CsvCase{"cr_sozinho", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
        CsvCase{"aspas_vazias", "\"\";\"\"\r\n", {{1, {"", ""}}}},
        CsvCase{"aspas_no_meio_sem_aspas_em_volta", "a\"b;c\r\n", {{1, {"a\"b", "c"}}}},
        CsvCase{"aspas_nao_fechadas", "a;\"bc\r\nd\r\n", {{1, {"a", "bc\nd\n"}}}, {{1, 2, FalhaCsv::AspasNaoFechadas}}},
        CsvCase{"texto_apos_aspas", "\"ab\"c;d\r\n", {{1, {"abc", "d"}}}, {{1, 1, FalhaCsv::TextoAposAspas}}},
        // Saved in the Windows code page: "Ç" is one byte there.
        CsvCase{"code_page_windows",
                "A\xC7\x8A"
                "O;\x80\r\n",
                {{1, {"AÇŠO", "€"}}}}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.nome); });

// Records end in CR LF while a line break inside a field is written as it stands. A field gets
// quotes when it holds a separator, a quote or a line break, and quotes within it are doubled.
TEST(EscritaCsv, BomCrlfEAspasSoOndePrecisa) {
    EXPECT_EQ(escreveCsv({{"Mix", "Descrição"}, {"1", "A;B"}, {"2", "diz \"oi\"\nfim"}}),
              "\xEF\xBB\xBF"
              "Mix;Descrição\r\n1;\"A;B\"\r\n2;\"diz \"\"oi\"\"\nfim\"\r\n");
}

TEST(EscritaCsv, LidoDeVoltaIgual) {
    // Picks the values most likely to be lost on the way: empty fields at both ends, a lone quote,
    // a lone separator, line breaks and outer spaces.
    const std::vector<std::vector<std::string>> registros = {
        {"a", "", "\"", ";"}, {"\r\n", "x\ny", " espaço ", "ÁÇÕ"}, {"", "", "", "z"}};
    const LeituraCsv r = leCsv(escreveCsv(registros));
    EXPECT_TRUE(r.tinhaBom);
    EXPECT_TRUE(r.erros.empty());
    ASSERT_EQ(r.registros.size(), registros.size());
    // A line break in a field reads back as LF: CR LF inside a field is one.
    std::vector<std::vector<std::string>> lidos;
    for (const auto& reg : r.registros) lidos.push_back(reg.campos);
    auto esperado = registros;
    esperado[1][0] = "\n";
    EXPECT_EQ(lidos, esperado);
}

// --- percentages ---------------------------------------------------------------------------

struct PercentualCase {
    // Also printed when a check fails, to tell which row of the table it was.
    const char* texto;
    bool vazio;
    // Whole hundredths, so 33,33 is 3333. It has no value both for a blank cell and for one that
    // cannot be read; vazio tells the two apart.
    std::optional<std::int64_t> centesimos;
    // Set for a number that is readable but has more than two significant decimals, so that it can
    // be reported apart from plain nonsense.
    bool casasDemais = false;
};

// Comma and point both serve as the decimal mark, but not together: 1.000,00 is not read, as there
// is no thousands separator. A zero past the second decimal is harmless, so 33,330 gives 3333,
// while 33,333 is refused and not rounded. The reader does not judge the range: -1 gives -100, and
// verificaPlanilha is the one that reports a value such as 101.
TEST(Percentual, ComoUmaPlanilhaOSalva) {
    const PercentualCase casos[] = {
        {"33,33", false, 3333},  {"33.33", false, 3333},
        {" 100 ", false, 10000}, {"0,5", false, 50},
        {"12,30%", false, 1230}, {"", true, {}},
        {"  ", true, {}},        {"-1", false, -100},
        {"33,330", false, 3333}, {"33,333", false, {}, true},
        {"1.000,00", false, {}}, {"abc", false, {}},
        {",", false, {}},        {",5", false, 50},
        {"5,", false, 500},
    };
    for (const auto& c : casos) {
        const PercentualLido p = lePercentual(c.texto);
        EXPECT_EQ(p.vazio, c.vazio) << c.texto;
        EXPECT_EQ(p.centesimos, c.centesimos) << c.texto;
        EXPECT_EQ(p.casasDemais, c.casasDemais) << c.texto;
    }
    // The way back, used for writing: two decimals with a comma, and an empty text for null, which
    // lePercentual reads as vazio.
    EXPECT_EQ(textoPercentual(korva::Variant(33.33)), "33,33");
    EXPECT_EQ(textoPercentual(korva::Variant(5.0)), "5,00");
    EXPECT_EQ(textoPercentual(korva::Variant(0.07)), "0,07");
    EXPECT_EQ(textoPercentual(korva::Variant()), "");
}

// --- the dry run's checks -------------------------------------------------------------------

// A small catalogue: A and B are CCO, X is not; pallet model 3 is active, 4 is not; mixes 7 and 8 exist.
Cadastro cadastro() {
    // Static because the lookup below runs after this function has returned. The numbers are what
    // a checked mix keeps in place of the codes: origin B comes back as 2.
    static const std::map<std::string, ProdutoCadastrado> produtos = {
        {"A", {1, "CCO"}}, {"B", {2, "CCO"}}, {"X", {10, "MP"}}, {"Y", {11, "MP"}}, {"Z", {12, "MP"}}};
    Cadastro c;
    // No value means that the code is unknown, which the checks report as ProdutoNaoExiste; Q and
    // W in the table below rely on being absent here.
    c.produto = [](const std::string& codigo) -> std::optional<ProdutoCadastrado> {
        auto it = produtos.find(codigo);
        return it == produtos.end() ? std::nullopt : std::optional(it->second);
    };
    c.modeloAtivo = [](std::int64_t id) { return id == 3; };
    c.mixExiste = [](std::int64_t id) { return id == 7 || id == 8; };
    return c;
}

// A problem names its column by these texts, so the expected values in the table repeat them
// letter by letter.
const std::string kCab =
    "Mix;Descrição;Pesagem;Leituras Entrada;Etiqueta Irmã;Produtos Origem;Produto Derivado;Descrição Produto;"
    "Percentual;Paletizar;Modelo Pallet;Etiqueta Produto\r\n";

// One file's records and the problems expected of them, each given as line, column, kind and
// offending value. The order counts, since the two lists are compared element by element.
struct PlanilhaCase {
    const char* nome;
    std::string linhas;  // after the header, which is line 1
    std::vector<Problema> problemas;
};

class VerificaCasos : public ::testing::TestWithParam<PlanilhaCase> {};

// A case with no expected problems checks only that none is reported; what the mixes then contain
// is left to the tests further down.
TEST_P(VerificaCasos, ProblemasLinhaAColuna) {
    const PlanilhaCase& c = GetParam();
    const Planilha p = verificaPlanilha(kCab + c.linhas, cadastro());
    EXPECT_EQ(p.problemas, c.problemas);
    // Nothing to write while anything is wrong.
    if (!c.problemas.empty()) {
        EXPECT_TRUE(p.mixes.empty());
    }
}

using TP = TipoProblema;

INSTANTIATE_TEST_SUITE_P(
    Casos, VerificaCasos,
    ::testing::Values(
        PlanilhaCase{"v_que_soma_100",
                  ";DESOSSA;V;A;0;A|B;X;;33,33;0;;0\r\n;DESOSSA;V;A;0;A|B;Y;;33,33;0;;0\r\n"
                  ";DESOSSA;V;A;0;B|A;Z;;33,34;0;;1\r\n",
                  {}},
        PlanilhaCase{"balanca_sem_derivados", "7;SERRA;B;U;0;A;;;;;;\r\n", {}},
        PlanilhaCase{
            "legendas_no_lugar_dos_codigos", ";X;Totalmente Virtual;Múltiplas;Sim;A;X;;100;Sim;3;Não Imprimir\r\n", {}},
        PlanilhaCase{"v_que_nao_soma_100",
                  ";D;V;A;0;A;X;;50;0;;0\r\n;D;V;A;0;A;Y;;49,99;0;;0\r\n",
                  {{2, "Percentual", TP::SomaDiferenteDe100, "99,99"}}},
        PlanilhaCase{
            "t_sem_derivados_soma_zero", ";D;T;A;0;A;;;;;;\r\n", {{2, "Percentual", TP::SomaDiferenteDe100, "0,00"}}},
        PlanilhaCase{"balanca_nao_soma", ";D;B;A;0;A;X;;37;0;;0\r\n", {}},
        PlanilhaCase{"pesagem_invalida", ";D;Q;A;0;A;X;;;0;;0\r\n", {{2, "Pesagem", TP::PesagemInvalida, "Q"}}},
        PlanilhaCase{"leitura_invalida", ";D;B;Z;0;A;X;;;0;;0\r\n", {{2, "Leituras Entrada", TP::LeituraInvalida, "Z"}}},
        PlanilhaCase{
            "irma_sem_multiplas", ";D;B;U;1;A;X;;;0;;0\r\n", {{2, "Etiqueta Irmã", TP::EtiquetaIrmaSemMultiplas, "1"}}},
        PlanilhaCase{"produto_inexistente_e_origem_nao_cco",
                  ";D;B;A;0;A|Q|X;W;;;0;;0\r\n",
                  {{2, "Produtos Origem", TP::ProdutoNaoExiste, "Q"},
                   {2, "Produtos Origem", TP::OrigemNaoCco, "X"},
                   {2, "Produto Derivado", TP::ProdutoNaoExiste, "W"}}},
        PlanilhaCase{"origem_repetida", ";D;B;A;0;A| A ;X;;;0;;0\r\n", {{2, "Produtos Origem", TP::OrigemRepetida, "A"}}},
        PlanilhaCase{"derivado_repetido",
                  ";D;B;A;0;A;X;;;0;;0\r\n;D;B;A;0;A;X;;;0;;0\r\n",
                  {{3, "Produto Derivado", TP::DerivadoRepetido, "X"}}},
        // The same product in two mixes is not a duplicate.
        PlanilhaCase{"mesmo_derivado_em_dois_mixes", ";D;B;A;0;A;X;;;0;;0\r\n;E;B;A;0;A;X;;;0;;0\r\n", {}},
        PlanilhaCase{
            "mestre_difere_entre_linhas",
            "7;D;B;A;0;A;X;;;0;;0\r\n7;D;V;A;0;A|B;Y;;;0;;0\r\n",
            {{3, "Pesagem", TP::DifereDaPrimeiraLinha, "2"}, {3, "Produtos Origem", TP::DifereDaPrimeiraLinha, "2"}}},
        PlanilhaCase{"mix_inexistente_e_invalido",
                  "9;D;B;A;0;A;X;;;0;;0\r\nx1;D;B;A;0;A;Y;;;0;;0\r\n",
                  {{2, "Mix", TP::MixNaoExiste, "9"}, {3, "Mix", TP::MixInvalido, "x1"}}},
        PlanilhaCase{"descricao_vazia", ";;B;A;0;A;X;;;0;;0\r\n", {{2, "Descrição", TP::DescricaoVazia, ""}}},
        PlanilhaCase{"descricao_longa",
                  ";" + std::string(99, 'A') + "Ç;B;A;0;A;X;;;0;;0\r\n",
                  {{2, "Descrição", TP::DescricaoLonga, "101"}}},
        PlanilhaCase{"descricao_no_limite", ";" + std::string(98, 'A') + "Ç;B;A;0;A;X;;;0;;0\r\n", {}},
        PlanilhaCase{"percentual_ruim",
                  ";D;B;A;0;A;X;;abc;0;;0\r\n;D;B;A;0;A;Y;;1,234;0;;0\r\n;D;B;A;0;A;Z;;101;0;;0\r\n",
                  {{2, "Percentual", TP::PercentualInvalido, "abc"},
                   {3, "Percentual", TP::PercentualCasas, "1,234"},
                   {4, "Percentual", TP::PercentualForaDaFaixa, "101"}}},
        PlanilhaCase{"etiqueta_e_paletizar_invalidos",
                  ";D;B;A;0;A;X;;;2;;5\r\n",
                  {{2, "Paletizar", TP::SimNaoInvalido, "2"}, {2, "Etiqueta Produto", TP::EtiquetaInvalida, "5"}}},
        PlanilhaCase{"nao_imprimir_na_balanca",
                  ";D;B;A;0;A;X;;;1;3;2\r\n",
                  {{2, "Etiqueta Produto", TP::NaoImprimirEmBalanca, "2"}}},
        PlanilhaCase{"nao_imprimir_sem_paletizar",
                  ";D;V;A;0;A;X;;100;0;;2\r\n",
                  {{2, "Etiqueta Produto", TP::NaoImprimirSemPaletizar, "2"}}},
        PlanilhaCase{"duas_reutilizar",
                  ";D;B;A;0;A;X;;;0;;1\r\n;D;B;A;0;A;Y;;;0;;Reutilizar\r\n",
                  {{3, "Etiqueta Produto", TP::ReutilizarMaisDeUma, "2"}}},
        PlanilhaCase{"modelos",
                  ";D;V;A;0;A;X;;50;1;;0\r\n;D;V;A;0;A;Y;;25;1;4;0\r\n;D;V;A;0;A;Z;;25;0;3;0\r\n",
                  {{2, "Modelo Pallet", TP::ModeloFaltando, ""},
                   {3, "Modelo Pallet", TP::ModeloInvalido, "4"},
                   {4, "Modelo Pallet", TP::ModeloSemPaletizar, "3"}}},
        PlanilhaCase{"balanca_paletizado_sem_modelo", ";D;B;A;0;A;X;;;1;;0\r\n", {}},
        PlanilhaCase{"valores_de_derivado_sem_produto",
                  ";D;B;A;0;A;;;10;;;\r\n",
                  {{2, "Produto Derivado", TP::DerivadoSemProduto, ""}}},
        PlanilhaCase{"campos_demais", ";D;B;A;0;A;X;;;0;;0;extra\r\n", {{2, "", TP::CamposDemais, "13"}}},
        PlanilhaCase{
            "aspas_nao_fechadas", ";D;B;A;0;A;X;;;0;;\"0\r\n", {{2, "Etiqueta Produto", TP::AspasNaoFechadas, ""}}}),
    [](const ::testing::TestParamInfo<PlanilhaCase>& info) { return std::string(info.param.nome); });

TEST(VerificaPlanilha, CabecalhoEArquivo) {
    auto problemas = [](const std::string& texto) { return verificaPlanilha(texto, cadastro()).problemas; };
    EXPECT_EQ(problemas(""), (std::vector<Problema>{{1, "", TP::ArquivoVazio, ""}}));
    EXPECT_EQ(problemas("Mix,Descrição,Pesagem\r\n1,A,B\r\n"),
              (std::vector<Problema>{{1, "", TP::SeparadorErrado, ""}}));
    // Two columns are left out here, Descrição Produto and Etiqueta Produto, but only the second
    // is reported, because the product's description is optional.
    const auto faltando = problemas(
        "Mix;Descrição;Pesagem;Leituras Entrada;Etiqueta Irmã;Produtos Origem;"
        "Produto Derivado;Percentual;Paletizar;Modelo Pallet\r\n");
    EXPECT_EQ(faltando, (std::vector<Problema>{{1, "Etiqueta Produto", TP::ColunaFaltando, ""}}));
    // Columns in another order, in other case, the description of the product left out.
    const Planilha p = verificaPlanilha(
        "etiqueta produto;PRODUTO DERIVADO;Percentual;Paletizar;Modelo Pallet;Mix;"
        "Descrição;Pesagem;Leituras Entrada;Etiqueta Irmã;Produtos Origem\n"
        "0;X;100;1;3;;desossa b;T;A;0;A\n",
        cadastro());
    // Fields are found through the header, whatever its order or case; reading them by position
    // would put the label code 0 into Mix.
    EXPECT_TRUE(p.problemas.empty());
    ASSERT_EQ(p.mixes.size(), 1u);
    // The description comes out in capitals, which also lets new mixes be grouped whatever case
    // they were typed in.
    EXPECT_EQ(p.mixes[0].descricao, "DESOSSA B");
    ASSERT_EQ(p.mixes[0].derivados.size(), 1u);
    EXPECT_EQ(p.mixes[0].derivados[0].modeloPallet, korva::Variant(std::int64_t{3}));
}

TEST(VerificaPlanilha, AgrupaPorChaveEPorDescricao) {
    // The rows of the two mixes are interleaved on purpose: a mix's records need not be
    // neighbours. Rows with a number are grouped by it, those without by description, where NOVO
    // and novo are the same.
    const Planilha p = verificaPlanilha(kCab +
                                            "7;A7;B;A;0;A;X;;;0;;0\r\n"
                                            ";NOVO;B;A;0;B;X;;;0;;0\r\n"
                                            "7;A7;B;A;0;A;Y;;;0;;0\r\n"
                                            ";novo;B;A;0;B;Y;;;0;;0\r\n",
                                        cadastro());
    ASSERT_TRUE(p.problemas.empty());
    ASSERT_EQ(p.mixes.size(), 2u);
    // Mixes come in the order of their first rows, so 7 is ahead of the new one.
    EXPECT_EQ(p.mixes[0].id, 7);
    EXPECT_EQ(p.mixes[0].derivados.size(), 2u);
    // No id marks a mix that is to be created.
    EXPECT_FALSE(p.mixes[1].id);
    // Both rows name origin B, yet it is kept once, as product number 2.
    EXPECT_EQ(p.mixes[1].origens, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(p.mixes[1].derivados.size(), 2u);
}

TEST(VerificaPlanilha, TextosNasTresLinguas) {
    // The value is the text already formatted for the reader and goes into each language's
    // sentence unchanged, comma included, even in English.
    const Problema p{5, "Percentual", TP::SomaDiferenteDe100, "99,99"};
    EXPECT_EQ(textoProblema(p, 1), "Os percentuais do mix somam 99,99; em V e T precisam somar 100,00");
    EXPECT_EQ(textoProblema(p, 2), "Los porcentajes del mix suman 99,99; en V y T deben sumar 100,00");
    EXPECT_EQ(textoProblema(p, 3), "The mix's percentages total 99,99; in V and T they must total 100,00");
    // Every kind has its texts in every language, with nothing left unfilled.
    for (int t = 0; t <= static_cast<int>(TP::ModeloSemPaletizar); ++t)
        for (int idioma = 1; idioma <= 3; ++idioma) {
            // The loop ends at ModeloSemPaletizar, so a kind placed after it in the enumeration
            // would go unchecked until the bound is moved.
            const Problema q{2, "C", static_cast<TP>(t), "v"};
            EXPECT_FALSE(textoProblema(q, idioma).empty());
            EXPECT_FALSE(correcaoProblema(q, idioma).empty());
            // A brace left in the text would be a placeholder that nothing replaced; the sample
            // values contain none themselves.
            EXPECT_EQ(textoProblema(q, idioma).find('{'), std::string::npos);
        }
}

}  // namespace
}  // namespace korva::cutmix::test
