// The dataset layer against the raw SQLite C API, in the same run, on a
// product table of a million rows: time to the first rows of the product
// search dialog's query, and the memory those first rows cost.
//
//   bench_dataset [ROWS]      (default 1000000)
//
// Prints one ratio per case (ours / raw); the target is 1.3 or below.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/sql/oracle_adapter.h"

namespace {

using Clock = std::chrono::steady_clock;
using korva::dataset::Query;

// Ends inside the open NOT EXISTS subquery, right after "ID_MIX_CORTE = ". Whoever uses it must
// append a mix number and the closing parenthesis, as searchQuery does with "1)".
const char* kS15Prefix =
    "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\",        P.CODIGO_PRODUTO \"Código\",        P.DESCRICAO "
    "\"Descrição\"   FROM KORVA_VEN.PRODUTO P  WHERE P.TIPO_CLASSIFICACAO = 'CCO'   AND NOT EXISTS (SELECT 1      "
    "                FROM KORVA_PCP.MIX_CORTE_ORIGEM M                     WHERE M.SEQUENCIAL_PRODUTO = "
    "P.SEQUENCIAL_PRODUTO                       AND M.ID_MIX_CORTE = ";

// Wraps the prefix in an outer SELECT, so the condition and order apply to the result columns and
// must use their quoted names, such as "Descrição", not P.DESCRICAO. An empty argument adds no
// line and leaves just its marker comment. The inner ORDER BY stays in place either way.
std::vector<std::string> searchQuery(const std::string& condition, const std::string& order) {
    std::vector<std::string> lines = {"SELECT * FROM (", std::string(kS15Prefix) + "1) ORDER BY P.CODIGO_PRODUTO ASC",
                                      ")", "/* Clausula WHERE */"};
    if (!condition.empty()) lines.push_back(condition);
    lines.push_back("/* Clausula ORDER BY */");
    if (!order.empty()) lines.push_back(order);
    return lines;
}

// The newline after each line keeps the last word of one from running into the first word of the
// next.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Resident memory of this process as Linux reports it. std::stol skips the blanks after the colon
// and stops at the unit; without a VmRSS line the result is 0.
long rssKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Sorts its own copy, so the caller's order survives. The list must not be empty. Nine samples
// give index 4, the fifth smallest; an even count gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds, median of several runs after one warm-up.
double timeIt(const std::function<void()>& f, int runs = 9) {
    // Left out of the samples, since the first run also pays for filling caches.
    f();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    return median(t);
}

// Prepares, steps and finalizes on each call, so a sample holds the whole life of a statement, as
// oursFirstRows builds a new Query each time. A failed prepare ends the program, because no ratio
// could be formed without it.
void rawFirstRows(sqlite3* db, const std::string& sql, int rows) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n%s\n", sqlite3_errmsg(db), sql.c_str());
        std::exit(1);
    }
    // The row limit is tested before the step, so asking for 2 rows steps exactly twice. Reading
    // each column as text makes the raw side pay for fetching the values too.
    for (int i = 0; i < rows && sqlite3_step(st) == SQLITE_ROW; ++i)
        for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    sqlite3_finalize(st);
}

// The name is the link to the connection, so the Database called "Data_Base" in main must be
// attached first. open() already stands on the first row, hence the count from 1: 20 rows take 19
// calls of next().
void oursFirstRows(const std::vector<std::string>& lines, int rows) {
    Query q("Data_Base");
    q.setSql(lines);
    q.open();
    for (int i = 1; i < rows && !q.eof(); ++i) q.next();
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // The process id keeps the files of two simultaneous runs apart.
    auto dir = std::filesystem::temp_directory_path() / ("korva-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "plant.db").string();

    korva::erp::install();
    korva::erp::createPlantDatabase(path, {"BENCHROLEPASSWORD", false});
    auto conn = korva::dataset::openSqlite(path);
    // Borrowed from conn and valid only while that connection is open; it is not closed
    // separately. The raw and the dataset measurements thus work on one SQLite connection.
    sqlite3* raw = korva::dataset::nativeHandle(*conn);
    std::printf("generating %d products...\n", rows);
    korva::erp::generateProducts(raw, rows, 1);
    korva_db* handle = korva::dataset::newHandle(conn);
    korva::dataset::Database db("Data_Base");
    db.attach(handle);

    korva::sql::Catalogue cat;
    cat.schemas = {"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS"};

    struct Case {
        const char* name;
        std::string condition, order;
        // The same question as a person would write it for SQLite by hand.
        std::string handWritten;
    };
    // Stops before any ORDER BY so that a case can add a further AND condition and its own order.
    // With no outer SELECT here, those additions name the table's columns, such as P.DESCRICAO.
    const std::string base =
        "SELECT P.SEQUENCIAL_PRODUTO AS \"Sequencial\", P.CODIGO_PRODUTO AS \"Código\", P.DESCRICAO AS \"Descrição\" "
        "FROM KORVA_VEN__PRODUTO P WHERE P.TIPO_CLASSIFICACAO = 'CCO' AND NOT EXISTS (SELECT 1 FROM "
        "KORVA_PCP__MIX_CORTE_ORIGEM M WHERE M.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND M.ID_MIX_CORTE = 1)";
    const Case cases[] = {
        {"search, no condition", "", "", base + " ORDER BY P.CODIGO_PRODUTO"},
        {"search, WHERE Upper(\"Descrição\") LIKE '%PERNIL%'", "WHERE Upper(\"Descrição\") LIKE '%PERNIL%'", "",
         base + " AND upper(P.DESCRICAO) LIKE '%PERNIL%' ORDER BY P.CODIGO_PRODUTO"},
        {"search sorted by \"Descrição\"", "", "ORDER BY \"Descrição\" ASC", base + " ORDER BY P.DESCRICAO"},
    };

    std::printf("%-52s %5s %10s %10s %10s %7s %7s\n", "case", "rows", "raw-same", "raw-hand", "ours", "ratio",
                "vs-hand");
    bool ok = true;
    for (const Case& c : cases) {
        auto lines = searchQuery(c.condition, c.order);
        // Translated once, outside the timed calls, so the raw side runs finished SQLite text and
        // pays nothing for the translation. at(0) throws if no statement comes back.
        auto translated = korva::sql::translate(joined(lines), cat, korva::sql::Dialect::SQLite).statements.at(0).text;
        // With 2 rows the fixed cost of opening weighs most; with 20 the cost per row shows more.
        for (int n : {20, 2}) {
            double rawSame = timeIt([&] { rawFirstRows(raw, translated, n); });
            double rawHand = timeIt([&] { rawFirstRows(raw, c.handWritten, n); });
            double ours = timeIt([&] { oursFirstRows(lines, n); });
            // The limit is judged against the same translated statement; the hand-written one is
            // only reported. For example, 2.5 ms against 2.0 ms gives 1.25 and passes, while 2.7
            // ms gives 1.35 and clears ok for the rest of the run.
            double ratio = ours / rawSame;
            ok = ok && ratio <= 1.3;
            std::printf("%-52s %5d %8.2fms %8.2fms %8.2fms %7.2f %7.2f\n", c.name, n, rawSame, rawHand, ours, ratio,
                        ours / rawHand);
        }
    }

    // A title click in the search dialog: the whole catalogue re-sorted by a
    // column, first 20 rows. The database must walk an index in that order
    // rather than sort a million rows; target 5 ms.
    std::printf("\n%-52s %10s %12s %10s\n", "title click, first 20 rows", "ours", "vs unsorted", "vs 5 ms");
    // Unsorted means without an outer ORDER BY; the inner order by P.CODIGO_PRODUTO still applies.
    const double unsorted = timeIt([&] { oursFirstRows(searchQuery("", ""), 20); });
    bool sortOk = true;
    for (const char* column : {"Descrição", "Código", "Sequencial"}) {
        const std::string order = std::string("ORDER BY \"") + column + "\"";
        const double ms = timeIt([&] { oursFirstRows(searchQuery("", order), 20); });
        // An absolute limit, unlike the ratios above, so the verdict depends on the machine. One
        // column above 5 ms is enough to turn it.
        sortOk = sortOk && ms <= 5.0;
        std::printf("%-52s %8.2fms %12.1f %10.2f\n", order.c_str(), ms, ms / unsorted, ms / 5.0);
    }
    std::printf("%s\n\n", sortOk ? "title-click sorts within 5 ms" : "SOME TITLE-CLICK SORTS ABOVE 5 ms");

    // Memory of the first rows: the same open on a table a hundred times
    // smaller must cost about the same.
    auto firstRowsMemory = [&] {
        long before = rssKiB();
        Query q("Data_Base");
        q.setSql(searchQuery("", ""));
        q.open();
        for (int i = 1; i < 20; ++i) q.next();
        // Evaluated before q is destroyed, so what the open query holds is counted. It is growth
        // of resident memory, not bytes allocated: memory reused from earlier runs does not show.
        return rssKiB() - before;
    };
    long big = firstRowsMemory();
    std::printf("memory for the first 20 rows over %d products: %ld KiB (rows held by the query: 20 of %d)\n", rows,
                big, rows);
    {
        Query q("Data_Base");
        q.setSql(searchQuery("", ""));
        q.open();
        // No next() is called here, so the count is what open() alone read.
        std::printf("rows read from the engine to show the first page: %zu\n", q.fetchedFromEngine());
    }
    // The high-water mark covers the whole process, including generating the products and the
    // timed runs.
    long peak = 0;
    {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    }
    std::printf("peak resident memory of the run: %ld KiB\n", peak);
    std::printf("%s\n", ok ? "all ratios at or below 1.3" : "SOME RATIOS ABOVE 1.3");

    // The Database lets go of the handle before it is freed, and the connection goes last, so the
    // files are released before their directory is removed.
    db.detach();
    korva::dataset::freeHandle(handle);
    conn.reset();
    std::filesystem::remove_all(dir);
    return 0;
}
