// Opening a grid over a million products against opening it over a hundred,
// in the same run: the grid reads rows as it shows them, so the two must cost
// about the same.
//
//   QT_QPA_PLATFORM=offscreen bench_grid [ROWS]      (default 1000000)

#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"

namespace {

using Clock = std::chrono::steady_clock;

// Copies share the same handle and nothing here frees it; main passes each one to freeHandle once.
struct Plant {
    std::string path;
    korva_db* handle = nullptr;
};

// The local conn ends with this function, so from then on the returned handle is what keeps the
// connection open.
Plant makePlant(const std::filesystem::path& dir, const char* name, int products) {
    Plant p{(dir / name).string(), nullptr};
    korva::erp::createPlantDatabase(p.path, {"BENCHROLEPASSWORD", false});
    auto conn = korva::dataset::openSqlite(p.path);
    korva::erp::generateProducts(korva::dataset::nativeHandle(*conn), products, 1);
    p.handle = korva::dataset::newHandle(conn);
    return p;
}

// The two figures belong together: the time depends on the machine, while the row count shows
// whether the grid read more than it needed.
struct Opened {
    double ms;
    std::size_t rowsRead;
};

// Time from opening the query to the grid's first paint, and the rows read.
Opened openGrid(korva::dataset::Database& db, korva_db* handle) {
    // Attached before the clock starts, so only the query and the grid are timed. The same
    // Database serves both plants in turn, which is why each call must detach before it returns.
    db.attach(handle);
    auto start = Clock::now();
    korva::dataset::Query q("Data_Base");
    q.setSql(std::vector<std::string>{"SELECT P.CODIGO_PRODUTO, P.DESCRICAO, P.TIPO_CLASSIFICACAO",
                                      "  FROM KORVA_VEN.PRODUTO P", " ORDER BY P.CODIGO_PRODUTO"});
    q.open();
    korva::widgets::DataSource source;
    source.setDataSet(&q);
    korva::widgets::GridView grid;
    // A fixed size gives both plants the same room for rows, so their row counts can be compared.
    grid.resize(800, 600);
    grid.addColumn("colCodigo", "CODIGO_PRODUTO", "Código", 100);
    grid.addColumn("colDescricao", "DESCRICAO", "Descrição", 400);
    grid.addColumn("colTipo", "TIPO_CLASSIFICACAO", "Tipo", 80);
    grid.setDataSource(&source);
    grid.show();
    QApplication::processEvents();
    // show() leaves painting to the event loop; repaint() paints at once, so the sample includes a
    // finished paint.
    grid.repaint();
    QApplication::processEvents();
    // Braced initializers run left to right, so the clock is read first, and the row count is
    // taken while the query is still open.
    Opened o{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), q.fetchedFromEngine()};
    // The grid's source drops the query before it closes, and the query closes while its database
    // is still attached; the destructors would run only after detach().
    source.setDataSet(nullptr);
    q.close();
    db.detach();
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int big = argc > 1 ? std::atoi(argv[1]) : 1000000;
    auto dir = std::filesystem::temp_directory_path() / ("korva-bench-grid-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    korva::erp::install();
    std::printf("generating 100 and %d products...\n", big);
    Plant small = makePlant(dir, "small.db", 100);
    Plant large = makePlant(dir, "large.db", big);
    korva::dataset::Database db("Data_Base");

    std::vector<double> ts, tl;
    std::size_t rs = 0, rl = 0;
    // Small and large alternate, so a slow spell of the machine falls on both. The times are
    // collected for a median, while the row counts keep the last round's values.
    for (int i = 0; i < 7; ++i) {
        auto s = openGrid(db, small.handle);
        auto l = openGrid(db, large.handle);
        ts.push_back(s.ms);
        tl.push_back(l.ms);
        rs = s.rowsRead;
        rl = l.rowsRead;
    }
    std::sort(ts.begin(), ts.end());
    std::sort(tl.begin(), tl.end());
    // Seven sorted samples give index 3, the fourth.
    const double ms = ts[ts.size() / 2], ml = tl[tl.size() / 2];
    std::printf("%-34s %10s %10s\n", "grid opened over", "time", "rows read");
    std::printf("%-34s %8.2fms %10zu\n", "100 products", ms, rs);
    std::printf("%-34s %8.2fms %10zu\n", (std::to_string(big) + " products").c_str(), ml, rl);
    std::printf("ratio large/small: %.2f (target: about 1)\n", ml / ms);
    std::fflush(stdout);

    korva::dataset::freeHandle(small.handle);
    korva::dataset::freeHandle(large.handle);
    std::filesystem::remove_all(dir);
    return 0;
}
