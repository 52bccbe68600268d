// Start-up of the whole thing against a bare Qt program, in the same run:
// from the host starting (the library loaded, its shared objects made, the
// session synchronised) to the cut-mix list shown and closed, against a
// program that only shows a dialog with an eight-row table. Both run
// offscreen, several times each; medians of wall time and of peak memory.
//
//   bench_startup [RUNS]      (default 15)
//
// Targets: time within 2x, peak memory within 1.3x.

#include <fcntl.h>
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
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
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

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto dir = std::filesystem::temp_directory_path() / ("korva-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("HOME", dir.c_str(), 1);  // no settings of the developer's own
    const std::string db = (dir / "plant.db").string();
    const std::string script = (dir / "list.kvs").string();
    std::ofstream(script) << "wait F_MixCorte\nclick F_MixCorte.B_Sair\n";
    if (std::system((std::string(KORVA_SQL_TOOL) + " --db " + db + " --init > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "cannot create the plant database\n");
        return 1;
    }

    const Run bare = measure({BARE_QT_DIALOG}, runs);
    const Run host = measure({KORVA_HOST, "--db", db, "--script", script}, runs);
    const double timeRatio = host.ms / bare.ms;
    const double cpuRatio = host.cpuMs / bare.cpuMs;
    const double memoryRatio = double(host.peakKiB) / double(bare.peakKiB);
    std::printf("%-44s %10s %10s %12s\n", "program (median of runs)", "time", "cpu", "peak memory");
    std::printf("%-44s %8.1fms %8.1fms %9ld KiB\n", "bare Qt dialog with an 8-row table", bare.ms, bare.cpuMs,
                bare.peakKiB);
    std::printf("%-44s %8.1fms %8.1fms %9ld KiB\n", "host: load, sync, list shown and closed", host.ms, host.cpuMs,
                host.peakKiB);
    std::printf("start-up ratio %.2f (cpu %.2f; target 2.0), peak memory ratio %.2f (target 1.3): %s\n", timeRatio,
                cpuRatio, memoryRatio, timeRatio <= 2.0 && memoryRatio <= 1.3 ? "at or under target" : "ABOVE TARGET");
    std::filesystem::remove_all(dir);
    return 0;
}
