// The cut mixes' spreadsheet file from the console: export, dry run and
// import on the plant, each import in one transaction with its history.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "console.h"
#include "korva/cutmix/planilha_csv.h"
#include "korva/cutmix/planilha_mix.h"
#include "plant_fixture.h"

using namespace korva::tools;

namespace {

// Reads the bytes as they are, so the byte order mark and the CRLF line ends survive for the
// comparison. A file that cannot be opened gives an empty string.
std::string le(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the text
// is on disk before the console reads it.
void grava(const std::filesystem::path& p, const std::string& texto) { std::ofstream(p, std::ios::binary) << texto; }

// The header names twelve columns separated by semicolons, and the rows written by the tests
// follow this order.
const std::string kCab =
    "Mix;Descrição;Pesagem;Leituras Entrada;Etiqueta Irmã;Produtos Origem;Produto Derivado;Descrição Produto;"
    "Percentual;Paletizar;Modelo Pallet;Etiqueta Produto\r\n";

// Each test works on a spreadsheet in a folder of its own and runs the console against the plant.
// The products it needs are looked up and not fixed, so the tests rest on the demo data only for
// having such products.
class ConsoleMixes : public PlantTest {
protected:
    int run(ConsoleOptions o) {
        o.dbPath = file.string();
        std::istringstream in;
        out.str("");
        err.str("");
        return runConsole(o, in, out, err);
    }
    // Writes the text as the spreadsheet and imports it. With dryRun the console checks the file
    // and reports, but leaves the plant as it is.
    int importa(const std::string& texto, bool dryRun = false) {
        grava(csv, texto);
        ConsoleOptions o;
        o.importMixes = csv.string();
        o.dryRun = dryRun;
        return run(o);
    }
    // Taking the smallest code gives the same product on each run over the same data.
    std::string codigo(const std::string& where) {
        return hostQuery("select min(codigo_produto) from korva_ven.produto where " + where);
    }
    // The smallest mix key, a CCO product and two products that are not CCO
    // and derived products of no mix yet.
    void SetUp() override {
        // The plant has to exist before the queries below can pick products from it.
        PlantTest::SetUp();
        // A folder of its own: on the server the plant has no file (nor folder).
        pasta =
            std::filesystem::temp_directory_path() / ("korva-mixes-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The process id and the test's name are part of the folder's name, so tests running side
        // by side do not overwrite each other's file.
        std::filesystem::create_directories(pasta);
        csv = pasta / "mixes.csv";
        mix = hostQuery("select min(id_mix_corte) from korva_pcp.mix_corte");
        cco = codigo("tipo_classificacao = 'CCO'");
        // A product already derived in some mix is passed over, so its existing rows cannot
        // disturb the counts the tests make.
        const std::string livre =
            "tipo_classificacao <> 'CCO' and not exists (select 1 from korva_pcp.mix_corte_derivado d where d.sequencial_produto = "
            "korva_ven.produto.sequencial_produto)";
        d1 = codigo(livre);
        // Asking for a code greater than d1 makes the two products different.
        d2 = codigo(livre + " and codigo_produto > '" + d1 + "'");
    }
    void TearDown() override {
        std::filesystem::remove_all(pasta);
        PlantTest::TearDown();
    }
    std::ostringstream out, err;
    std::filesystem::path pasta, csv;
    std::string mix, cco, d1, d2;
};

// The demo plant keeps some mixes the rules refuse (to be corrected): the
// dry run names them by the rule they break and nothing else; the file
// without them imports back changing nothing.
TEST_F(ConsoleMixes, ExportedFileImportsBackWithoutAChange) {
    using korva::cutmix::TipoProblema;
    ConsoleOptions o;
    o.exportMixes = csv.string();
    ASSERT_EQ(run(o), 0) << err.str();
    const int mixes = rowCount("korva_pcp.mix_corte");
    EXPECT_EQ(out.str(), "exported " + std::to_string(mixes) + " mixes to " + csv.string() + "\n");
    const std::string texto = le(csv);
    // The first three bytes are the UTF-8 byte order mark, hence the 3 added to the header's
    // length.
    EXPECT_EQ(texto.substr(0, 3 + kCab.size()), "\xEF\xBB\xBF" + kCab);
    // No temporary file left beside it.
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        EXPECT_NE(e.path().filename().string().rfind(".mixes.csv.", 0), 0u) << e.path();

    const korva::cutmix::LeituraCsv lida = korva::cutmix::leCsv(texto);
    // Problems are reported by line, but mixes have to be left out whole, so each line is mapped
    // to the mix key in its first field.
    std::map<std::size_t, std::string> chaveDaLinha;
    for (const auto& r : lida.registros) chaveDaLinha[r.linha] = r.campos.at(0);
    const auto p = korva::cutmix::verificaPlanilha(texto, korva::cutmix::cadastroDaPlanta());
    // These are the rules that the demo mixes are allowed to break. A problem of another type,
    // such as an unknown product, would mean that the export wrote something the import cannot
    // read back.
    const std::set<TipoProblema> regras = {TipoProblema::SomaDiferenteDe100,
                                           TipoProblema::PesagemInvalida,
                                           TipoProblema::LeituraInvalida,
                                           TipoProblema::EtiquetaIrmaSemMultiplas,
                                           TipoProblema::ModeloFaltando,
                                           TipoProblema::ModeloInvalido,
                                           TipoProblema::ModeloSemPaletizar,
                                           TipoProblema::NaoImprimirEmBalanca,
                                           TipoProblema::NaoImprimirSemPaletizar,
                                           TipoProblema::ReutilizarMaisDeUma,
                                           TipoProblema::OrigemNaoCco,
                                           TipoProblema::DescricaoVazia};
    std::set<std::string> recusados;
    for (const auto& q : p.problemas) {
        EXPECT_TRUE(regras.count(q.tipo)) << q.linha << " " << q.coluna << " " << korva::cutmix::textoProblema(q, 3);
        // at() throws if a problem names a line that holds no record, which fails the test.
        recusados.insert(chaveDaLinha.at(q.linha));
    }
    // Every line of a refused mix is dropped, not just the faulty one. A mix left with part of its
    // lines would be imported as a change.
    std::vector<std::vector<std::string>> semRecusados;
    for (const auto& r : lida.registros)
        if (!recusados.count(r.campos.at(0))) semRecusados.push_back(r.campos);
    grava(csv, korva::cutmix::escreveCsv(semRecusados));

    const int historico = rowCount("korva_pcp.mix_corte_historico");
    ConsoleOptions i;
    i.importMixes = csv.string();
    ASSERT_EQ(run(i), 0) << err.str();
    // Whatever was not refused has to count as unchanged: with 10 mixes and 2 refused, the message
    // would say 8.
    EXPECT_EQ(out.str(), "created 0 mixes, changed 0, unchanged " +
                             std::to_string(mixes - static_cast<int>(recusados.size())) + "\n");
    // An unchanged mix writes no history either.
    EXPECT_EQ(rowCount("korva_pcp.mix_corte_historico"), historico);
}

TEST_F(ConsoleMixes, ImportCreatesAndReplacesMixesWithTheirHistory) {
    // d2 is empty when the plant has no second free product, and the file below needs both.
    ASSERT_FALSE(d2.empty());
    // The first line replaces an existing mix. The other two have no key, and their descriptions
    // differ only in letter case, so they make one new mix with two derived products. Their
    // percentages, 60,5 and 39,50, total 100. The quoted field holds a semicolon and doubled
    // quotes, to try the CSV reading.
    const std::string texto = kCab + mix + ";ALTERADO PELA PLANILHA;B;A;0;" + cco + ";" + d1 + ";;;0;;0\r\n" +
                              ";mix da planilha;V;M;1;" + cco + ";" + d1 +
                              ";\"nome; com \"\"aspas\"\"\";60,5;0;;0\r\n" + ";MIX DA PLANILHA;V;M;1;" + cco + ";" +
                              d2 + ";;39,50;0;;1\r\n";
    // The dry run goes first on the same text, so its counts can be compared with those of the
    // real import.
    ASSERT_EQ(importa(texto, true), 0) << err.str();
    EXPECT_EQ(out.str(), "no problems: 1 new mixes, 1 mixes to update; nothing was written (dry run)\n");
    EXPECT_EQ(rowCount("korva_pcp.mix_corte", "descricao = 'MIX DA PLANILHA'"), 0);

    ASSERT_EQ(importa(texto), 0) << err.str();
    EXPECT_EQ(out.str(), "created 1 mixes, changed 1, unchanged 0\n");
    EXPECT_EQ(
        hostQuery("select descricao || '/' || forma_pesagem from korva_pcp.mix_corte where id_mix_corte = " + mix),
        "ALTERADO PELA PLANILHA/B");
    // One derived and one origin row remain, as in the file: the import replaces the mix's old
    // rows and does not add to them.
    EXPECT_EQ(rowCount("korva_pcp.mix_corte_derivado", "id_mix_corte = " + mix), 1);
    EXPECT_EQ(rowCount("korva_pcp.mix_corte_origem", "id_mix_corte = " + mix), 1);
    const std::string novo =
        hostQuery("select id_mix_corte from korva_pcp.mix_corte where descricao = 'MIX DA PLANILHA'");
    ASSERT_FALSE(novo.empty());
    EXPECT_EQ(
        hostQuery("select leitura_entrada || incluir_etiquetas_irmas from korva_pcp.mix_corte where id_mix_corte = " +
                  novo),
        "M1");
    // The factor of 100 gives a whole number to compare: 6050 and 3950 make 10000.
    EXPECT_EQ(
        hostQuery("select sum(percentual_peso_entrada * 100) from korva_pcp.mix_corte_derivado where id_mix_corte = " +
                  novo),
        "10000");
    // History: the replaced mix's changes under its key, the new mix's rows as added.
    EXPECT_GE(rowCount("korva_pcp.mix_corte_historico", "id_mix_corte = " + mix + " and campo = 'Descrição'"), 1);
    EXPECT_GE(rowCount("korva_pcp.mix_corte_historico", "id_mix_corte = " + mix + " and operacao = 'E'"), 1);
    // Four rows fit one mix, its two derived products and one origin product, which both lines
    // repeat but which counts once.
    EXPECT_EQ(rowCount("korva_pcp.mix_corte_historico", "id_mix_corte = " + novo + " and operacao = 'I'"), 4);
}

TEST_F(ConsoleMixes, ProblemsAreListedByLineAndNothingIsWritten) {
    const std::string antes = hostQuery("select descricao from korva_pcp.mix_corte where id_mix_corte = " + mix);
    const std::string texto = kCab + mix + ";MUDOU;V;A;0;" + cco + ";" + d1 + ";;50;0;;0\r\n" + ";NOVO;B;A;0;" + d1 +
                              ";NAO-EXISTE;;;0;;0\r\n";
    EXPECT_EQ(importa(texto), 1);
    EXPECT_EQ(err.str(),
              "line\tcolumn\tproblem\tfix\n"
              "2\tPercentual\tThe mix's percentages total 50,00; in V and T they must total 100,00\t"
              "Adjust the percentages on the mix's lines\n"
              "3\tProdutos Origem\tProduct \"" +
                  d1 +
                  "\" is not CCO and cannot be an origin product\t"
                  "Use a product classified CCO\n"
                  "3\tProduto Derivado\tProduct \"NAO-EXISTE\" does not exist\tCorrect the product code\n"
                  "3 problems; nothing was written\n");
    EXPECT_EQ(hostQuery("select descricao from korva_pcp.mix_corte where id_mix_corte = " + mix), antes);
    EXPECT_EQ(rowCount("korva_pcp.mix_corte", "descricao = 'NOVO'"), 0);
}

// The derived rows' key sequence gone: the import fails on its first new
// derived row, after the mix's own row was changed; nothing of it stays.
TEST_F(ConsoleMixes, AFailedWriteLeavesEveryMixAsItWas) {
    // The state is recorded before the sequence is removed, for comparison after the failed
    // import.
    const std::string antes = hostQuery("select descricao from korva_pcp.mix_corte where id_mix_corte = " + mix);
    const int mixes = rowCount("korva_pcp.mix_corte");
    const int historico = rowCount("korva_pcp.mix_corte_historico");
    if (server) {
        PGconn* c = PQconnectdb(server->ownerUri().c_str());  // only the owner drops the plant's objects
        PGresult* r = PQexec(c, "DROP SEQUENCE \"KORVA_PCP\".\"SQ_MIX_CORTE_DERIVADO\"");
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    } else {
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
        // In the SQLite file a sequence is a row, so deleting it has the effect that DROP SEQUENCE
        // has on the server.
        ASSERT_EQ(sqlite3_exec(c, "DELETE FROM KORVA_SEQUENCES WHERE NAME = 'KORVA_PCP.SQ_MIX_CORTE_DERIVADO'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(c);
    }
    // The new mix comes first and has no derived product, so it does not need the missing
    // sequence. The second mix does, and fails. The first has to disappear as well, since the
    // import is one transaction.
    const std::string texto =
        kCab + ";NOVO ANTES;B;A;0;" + cco + ";;;;;;\r\n" + mix + ";MUDOU;B;A;0;" + cco + ";" + d1 + ";;;0;;0\r\n";
    EXPECT_EQ(importa(texto), 1);
    // The error names the sequence, which shows that the import failed at the intended step and
    // not earlier.
    EXPECT_NE(err.str().find("SQ_MIX_CORTE_DERIVADO"), std::string::npos) << err.str();
    EXPECT_EQ(hostQuery("select descricao from korva_pcp.mix_corte where id_mix_corte = " + mix), antes);
    // A count higher by one would mean that the new mix had stayed behind.
    EXPECT_EQ(rowCount("korva_pcp.mix_corte"), mixes);
    EXPECT_EQ(rowCount("korva_pcp.mix_corte_historico"), historico);
}

TEST_F(ConsoleMixes, ArgumentsGoAlone) {
    // A dry run without an import is refused, and so is an import without its file name. The null
    // at the end of each row marks where its arguments stop.
    const char* casos[][4] = {
        {"--db", "x.db", "--dry-run", nullptr},
        {"--db", "x.db", "--import-mixes", nullptr},
    };
    for (auto& c : casos) {
        int argc = 0;
        while (c[argc]) ++argc;
        // The program's name has to come first, as in a real command line, so the three arguments
        // of each case become four.
        std::vector<char*> argv = {const_cast<char*>("korva-sql")};
        for (int k = 0; k < argc; ++k) argv.push_back(const_cast<char*>(c[k]));
        EXPECT_THROW(parseArguments(static_cast<int>(argv.size()), argv.data()), std::invalid_argument);
    }
    // A statement to run and an export cannot be asked for together, although each is complete by
    // itself.
    char* comSql[] = {const_cast<char*>("korva-sql"), const_cast<char*>("--db"),
                      const_cast<char*>("x.db"),      const_cast<char*>("-e"),
                      const_cast<char*>("select 1"),  const_cast<char*>("--export-mixes"),
                      const_cast<char*>("f.csv")};
    EXPECT_THROW(parseArguments(7, comSql), std::invalid_argument);
}

}  // namespace
