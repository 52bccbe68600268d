#pragma once
// The host's command line.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct HostOptions {
    std::string db = "plant.db";
    int language = 1;
    std::string user = "ADMIN";
    int company = 1;
    bool modal = true;
    std::optional<std::string> script;
    std::optional<std::string> printTo;
};

// Throws std::invalid_argument with a message for the user.
HostOptions parseHostOptions(const std::vector<std::string>& args);

inline constexpr const char* kHostUsage =
    "usage: korva-host [--db FILE] [--lang 1|2|3] [--user NAME] [--company N] [--non-modal] [--script FILE]\n"
    "                  [--print-to FILE.pdf]\n"
    "  Opens (creating it with demo data when missing) the plant database FILE, starts a session\n"
    "  for user NAME (default ADMIN) in company N (default 1) and language 1 Portuguese,\n"
    "  2 Spanish, 3 English, and opens the cut-mix screen, modal unless --non-modal.\n"
    "  --script FILE drives the windows with the commands in FILE; the exit status is 0 when\n"
    "  every command held, 1 otherwise. --print-to FILE.pdf writes every print of the session\n"
    "  (listings, reports) to that PDF file instead of previewing or printing it. The library is libkorva_cutmix.so beside this program,\n"
    "  or the file named by KORVA_PLUGIN.\n";
