// The cut-mix list on a big plant against the demo plant, in the same run:
// opening and closing the list, and reading it again ("Localiza"), must
// cost about the same whatever the number of mixes and derived rows.
//
//   QT_QPA_PLATFORM=offscreen bench_lista_mix [MIXES]     (default 20000)
//
// The big plant is the demo plant plus MIXES mixes of ten derived rows each
// (20 008 mixes and 200 039 derived rows by default), a seventh of them
// not totalling 100,00. On the embedded engine always; on the server too
// when KORVA_PG_TEST_URI names one (scripts/pg-test-cluster.sh start).
// Prints the medians and the ratio big / demo per engine; the target is 1.5.
// The demo plant's eight mixes fill a fraction of the grid, which a big
// plant fills with a page of rows: the ratio against a plant of 200 mixes
// (a full page, the same ten derived rows each) is printed too, what the
// plant's size alone costs.

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/cutmix/mix_corte.h"
#include "korva/erp/erp.h"
#include "korva/erp/pg_plant.h"
#include "korva/korva_plugin.h"
#include "korva/session/library_database.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kRolePassword = "BENCHROLEPASSWORD";
constexpr int kPage = 200;

void pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The mixes and their derived rows, in the embedded engine's or the
// server's names; ten products from the demo catalogue.
std::string mixesSql(int mixes, bool server) {
    const std::string n = server ? "generate_series(1, " + std::to_string(mixes) + ") i" : "n";
    const std::string head = server ? ""
                                    : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                          std::to_string(mixes) + ") ";
    const std::string mix = server ? "\"KORVA_PCP\".\"MIX_CORTE\"" : "KORVA_PCP__MIX_CORTE";
    const std::string der = server ? "\"KORVA_PCP\".\"MIX_CORTE_DERIVADO\"" : "KORVA_PCP__MIX_CORTE_DERIVADO";
    const std::string prod = server ? "\"KORVA_VEN\".\"PRODUTO\"" : "KORVA_VEN__PRODUTO";
    auto q = [&](const char* c) { return server ? "\"" + std::string(c) + "\"" : std::string(c); };
    return head + "INSERT INTO " + mix + " (" + q("ID_MIX_CORTE") + ", " + q("DESCRICAO") + ", " + q("FORMA_PESAGEM") +
           ", " + q("INCLUIR_ETIQUETAS_IRMAS") + ", " + q("LEITURA_ENTRADA") +
           ") SELECT 100000 + i, 'MIX ' || i, CASE i % 3 WHEN 0 THEN 'B' WHEN 1 THEN 'V' ELSE 'T' END, 0, 'A' FROM " +
           n + ";\n" + head + (server ? "" : ", ") + (server ? "WITH " : "") + "p AS (SELECT " +
           q("SEQUENCIAL_PRODUTO") + " s, row_number() OVER (ORDER BY " + q("SEQUENCIAL_PRODUTO") + ") k FROM " + prod +
           " ORDER BY " + q("SEQUENCIAL_PRODUTO") + " LIMIT 10) INSERT INTO " + der + " (" +
           q("ID_MIX_CORTE_DERIVADO") + ", " + q("ID_MIX_CORTE") + ", " + q("SEQUENCIAL_PRODUTO") + ", " +
           q("REUTILIZA_ETIQUETA") + ", " + q("PERCENTUAL_PESO_ENTRADA") + ", " + q("PALETIZAR") +
           ") SELECT 1000000 + i * 10 + k, 100000 + i, s, 0, CASE WHEN i % 7 = 0 THEN 9.5 ELSE 10 END, 0 FROM " + n +
           ", p;\nANALYZE;";
}

void sqliteExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    char* err = nullptr;
    const int rc = sqlite3_exec(db, ("BEGIN;" + sql + "COMMIT;").c_str(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(message);
}

void pgExec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const auto status = PQresultStatus(r);
    const std::string message = PQerrorMessage(c);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + message);
}

std::string uriFor(const std::string& server, const std::string& database) {
    auto scheme = server.find("://");
    auto slash = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    auto query = server.find('?', slash);
    return server.substr(0, slash + 1) + database + (query == std::string::npos ? "" : server.substr(query));
}

struct Plant {
    std::string address;
    korva_db* handle = nullptr;
};

Plant open(const std::string& address) {
    char err[512] = "";
    Plant p{address, korva_db_open(address.c_str(), 0, err, sizeof err)};
    if (!p.handle) throw std::runtime_error(err);
    const char* names[] = {"c_value"};
    for (const auto& [name, value, order] :
         {std::tuple{"USUARIO", "ADMIN", "1"}, std::tuple{"TELA", "F_MixCorte", "2"}}) {
        const std::string sql = std::string("insert into korva.korva_session (name, c_value, n_value) values ('") +
                                name + "', :c_value, " + order + ")";
        const char* values[] = {value};
        if (korva_db_exec(p.handle, sql.c_str(), 1, names, values, err, sizeof err) != 0) throw std::runtime_error(err);
    }
    return p;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Times {
    double openClose, reread;
};

// The list opened, shown and closed; then opened once more and read again
// (what "Localiza", New and Alter do) several times.
Times measure(Plant& plant, int runs) {
    korva::session::DeploymentSettings settings;
    settings.serverName = plant.address;
    settings.rolePassword = kRolePassword;
    korva::session::LibraryDatabase library(settings);
    library.Database1().attach(plant.handle);
    std::vector<double> openClose, reread;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        auto* browse = korva::widgets::Application::instance().createForm<korva::cutmix::TF_MixCorte>();
        browse->showForm();
        pump();
        browse->free();
        pump();
        openClose.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    auto* browse = korva::widgets::Application::instance().createForm<korva::cutmix::TF_MixCorte>();
    browse->showForm();
    pump();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        browse->B_Localiza->click();
        pump();
        reread.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    browse->free();
    pump();
    library.Database1().detach();
    return {median(openClose), median(reread)};
}

// Demo and big alternate, so that load from elsewhere falls on both.
bool compare(const char* engine, const char* baseline, Plant& demo, Plant& big) {
    std::vector<double> dOpen, bOpen, dReread, bReread;
    for (int round = 0; round < 5; ++round) {
        const Times d = measure(demo, 5), b = measure(big, 5);
        dOpen.push_back(d.openClose);
        bOpen.push_back(b.openClose);
        dReread.push_back(d.reread);
        bReread.push_back(b.reread);
    }
    const double o = median(bOpen) / median(dOpen), r = median(bReread) / median(dReread);
    std::printf("%-10s %-10s %-16s %9.2fms %9.2fms %7.2f\n", engine, baseline, "open and close", median(dOpen),
                median(bOpen), o);
    std::printf("%-10s %-10s %-16s %9.2fms %9.2fms %7.2f\n", engine, baseline, "read again", median(dReread),
                median(bReread), r);
    std::fflush(stdout);
    return o <= 1.5 && r <= 1.5;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mixes = argc > 1 ? std::atoi(argv[1]) : 20000;
    korva::erp::install();
    const auto dir = std::filesystem::temp_directory_path() / ("korva-bench-lista-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    bool ok = true;
    std::printf("%-10s %-10s %-16s %11s %11s %7s  (target 1.5)\n", "engine", "baseline", "list", "baseline", "big",
                "ratio");
    try {
        const std::string demoPath = (dir / "demo.db").string(), pagePath = (dir / "page.db").string(),
                          bigPath = (dir / "big.db").string();
        korva::erp::createPlantDatabase(demoPath, {kRolePassword, true});
        korva::erp::createPlantDatabase(pagePath, {kRolePassword, true});
        korva::erp::createPlantDatabase(bigPath, {kRolePassword, true});
        sqliteExec(pagePath, mixesSql(kPage, false));
        sqliteExec(bigPath, mixesSql(mixes, false));
        Plant demo = open(demoPath), page = open(pagePath), big = open(bigPath);
        ok = compare("embedded", "demo", demo, big) && ok;
        compare("embedded", "page", page, big);
        for (Plant* p : {&demo, &page, &big}) korva_db_close(p->handle);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "embedded: %s\n", e.what());
        ok = false;
    }
    const char* server = std::getenv("KORVA_PG_TEST_URI");
    if (server && *server) {
        const std::string suffix = std::to_string(getpid());
        PGconn* admin = PQconnectdb(server);
        try {
            std::vector<Plant> plants;
            for (const char* name : {"demo", "page", "big"}) {
                const std::string db = std::string("korva_bench_lista_") + name + "_" + suffix;
                pgExec(admin, "CREATE DATABASE " + db);
                const std::string uri = uriFor(server, db);
                PGconn* c = PQconnectdb(uri.c_str());
                korva::erp::createPgPlantDatabase(c, {kRolePassword, true});
                if (std::string(name) != "demo") pgExec(c, mixesSql(std::string(name) == "big" ? mixes : kPage, true));
                PQfinish(c);
                plants.push_back(open(uri));
            }
            ok = compare("server", "demo", plants[0], plants[2]) && ok;
            compare("server", "page", plants[1], plants[2]);
            for (Plant& p : plants) korva_db_close(p.handle);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "server: %s\n", e.what());
            ok = false;
        }
        for (const char* name : {"demo", "page", "big"})
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS korva_bench_lista_" + std::string(name) + "_" + suffix +
                                   " WITH (FORCE)")
                                      .c_str()));
        PQfinish(admin);
    } else {
        std::printf("server: skipped (no KORVA_PG_TEST_URI)\n");
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
