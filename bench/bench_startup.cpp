// Start-up of the whole thing against a bare Qt program, in the same run:
// from the host starting (the library loaded, its shared objects made, the
// session synchronised) to the cut-mix list shown and closed, against a
// program that only shows a dialog with an eight-row table. Both run
// offscreen, several times each; medians of wall time and of peak memory.
//
//   bench_startup [RUNS]      (default 15)
//
// Targets: time within 2x, peak memory within 1.3x. With KORVA_PG_TEST_URI
// (scripts/pg-test-cluster.sh start) the host is measured a second time on a
// plant on that server, against two baselines: the same bare program, and a
// bare program that reads its eight rows from that plant through libpq. The
// second is the like-for-like one: a client of the server, however small,
// loads libpq (with TLS, Kerberos and LDAP behind it) and waits for the
// server's new session, and only what the library adds on top is its own.

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
    double ms;     // wall time
    double cpuMs;  // user + system time: what a busy machine distorts least
    long peakKiB;
};

double msOf(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

Run runOnce(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (int devnull = open("/dev/null", O_WRONLY); devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    return {ms, msOf(usage.ru_utime) + msOf(usage.ru_stime), usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Run measure(const std::vector<std::string>& args, int runs) {
    runOnce(args);  // warm the page cache
    std::vector<double> ms, cpu;
    std::vector<long> peak;
    for (int i = 0; i < runs; ++i) {
        const Run r = runOnce(args);
        ms.push_back(r.ms);
        cpu.push_back(r.cpuMs);
        peak.push_back(r.peakKiB);
    }
    return {median(ms), median(cpu), median(peak)};
}

void printRun(const char* what, const Run& run) {
    std::printf("%-44s %8.1fms %8.1fms %9ld KiB\n", what, run.ms, run.cpuMs, run.peakKiB);
}

void printRatios(const char* against, const Run& bare, const Run& host) {
    const double timeRatio = host.ms / bare.ms;
    const double cpuRatio = host.cpuMs / bare.cpuMs;
    const double memoryRatio = double(host.peakKiB) / double(bare.peakKiB);
    std::printf("  against %s: start-up ratio %.2f (cpu %.2f; target 2.0), peak memory ratio %.2f (target 1.3): %s\n",
                against, timeRatio, cpuRatio, memoryRatio,
                timeRatio <= 2.0 && memoryRatio <= 1.3 ? "at or under target" : "ABOVE TARGET");
}

std::string uriFor(const std::string& server, const std::string& database) {
    auto scheme = server.find("://");
    auto slash = server.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    auto query = server.find('?', slash);
    return server.substr(0, slash + 1) + database + (query == std::string::npos ? "" : server.substr(query));
}

bool run(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(conn));
    PQclear(r);
    return ok;
}

// The host on a demo plant in a database of its own on the test server.
int measureOnServer(const char* server, const std::string& script, const Run& bare, int runs) {
    const std::string name = "korva_startup_" + std::to_string(getpid());
    PGconn* admin = PQconnectdb(server);
    if (PQstatus(admin) != CONNECTION_OK || !run(admin, "CREATE DATABASE " + name)) {
        std::fprintf(stderr, "cannot reach the test server: %s", PQerrorMessage(admin));
        PQfinish(admin);
        return 1;
    }
    const std::string uri = uriFor(server, name);
    int status = 0;
    if (std::system((std::string(KORVA_SQL_TOOL) + " --db '" + uri + "' --init > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "cannot create the plant on the server\n");
        status = 1;
    } else {
        const Run barePg = measure({BARE_QT_PG_DIALOG, uri}, runs);
        const Run host = measure({KORVA_HOST, "--db", uri, "--script", script}, runs);
        printRun("bare Qt dialog, 8 rows read with libpq", barePg);
        printRun("host on the server: list shown and closed", host);
        printRatios("the bare dialog reading with libpq", barePg, host);
        printRatios("the bare dialog (no server)", bare, host);
    }
    run(admin, "DROP DATABASE " + name + " WITH (FORCE)");
    PQfinish(admin);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto dir = std::filesystem::temp_directory_path() / ("korva-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("HOME", dir.c_str(), 1);  // no settings of the developer's own
    // The script that shows and closes the list steps every millisecond
    // instead of every ten: its pauses are the measuring tool's, not the
    // library's, and the bare program has none.
    setenv("KORVA_SCRIPT_TICK_MS", "1", 1);
    const std::string db = (dir / "plant.db").string();
    const std::string script = (dir / "list.kvs").string();
    std::ofstream(script) << "wait F_MixCorte\nclick F_MixCorte.B_Sair\n";
    if (std::system((std::string(KORVA_SQL_TOOL) + " --db " + db + " --init > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "cannot create the plant database\n");
        return 1;
    }

    const Run bare = measure({BARE_QT_DIALOG}, runs);
    const Run host = measure({KORVA_HOST, "--db", db, "--script", script}, runs);
    std::printf("%-44s %10s %10s %12s\n", "program (median of runs)", "time", "cpu", "peak memory");
    printRun("bare Qt dialog with an 8-row table", bare);
    printRun("host: load, sync, list shown and closed", host);
    printRatios("the bare dialog", bare, host);
    int status = 0;
    if (const char* server = std::getenv("KORVA_PG_TEST_URI"); server && *server)
        status = measureOnServer(server, script, bare, runs);
    else
        std::printf("(on the server: skipped, no KORVA_PG_TEST_URI)\n");
    std::filesystem::remove_all(dir);
    return status;
}
