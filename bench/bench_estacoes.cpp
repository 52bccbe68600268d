// Many workstations on one server at once: STATIONS processes (default 20),
// each signed in through a station login that holds only the plant's module
// role, run ROUNDS rounds (default 10) of the typical use through the real
// windows on a mix of their own:
//   - open the mix from the list, move half a point between two derived
//     rows (each cell stored at once, as a person edits it), save;
//   - add a derived product through the product search, remove it again,
//     save.
// Every store a person waits on (a cell, an added or removed row, a save)
// is timed. The same rounds by one station alone, in the same run and on
// the same plant, are the baseline.
//
//   bench_estacoes [STATIONS] [ROUNDS] [PAUSE_MS]   (needs KORVA_PG_TEST_URI:
//                                 eval "$(scripts/pg-test-cluster.sh start)")
//
// PAUSE_MS (default 0: flat out) is a person's pause before each timed
// step, untimed: a station at a person's pace loads the server as a plant's
// stations do, where flat out twenty stations measure mostly the CPU they
// take from each other and from the server on a small machine. Each pause
// is drawn between half and one and a half times PAUSE_MS, a sequence of
// the station's own: stations started together and pausing alike would act
// in step, every save at the same instant, as no plant's people do.
//
// Prints p50 and p99 of the stores and of the saves, the throughput in
// rounds per second, and p99 with many stations against the single
// station's p50 (target 3). Then checks every station's mix against what
// its rounds must have left: the same derived rows, shares that total
// 100,00 and equal the expected values, and exactly as many history lines
// as the lone station wrote for the same number of rounds (none lost, none
// doubled). A failed check makes the run fail.
//
// On a machine with fewer cores than stations the clients' own processing
// competes for the CPU; the figures then measure the machine as much as the
// server.

#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/erp/erp.h"
#include "korva/erp/pg_plant.h"
#include "korva/korva_plugin.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/session/library_database.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/grid_access.h"
#include "korva/widgets/message_dlg.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kRolePassword = "BENCHROLEPASSWORD";
constexpr const char* kStation = "korva_bench_station";
constexpr int kFirstMix = 300000;

void pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

std::string uriFor(const std::string& server, const std::string& database, const std::string& user = "") {
    auto scheme = server.find("://");
    auto slash = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    auto query = server.find('?', slash);
    std::string params = query == std::string::npos ? "" : server.substr(query + 1);
    if (!user.empty()) {
        std::string kept;
        std::istringstream items(params);
        for (std::string item; std::getline(items, item, '&');)
            if (!item.empty() && item.rfind("user=", 0) != 0) kept += (kept.empty() ? "" : "&") + item;
        params = kept + (kept.empty() ? "" : "&") + "user=" + user;
    }
    return server.substr(0, slash + 1) + database + (params.empty() ? "" : "?" + params);
}

struct Connection {
    PGconn* c;
    explicit Connection(const std::string& uri) : c(PQconnectdb(uri.c_str())) {
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string m = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error(m);
        }
    }
    ~Connection() { PQfinish(c); }
    std::string value(const std::string& sql) {
        PGresult* r = PQexec(c, sql.c_str());
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string m = PQerrorMessage(c);
            PQclear(r);
            throw std::runtime_error(sql + ": " + m);
        }
        std::string out = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return out;
    }
};

// The plant, its module role held by the station login, and STATIONS + 1
// copies of the demo's first mix (four derived rows) numbered from kFirstMix:
// the first for the lone station, one each for the others.
std::string makePlant(const std::string& server, int stations) {
    const std::string database = "korva_bench_estacoes_" + std::to_string(getpid());
    Connection admin(server);
    admin.value("CREATE DATABASE " + database + " TEMPLATE template0 ENCODING 'UTF8'");
    admin.value("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '" + std::string(kStation) +
                "') THEN CREATE ROLE " + kStation + " LOGIN; END IF; END $$");
    {
        Connection plant(uriFor(server, database));
        korva::erp::createPgPlantDatabase(plant.c, {kRolePassword, true});
        const std::string last = std::to_string(stations);
        const std::string mix = "\"KORVA_PCP\".\"MIX_CORTE\"";
        plant.value("INSERT INTO " + mix + " SELECT (jsonb_populate_record(NULL::" + mix +
                    ", to_jsonb(m) || jsonb_build_object('ID_MIX_CORTE', " + std::to_string(kFirstMix) +
                    " + i, 'DESCRICAO', 'ESTACAO ' || i))).* FROM " + mix + " m, generate_series(0, " + last +
                    ") i WHERE m.\"ID_MIX_CORTE\" = 1");
        for (const char* table : {"MIX_CORTE_ORIGEM", "MIX_CORTE_DERIVADO"}) {
            const std::string t = "\"KORVA_PCP\".\"" + std::string(table) + "\"";
            plant.value("INSERT INTO " + t + " SELECT (jsonb_populate_record(NULL::" + t +
                        ", to_jsonb(r) || jsonb_build_object('ID_" + table + "', 9000000 + i * 100 + row_number() " +
                        "OVER (PARTITION BY i ORDER BY r.\"ID_" + table + "\"), 'ID_MIX_CORTE', " +
                        std::to_string(kFirstMix) + " + i))).* FROM " + t + " r, generate_series(0, " + last +
                        ") i WHERE r.\"ID_MIX_CORTE\" = 1");
        }
        admin.value("GRANT " + korva::erp::modulePgRoleName(database) + " TO " + kStation);
    }
    return database;
}

void dropPlant(const std::string& server, const std::string& database) {
    try {
        Connection admin(server);
        admin.value("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        admin.value("DROP ROLE IF EXISTS " + korva::erp::modulePgRoleName(database));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop %s: %s\n", database.c_str(), e.what());
    }
}

// What one station's rounds measured, in milliseconds, and what went wrong.
struct Measured {
    std::vector<double> stores, saves;
    std::vector<std::string> problems;
};

// One station: signed in as the station login, the list open, ROUNDS rounds
// on mix ID. Runs in its own process.
Measured station(const std::string& address, int id, int rounds, int pauseMs) {
    Measured out;
    char err[512] = "";
    korva_db* handle = korva_db_open(address.c_str(), 0, err, sizeof err);
    if (!handle) throw std::runtime_error(err);
    const char* names[] = {"c_value"};
    for (const auto& [name, value, order] :
         {std::tuple{"USUARIO", "ADMIN", "1"}, std::tuple{"TELA", "F_MixCorte", "2"}}) {
        const std::string sql = std::string("insert into korva.korva_session (name, c_value, n_value) values ('") +
                                name + "', :c_value, " + order + ")";
        const char* values[] = {value};
        if (korva_db_exec(handle, sql.c_str(), 1, names, values, err, sizeof err) != 0) throw std::runtime_error(err);
    }
    korva::widgets::setMessageResponder([&out](const korva::widgets::MessageRequest& r) {
        if (r.kind == korva::widgets::MsgKind::Confirmation) return std::optional(korva::widgets::MsgButton::Yes);
        out.problems.push_back("message: " + r.text.toStdString());
        return std::optional(korva::widgets::MsgButton::OK);
    });
    korva::widgets::Application::instance().setExceptionHandler(
        [&out](const std::exception& e) { out.problems.push_back(std::string("error: ") + e.what()); });

    korva::session::DeploymentSettings settings;
    settings.serverName = address;
    settings.rolePassword = kRolePassword;
    korva::session::LibraryDatabase library(settings);
    library.Database1().attach(handle);
    auto* browse = korva::widgets::Application::instance().createForm<korva::cutmix::TF_MixCorte>();
    browse->showForm();
    pump();
    auto& editor = *browse->F_MixCorteDetalhe;
    std::mt19937 pace(static_cast<std::mt19937::result_type>(id));
    std::uniform_int_distribution<int> pause(pauseMs / 2, pauseMs + pauseMs / 2);
    auto timed = [&](std::vector<double>& into, const std::function<void()>& step) {
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause(pace)));
        const auto start = Clock::now();
        step();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    // Runs STEP inside the editor opened on the mix; STEP must close it.
    auto inEditor = [&](const std::function<void()>& step) {
        if (!browse->MainTable->locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})}))
            throw std::runtime_error("mix " + std::to_string(id) + " is not in the list");
        QTimer::singleShot(0, [&] {
            try {
                step();
            } catch (const std::exception& e) {
                out.problems.push_back(std::string("in the editor: ") + e.what());
            }
            if (editor.isVisible()) {
                out.problems.push_back("the editor stayed open");
                editor.QDialog::done(0);
            }
        });
        browse->B_Altera->click();
        pump();
    };
    auto* grid = editor.view_Derivados;
    const QString share = "view_DerivadosPERCENTUAL_PESO_ENTRADA";
    auto shareText = [](double v) { return QString::number(v, 'f', 2).replace('.', ','); };
    for (int round = 0; round < rounds; ++round) {
        // Half a point from the first derived row to the second, and back
        // the next round.
        const double d = round % 2 == 0 ? 0.5 : -0.5;
        inEditor([&] {
            editor.PageControl1->setCurrentIndex(1);
            pump();
            grid->setGridRow(0);
            const double first = editor.Q_Derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat();
            timed(out.stores, [&] { grid->editGridCell(share, shareText(first - d)); });
            grid->setGridRow(1);
            const double second = editor.Q_Derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat();
            timed(out.stores, [&] { grid->editGridCell(share, shareText(second + d)); });
            timed(out.saves, [&] {
                editor.B_Grava->click();
                pump();
            });
        });
        // A derived product added through the search and removed again.
        inEditor([&] {
            editor.PageControl1->setCurrentIndex(1);
            pump();
            const std::size_t rows = editor.Q_Derivados->recordCount();
            QTimer::singleShot(0, [&] {
                korva::search::TF_PesquisaGlobal5& dialog = korva::cutmix::F_PesquisaGlobal5();
                korva::dataset::Query& q = dialog.Query->query();
                if (!q.rowExists(0)) {
                    out.problems.push_back("the product search offered nothing");
                    dialog.B_Cancela->click();
                    return;
                }
                q.setRecNo(1);
                dialog.B_OK->click();
            });
            timed(out.stores, [&] {
                editor.btnInserirProdutoDerivado->click();
                pump();
            });
            if (editor.Q_Derivados->recordCount() != rows + 1) out.problems.push_back("the product was not added");
            timed(out.stores, [&] {
                editor.btnExcluirProdutoDerivado->click();
                pump();
            });
            if (editor.Q_Derivados->recordCount() != rows) out.problems.push_back("the product was not removed");
            timed(out.saves, [&] {
                editor.B_Grava->click();
                pump();
            });
        });
    }
    browse->free();
    pump();
    library.Database1().detach();
    korva_db_close(handle);
    return out;
}

// Runs STATIONS station processes side by side on mixes FIRST, FIRST+1, ...
// and gathers what they measured (through a file each: a child's Qt and
// database state never reach the parent).
Measured runStations(const std::string& address, int first, int stations, int rounds, int pauseMs,
                     double& wallSeconds) {
    const std::string dir = "/tmp/korva-bench-estacoes-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::vector<pid_t> children;
    const auto start = Clock::now();
    for (int s = 0; s < stations; ++s) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            std::ofstream file(dir + "/" + std::to_string(s));
            try {
                int argc = 1;
                char name[] = "bench_estacoes";
                char* argv[] = {name, nullptr};
                QApplication app(argc, argv);
                korva::erp::install();
                const Measured m = station(address, first + s, rounds, pauseMs);
                for (double v : m.stores) file << "store " << v << "\n";
                for (double v : m.saves) file << "save " << v << "\n";
                for (const auto& p : m.problems) file << "problem station " << s << ": " << p << "\n";
            } catch (const std::exception& e) {
                file << "problem station " << s << ": " << e.what() << "\n";
                code = 1;
            }
            file.close();
            std::fflush(nullptr);
            _exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    Measured all;
    for (int s = 0; s < stations; ++s) {
        std::ifstream file(dir + "/" + std::to_string(s));
        for (std::string kind; file >> kind;) {
            if (kind == "problem") {
                std::string rest;
                std::getline(file, rest);
                all.problems.push_back(rest);
                continue;
            }
            double v = 0;
            file >> v;
            (kind == "store" ? all.stores : all.saves).push_back(v);
        }
    }
    std::filesystem::remove_all(dir);
    return all;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// What every station's mix must hold after the rounds; problems found.
std::vector<std::string> check(const std::string& ownerAddress, int stations) {
    std::vector<std::string> problems;
    Connection plant(ownerAddress);
    auto count = [&](int mix, const char* table) {
        return plant.value("SELECT count(*) FROM \"KORVA_PCP\".\"" + std::string(table) +
                           "\" WHERE \"ID_MIX_CORTE\" = " + std::to_string(mix));
    };
    auto shares = [&](int mix) {
        return plant.value(
            "SELECT string_agg(\"PERCENTUAL_PESO_ENTRADA\"::text, ' ' ORDER BY \"ID_MIX_CORTE_DERIVADO\") || ' = ' "
            "|| sum(\"PERCENTUAL_PESO_ENTRADA\") FROM \"KORVA_PCP\".\"MIX_CORTE_DERIVADO\" WHERE \"ID_MIX_CORTE\" = " +
            std::to_string(mix));
    };
    // The lone station's mix is the model: the same rounds leave the same
    // shares and write the same number of history lines.
    const std::string history = count(kFirstMix, "MIX_CORTE_HISTORICO");
    const std::string expected = shares(kFirstMix), derived = count(kFirstMix, "MIX_CORTE_DERIVADO");
    if (plant.value("SELECT sum(\"PERCENTUAL_PESO_ENTRADA\") = 100 FROM \"KORVA_PCP\".\"MIX_CORTE_DERIVADO\" "
                    "WHERE \"ID_MIX_CORTE\" = " +
                    std::to_string(kFirstMix)) != "t")
        problems.push_back("the lone station's mix does not total 100,00: " + expected);
    for (int s = 1; s <= stations; ++s) {
        const int mix = kFirstMix + s;
        if (shares(mix) != expected)
            problems.push_back("mix " + std::to_string(mix) + " holds " + shares(mix) + ", expected " + expected);
        if (count(mix, "MIX_CORTE_DERIVADO") != derived)
            problems.push_back("mix " + std::to_string(mix) + " has " + count(mix, "MIX_CORTE_DERIVADO") +
                               " derived rows, expected " + derived);
        if (count(mix, "MIX_CORTE_HISTORICO") != history)
            problems.push_back("mix " + std::to_string(mix) + " has " + count(mix, "MIX_CORTE_HISTORICO") +
                               " history lines, expected " + history + " (a save lost or doubled)");
    }
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    const char* server = std::getenv("KORVA_PG_TEST_URI");
    if (!server || !*server) {
        std::printf("bench_estacoes: no server (KORVA_PG_TEST_URI); skipped\n");
        return 0;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int stations = argc > 1 ? std::atoi(argv[1]) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int pauseMs = argc > 3 ? std::atoi(argv[3]) : 0;
    korva::erp::install();
    std::string database;
    bool ok = true;
    try {
        database = makePlant(server, stations);
        const std::string address = uriFor(server, database, kStation);
        double lonelyWall = 0, manyWall = 0;
        const Measured alone = runStations(address, kFirstMix, 1, rounds, pauseMs, lonelyWall);
        const Measured many = runStations(address, kFirstMix + 1, stations, rounds, pauseMs, manyWall);
        if (pauseMs > 0)
            std::printf("a pause of %d to %d ms before each timed step\n", pauseMs / 2, pauseMs + pauseMs / 2);
        std::printf("%-22s %10s %10s %10s %10s %12s\n", "stations", "store p50", "store p99", "save p50", "save p99",
                    "rounds/s");
        auto row = [&](const std::string& what, const Measured& m, double wall, int n) {
            std::printf("%-22s %8.1fms %8.1fms %8.1fms %8.1fms %12.2f\n", what.c_str(), percentile(m.stores, 0.5),
                        percentile(m.stores, 0.99), percentile(m.saves, 0.5), percentile(m.saves, 0.99),
                        n * rounds * 2 / wall);
        };
        row("1", alone, lonelyWall, 1);
        row(std::to_string(stations), many, manyWall, stations);
        const double ratio = percentile(many.saves, 0.99) / percentile(alone.saves, 0.5);
        std::printf("save p99 with %d stations / save p50 alone: %.2f (target 3)\n", stations, ratio);
        std::printf("store p99 with %d stations / store p50 alone: %.2f\n", stations,
                    percentile(many.stores, 0.99) / percentile(alone.stores, 0.5));
        std::vector<std::string> problems = alone.problems;
        problems.insert(problems.end(), many.problems.begin(), many.problems.end());
        for (const auto& p : check(uriFor(server, database), stations)) problems.push_back(p);
        for (const auto& p : problems) std::printf("PROBLEM %s\n", p.c_str());
        std::printf("%s: %zu saves by %d stations checked\n", problems.empty() ? "no save lost or doubled" : "FAILED",
                    many.saves.size(), stations);
        ok = problems.empty();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_estacoes: %s\n", e.what());
        ok = false;
    }
    if (!database.empty()) dropPlant(server, database);
    return ok ? 0 : 1;
}
