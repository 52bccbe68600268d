// The dataset layer on PostgreSQL against raw libpq, in the same run, on a
// product table of a million rows: time to the first rows of the product
// search dialog's query, and what those first rows cost in memory; then a
// title click of that dialog (the catalogue re-sorted by a column, first 20
// rows), whose target is 5 ms.
//
//   bench_pg [ROWS]      (default 1000000)
//
// Needs a server: KORVA_PG_TEST_URI (scripts/pg-test-cluster.sh start). The
// baseline is a raw server-side cursor on the same translated text
// (BEGIN, DECLARE, FETCH 20, CLOSE, COMMIT). Prints one ratio per case
// (ours / raw); the target is 1.5 or below.

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "korva/erp/pg_plant.h"
#include "korva/sql/oracle_adapter.h"

namespace {

using Clock = std::chrono::steady_clock;
using korva::dataset::Query;

// The text breaks off inside the NOT EXISTS, with its bracket still open: whoever uses it must
// append a mix number and a closing bracket.
const char* kS15Prefix =
    "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\",        P.CODIGO_PRODUTO \"Código\",        P.DESCRICAO "
    "\"Descrição\"   FROM KORVA_VEN.PRODUTO P  WHERE P.TIPO_CLASSIFICACAO = 'CCO'   AND NOT EXISTS (SELECT 1      "
    "                FROM KORVA_PCP.MIX_CORTE_ORIGEM M                     WHERE M.SEQUENCIAL_PRODUTO = "
    "P.SEQUENCIAL_PRODUTO                       AND M.ID_MIX_CORTE = ";

// The search dialog's wrapping of S15 for mix 1.
std::vector<std::string> searchQuery(const std::string& condition, const std::string& order = {}) {
    // The 1 completes the NOT EXISTS and its bracket; the lone bracket on the next line closes the
    // derived table. The inner ORDER BY is part of the text even when no outer order is given.
    std::vector<std::string> lines = {"SELECT * FROM (", std::string(kS15Prefix) + "1) ORDER BY P.CODIGO_PRODUTO ASC",
                                      ")", "/* Clausula WHERE */"};
    // The condition brings its own WHERE keyword and can name only the quoted aliases, such as
    // "Descrição", because the outer SELECT sees no column of P.
    if (!condition.empty()) lines.push_back(condition);
    lines.push_back("/* Clausula ORDER BY */");
    if (!order.empty()) lines.push_back(order);
    return lines;
}

// Each line ends in a newline, so that the last word of one line and the first of the next stay
// apart when the translator gets a single text.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The field name includes its colon: from "VmRSS:   1234 kB" the rest of the line goes to stol,
// which skips the blanks, stops at the unit and gives 1234. Zero means that no line starts with
// the field.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Sorts its own copy, so the caller's runs keep their order. The vector must not be empty; with an
// even count the upper of the two middle values is taken.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Needs at least one run, since the median of none does not exist; with runs = 1 it returns that
// single time.
double timeIt(const std::function<void()>& f, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    return median(t);
}

// A failure ends the process with status 1. On success the result still belongs to the caller, who
// must clear it.
void check(PGconn* c, PGresult* r, const char* what) {
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s failed: %s\n", what, PQerrorMessage(c));
        std::exit(1);
    }
}

void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    check(c, r, sql.substr(0, 60).c_str());
    PQclear(r);
}

// A cursor declared without WITH HOLD lives only inside a transaction, hence the BEGIN and COMMIT
// around it. The FETCH asks for 20 rows even when rows is 2; only the number of values looked at
// changes.
void rawFirstRows(PGconn* c, const std::string& sql, int rows) {
    exec(c, "BEGIN");
    exec(c, "DECLARE raw_cursor NO SCROLL CURSOR FOR " + sql);
    PGresult* r = PQexec(c, "FETCH FORWARD 20 FROM raw_cursor");
    check(c, r, "FETCH");
    for (int i = 0; i < rows && i < PQntuples(r); ++i)
        for (int col = 0; col < PQnfields(r); ++col) (void)PQgetvalue(r, i, col);
    PQclear(r);
    exec(c, "CLOSE raw_cursor");
    exec(c, "COMMIT");
}

// After open the query already stands on row 1, so 20 rows take 19 steps. The query is destroyed
// on return, which puts its clean-up inside the measured time, as CLOSE and COMMIT are for the raw
// cursor.
void oursFirstRows(const std::vector<std::string>& lines, int rows) {
    Query q("Data_Base");
    q.setSql(lines);
    q.open();
    for (int i = 1; i < rows && !q.eof(); ++i) q.next();
}

// Replaces the database name and keeps the options: host/old?opt=1 becomes host/NAME?opt=1. The
// search for the slash starts after "://" so as not to stop at the scheme's own slashes; a slash
// must follow the host.
std::string uriFor(const std::string& server, const std::string& database) {
    auto scheme = server.find("://");
    auto slash = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    auto query = server.find('?', slash);
    return server.substr(0, slash + 1) + database + (query == std::string::npos ? "" : server.substr(query));
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const char* server = std::getenv("KORVA_PG_TEST_URI");
    if (!server || !*server) {
        std::fprintf(stderr, "bench_pg needs a server: eval \"$(scripts/pg-test-cluster.sh start)\"\n");
        return 2;
    }
    const std::string name = "korva_bench_" + std::to_string(getpid());
    // PQconnectdb reports no error by itself; a connection that failed shows up in the exec below,
    // which ends the run. This connection stays outside the new database, because PostgreSQL
    // cannot drop the one a session is connected to.
    PGconn* admin = PQconnectdb(server);
    exec(admin, "CREATE DATABASE " + name);
    const std::string uri = uriFor(server, name);

    PGconn* raw = PQconnectdb(uri.c_str());
    korva::erp::createPgPlantDatabase(raw, {"BENCHROLEPASSWORD", false});
    std::printf("generating %d products...\n", rows);
    auto started = Clock::now();
    // For g = 1 this gives code 0000001, description 'ACEM BOVINO 1' (entry 10) and class PAC
    // (entry 2). A third of the rows are CCO. PERNIL falls on multiples of 10, and those that are
    // also CCO on multiples of 30, so the LIKE case keeps one generated product in thirty. The
    // bigint cast is needed because 7919 times a million overflows an integer.
    exec(raw,
         "INSERT INTO \"KORVA_VEN\".\"PRODUTO\" (\"SEQUENCIAL_PRODUTO\", \"CODIGO_PRODUTO\", \"DESCRICAO\","
         " \"TIPO_CLASSIFICACAO\", \"UNIDADE\", \"ATIVO\")"
         " SELECT g, lpad(g::text, 7, '0'),"
         " (ARRAY['PERNIL SUINO CONGELADO','PALETA BOVINA RESFRIADA','COXA DE FRANGO','FIGADO BOVINO',"
         "'LOMBO SUINO','CARCACA BOVINA','SEBO INDUSTRIAL','PEITO DE FRANGO','COSTELA SUINA','ACEM BOVINO'])"
         "[1 + (g::bigint * 7919) % 10] || ' ' || g,"
         " (ARRAY['CCO','PAC','PAC','MIU','SUB','CCO'])[1 + g % 6], 'KG', 1"
         " FROM generate_series(1, " +
             std::to_string(rows) + ") g");
    // Gives the planner statistics on the rows just loaded; without them it would choose plans by
    // guesswork, for both sides.
    exec(raw, "ANALYZE");
    std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());

    // The queries find this database by its name, so it must exist, with its parameters set,
    // before the first of them opens.
    korva::dataset::Database db("Data_Base");
    db.setParams({"SERVER NAME=" + uri});
    korva::sql::Catalogue cat;
    cat.schemas = {"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS"};

    struct Case {
        const char* name;
        std::string condition;
    };
    const Case cases[] = {
        {"search, no condition", ""},
        {"search, WHERE Upper(\"Descrição\") LIKE '%PERNIL%'", "WHERE Upper(\"Descrição\") LIKE '%PERNIL%'"},
    };
    std::printf("%-52s %5s %10s %10s %7s\n", "case", "rows", "raw", "ours", "ratio");
    bool ok = true;
    for (const Case& c : cases) {
        auto lines = searchQuery(c.condition);
        // Translated once, outside the timed runs: the raw side is timed on the finished text,
        // while ours starts from the untranslated lines each time.
        auto translated =
            korva::sql::translate(joined(lines), cat, korva::sql::Dialect::PostgreSQL).statements.at(0).text;
        for (int n : {20, 2}) {
            // The two alternate, so that load from elsewhere on the machine
            // falls on both; the fastest run of each is compared.
            std::vector<double> rawRuns, ourRuns;
            // One untimed run of each first, so that a cold server cache does not weigh on the
            // timed ones.
            rawFirstRows(raw, translated, n);
            oursFirstRows(lines, n);
            for (int i = 0; i < 61; ++i) {
                rawRuns.push_back(timeIt([&] { rawFirstRows(raw, translated, n); }, 1));
                ourRuns.push_back(timeIt([&] { oursFirstRows(lines, n); }, 1));
            }
            const double rawMs = *std::min_element(rawRuns.begin(), rawRuns.end());
            const double ours = *std::min_element(ourRuns.begin(), ourRuns.end());
            const double ratio = ours / rawMs;
            // The verdict rests on the fastest runs; the medians are printed only to show the
            // spread.
            ok = ok && ratio <= 1.5;
            std::printf("%-52s %5d %8.3fms %8.3fms %7.2f   (medians %.3f / %.3f ms)\n", c.name, n, rawMs, ours, ratio,
                        median(rawRuns), median(ourRuns));
        }
    }

    // A title click of the search dialog: the whole catalogue re-sorted by a
    // column, first 20 rows. The server must walk an index in that order
    // rather than sort the catalogue; target 5 ms.
    std::printf("\n%-52s %10s %12s %10s\n", "title click, first 20 rows", "ours", "vs unsorted", "vs 5 ms");
    auto fastest = [](const std::function<void()>& f) {
        f();
        std::vector<double> runs;
        for (int i = 0; i < 21; ++i) runs.push_back(timeIt(f, 1));
        return *std::min_element(runs.begin(), runs.end());
    };
    // Unsorted here means without an outer ORDER BY; the inner one by product code is still in the
    // text.
    const double unsorted = fastest([&] { oursFirstRows(searchQuery(""), 20); });
    bool sortOk = true;
    for (const char* column : {"Descrição", "Código", "Sequencial"}) {
        const std::string order = std::string("ORDER BY \"") + column + "\"";
        const double ms = fastest([&] { oursFirstRows(searchQuery("", order), 20); });
        sortOk = sortOk && ms <= 5.0;
        std::printf("%-52s %8.3fms %12.1f %10.2f\n", order.c_str(), ms, ms / unsorted, ms / 5.0);
    }
    std::printf("%s\n\n", sortOk ? "title-click sorts within 5 ms" : "SOME TITLE-CLICK SORTS ABOVE 5 ms");

    // The whole result read at once (what a plain PQexec would do) for scale.
    {
        auto lines = searchQuery("");
        auto translated =
            korva::sql::translate(joined(lines), cat, korva::sql::Dialect::PostgreSQL).statements.at(0).text;
        const long before = statusKiB("VmRSS:");
        auto a = Clock::now();
        PGresult* r = PQexec(raw, translated.c_str());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
        // Read before PQclear, while libpq still holds every row of the result in memory.
        const long grown = statusKiB("VmRSS:") - before;
        std::printf("whole result by PQexec: %d rows, %.1f ms, +%ld KiB resident\n", PQntuples(r), ms, grown);
        PQclear(r);
    }
    {
        const long before = statusKiB("VmRSS:");
        Query q("Data_Base");
        q.setSql(searchQuery(""));
        q.open();
        // Nineteen steps reach row 20. The query stays open while the memory is read, so what it
        // holds is counted.
        for (int i = 1; i < 20; ++i) q.next();
        std::printf("ours, first 20 rows: %zu rows read from the server, +%ld KiB resident\n", q.fetchedFromEngine(),
                    statusKiB("VmRSS:") - before);
    }
    std::printf("%s\n", ok ? "all ratios at or below 1.5" : "SOME RATIOS ABOVE 1.5");

    // Both sessions on the benchmark's database must end before the DROP, which PostgreSQL refuses
    // while another session is connected to it.
    db.close();
    PQfinish(raw);
    exec(admin, "DROP DATABASE " + name);
    PQfinish(admin);
    // Missed targets are only printed; they do not change the exit status.
    return 0;
}
