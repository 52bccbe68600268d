// The listing against a plain QPdfWriter loop, and the preview's first page.
//
// 1. A listing of ROWS products to PDF (the grid's columns on the report
//    frame) against a loop that paints the same cells with the same fonts
//    straight into a QPdfWriter, page by page. Each runs in a child process of
//    its own so that its peak memory can be read; both read the rows through
//    the same dataset query. Targets: time within 1.5x, peak memory within 2x.
// 2. The preview window's first page over ROWS products against 100: the
//    first page must not wait for the last. Target: within 2x.
//
//   QT_QPA_PLATFORM=offscreen bench_report [ROWS]      (default 100000)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/report/layout.h"
#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/reports/listagem5.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace report = korva::report;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Runs in the parent before any child starts, so that neither creating the plant nor generating
// its products enters a measured time or a child's peak memory.
void makePlant(const std::string& path, int products) {
    korva::erp::createPlantDatabase(path, {"BENCHROLEPASSWORD", false});
    auto conn = korva::dataset::openSqlite(path);
    korva::erp::generateProducts(korva::dataset::nativeHandle(*conn), products, 1);
}

// Shared by the listing, the plain loop and the preview, and ordered by the product's sequence
// number, so that they all read the same rows in the same order.
const std::vector<std::string> kSql = {"SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.UNIDADE",
                                       "  FROM KORVA_VEN.PRODUTO P", " ORDER BY P.SEQUENCIAL_PRODUTO"};

// The field must be a column of kSql, where the plain loop looks it up by name. Widths are in
// 96ths of an inch, which the plain loop scales to the writer's resolution.
struct Columns {
    const char* field;
    const char* caption;
    int width;
};
const Columns kColumns[] = {{"SEQUENCIAL_PRODUTO", "Sequencial", 80},
                            {"CODIGO_PRODUTO", "Código", 90},
                            {"DESCRICAO", "Descrição", 400},
                            {"UNIDADE", "Unid.", 50}};

// The listing through the report engine, as Print on a browse screen makes it.
void listing(korva::dataset::Query& q, const QString& pdf) {
    // The grid reads through the source and the source through the query. Locals go in reverse
    // order, so the report goes first, then the grid, then the source, while the caller's query
    // outlives them.
    korva::widgets::DataSource source;
    source.setDataSet(&q);
    korva::widgets::GridView grid;
    grid.setDataSource(&source);
    int n = 0;
    for (const Columns& c : kColumns)
        grid.addColumn(QStringLiteral("c%1").arg(++n), c.field, QString::fromUtf8(c.caption), c.width);
    korva::reports::TF_Listagem5 l;
    // The columns must be in the grid by now, since the report is built from it.
    l.CriaRelatorio(grid);
    l.setTitle(QStringLiteral("Listagem Produtos"));
    report::writePdf(l.report, pdf);
}

// The same cells painted by hand: fixed rows per page, the title and column
// titles on each page, the same fonts, the same rows read from the query.
void plainLoop(korva::dataset::Query& q, const QString& pdf) {
    QPdfWriter w(pdf);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the origin is the corner of the paper, and the 10 mm in x0 and y0 are the
    // only border. Size and margins are set before the painter starts so that they hold for the
    // first page too.
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer and so destroyed before it; finishing the document this way falls
    // inside the time that child() measures.
    QPainter p(&w);
    // 1200 dots over 96 units gives 12.5 dots per unit, so a row 17 units high takes 212.5 dots.
    const double s = 1200.0 / 96.0;
    const QFont font = report::qtFont({}, 96), bold = report::qtFont({QStringLiteral("Arial"), 10, true}, 96),
                title = report::qtFont({QStringLiteral("Arial"), 14}, 96);
    std::vector<int> fields;
    // Looked up once, in the order of kColumns, to spare a search by name for each cell.
    for (const Columns& c : kColumns) fields.push_back(static_cast<int>(q.fieldByName(c.field).index()));
    const double x0 = report::mm(10), y0 = report::mm(10);
    // Rows start at y0 + 86 and are 17 high: 54 of them end at y0 + 1004, just above the footer at
    // y0 + 1010. One more would run into it.
    constexpr int kRowsPerPage = 54;
    for (std::size_t row = 0; q.rowExists(row); ++row) {
        const int onPage = static_cast<int>(row % kRowsPerPage);
        if (onPage == 0) {
            // The writer already starts on a page, so row 0 must not ask for another.
            if (row > 0) w.newPage();
            p.setFont(title);
            p.drawText(QRectF((x0 + 400) * s, (y0 + 40) * s, 318 * s, 24 * s), Qt::AlignRight, "Listagem Produtos");
            p.setFont(bold);
            double x = x0 + 1;
            for (const Columns& c : kColumns) {
                p.drawText(QRectF(x * s, (y0 + 68) * s, c.width * s, 16 * s), Qt::AlignRight,
                           QString::fromUtf8(c.caption));
                x += c.width + 10;
            }
            // The painter keeps its font, so leaving the bold one set would carry it into the
            // footer and the rows.
            p.setFont(font);
            p.drawText(QRectF(x0 * s, (y0 + 1010) * s, 300 * s, 16 * s), 0,
                       QStringLiteral(" KORVA - Sistemas Corporativos"));
            p.drawText(QRectF((x0 + 624) * s, (y0 + 1010) * s, 90 * s, 16 * s), 0,
                       QStringLiteral("Página: %1").arg(row / kRowsPerPage + 1));
        }
        const auto& record = q.row(row);
        double x = x0 + 1;
        const double y = y0 + 86 + onPage * 17;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QRectF box(x * s, (y + 1) * s, kColumns[i].width * s, 16 * s);
            p.save();
            // Cuts long text at the column's edge. Without the save and restore, the last cell's
            // clip would still hold when the next page's titles are painted.
            p.setClipRect(box);
            p.drawText(box, Qt::AlignRight, QString::fromStdString(record.values[fields[i]].toString()));
            p.restore();
            x += kColumns[i].width + 10;
        }
    }
}

// Child: runs one of the two and prints its time in milliseconds.
int child(const std::string& mode, const std::string& db, const std::string& pdf) {
    korva::erp::install();
    auto conn = korva::dataset::openSqlite(db);
    korva_db* handle = korva::dataset::newHandle(conn);
    korva::dataset::Database database("Data_Base");
    database.attach(handle);
    korva::dataset::Query q("Data_Base");
    q.setSql(kSql);
    // Starting the application and opening the database are left out; opening the query and
    // writing the PDF are counted, for both modes.
    const auto start = Clock::now();
    q.open();
    if (mode == "listing")
        listing(q, QString::fromStdString(pdf));
    else
        plainLoop(q, QString::fromStdString(pdf));
    // The parent parses this number from the start of the child's standard output, so nothing else
    // may be printed before it.
    std::printf("%.3f\n", msSince(start));
    q.close();
    database.detach();
    korva::dataset::freeHandle(handle);
    return 0;
}

struct Run {
    double ms;
    long peakKb;
};

// Starts this same program again with --child, reads the time from a pipe and takes the peak
// memory from the system's accounting for that one process.
Run runChild(const char* self, const char* mode, const std::string& db, const std::string& pdf) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(self, self, "--child", mode, db.c_str(), pdf.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves alone the copy of the parent's output buffers,
        // which a normal exit would print a second time.
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the output.
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // A child killed by a signal counts as failed too, and its output is not parsed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("child ") + mode + " failed");
    return {std::stod(text), usage.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// From opening the preview to its first page painted.
double previewFirstPage(korva_db* handle) {
    korva::dataset::Database database("Data_Base");
    database.attach(handle);
    korva::dataset::Query q("Data_Base");
    q.setSql(kSql);
    // Started before the query opens, so a query that read all its rows at once would show up in
    // the large plant's time.
    const auto start = Clock::now();
    q.open();
    korva::widgets::DataSource source;
    source.setDataSet(&q);
    korva::widgets::GridView grid;
    grid.setDataSource(&source);
    int n = 0;
    for (const Columns& c : kColumns)
        grid.addColumn(QStringLiteral("c%1").arg(++n), c.field, QString::fromUtf8(c.caption), c.width);
    double ms = 0;
    {
        // The inner block ends the report before the source lets go of the query and the query is
        // closed.
        korva::reports::TF_Listagem5 l;
        l.CriaRelatorio(grid);
        auto* w = new report::PreviewWindow(l.report);
        if (w->pageCount() < 1) throw std::runtime_error("no first page");
        // Taken before the window is freed, so that closing it is not counted.
        ms = msSince(start);
        w->free();
    }
    source.setDataSet(nullptr);
    q.close();
    database.detach();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after the QApplication because the child also needs it for fonts and the grid. Five
    // arguments are the program, --child, the mode, the database and the PDF.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argv[3], argv[4]);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    auto dir = std::filesystem::temp_directory_path() / ("korva-bench-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A child does not inherit this: exec starts it afresh, so child() installs it again.
    korva::erp::install();
    std::printf("generating 100 and %d products...\n", rows);
    const std::string small = (dir / "small.db").string(), large = (dir / "large.db").string();
    makePlant(small, 100);
    makePlant(large, rows);

    std::vector<double> tl, tp;
    long ml = 0, mp = 0;
    // The two take turns, so that load from elsewhere falls on both. Times are compared by the
    // median of three, memory by the highest peak.
    for (int i = 0; i < 3; ++i) {
        const Run l = runChild(argv[0], "listing", large, (dir / "listing.pdf").string());
        const Run p = runChild(argv[0], "plain", large, (dir / "plain.pdf").string());
        tl.push_back(l.ms);
        tp.push_back(p.ms);
        ml = std::max(ml, l.peakKb);
        mp = std::max(mp, p.peakKb);
    }
    // Each round writes to the same two names, so these are the files of the last round, in whole
    // KiB.
    const auto sizeOf = [&](const char* f) { return std::filesystem::file_size(dir / f) / 1024; };
    std::printf("%-40s %10s %12s %10s\n", "to PDF", "time", "peak memory", "file");
    std::printf("%-40s %8.0fms %10ldKB %8juKB\n", "listing (report engine)", median(tl), ml,
                static_cast<std::uintmax_t>(sizeOf("listing.pdf")));
    std::printf("%-40s %8.0fms %10ldKB %8juKB\n", "plain QPdfWriter loop", median(tp), mp,
                static_cast<std::uintmax_t>(sizeOf("plain.pdf")));
    std::printf("time ratio listing/plain: %.2f (target: within 1.5)\n", median(tl) / median(tp));
    std::printf("peak memory ratio listing/plain: %.2f (target: within 2)\n",
                static_cast<double>(ml) / static_cast<double>(mp));

    auto smallConn = korva::dataset::openSqlite(small);
    auto largeConn = korva::dataset::openSqlite(large);
    korva_db* hs = korva::dataset::newHandle(smallConn);
    korva_db* hl = korva::dataset::newHandle(largeConn);
    std::vector<double> fs, fl;
    for (int i = 0; i < 7; ++i) {
        // Both handles serve all seven rounds; each call attaches its handle to a new Database and
        // detaches it at the end.
        fs.push_back(previewFirstPage(hs));
        fl.push_back(previewFirstPage(hl));
    }
    std::printf("%-40s %8.2fms\n", "preview first page, 100 rows", median(fs));
    std::printf("%-40s %8.2fms\n", ("preview first page, " + std::to_string(rows) + " rows").c_str(), median(fl));
    std::printf("first page ratio large/small: %.2f (target: within 2)\n", median(fl) / median(fs));
    std::fflush(stdout);
    // The handles are released before the directory with their database files is removed.
    korva::dataset::freeHandle(hs);
    korva::dataset::freeHandle(hl);
    std::filesystem::remove_all(dir);
    return 0;
}
