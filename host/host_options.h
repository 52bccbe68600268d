/*
 * Holds what one run of the host was asked for, with a default for whatever the command line
 * leaves out. parseHostOptions fills it once, and the session then only reads it. With no
 * arguments the host opens plant.db as ADMIN in company 1, in Portuguese and modal.
 */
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
    // Has no effect when open is set: the demonstration call does not receive it.
    bool modal = true;
    // Unset means no script is started; an empty file name still counts as set and reaches the
    // library.
    std::optional<std::string> script;
    // A demonstration screen or dialog to open in place of the cut-mix screen.
    std::optional<std::string> open;
    // Not empty when set by the parser, since "" would tell the library to print normally.
    std::optional<std::string> printTo;
};

// The names --open accepts.
inline constexpr const char* kDemoNames[] = {
    "F_Produtos",        "F_PesquisaGlobal",        "F_PesquisaGlobal2",
    "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_PesquisaGlobal5Report-multi"};

// Throws std::invalid_argument with a message for the user.
HostOptions parseHostOptions(const std::vector<std::string>& args);

// Printed after the message for a bad option. The --open names repeat kDemoNames, so a new one has
// to be added in both.
inline constexpr const char* kHostUsage =
    "usage: korva-host [--db FILE] [--lang 1|2|3] [--user NAME] [--company N] [--non-modal] [--script FILE]\n"
    "                  [--open NAME] [--print-to FILE.pdf]\n"
    "  Opens (creating it with demo data when missing) the plant database FILE, starts a session\n"
    "  for user NAME (default ADMIN) in company N (default 1) and language 1 Portuguese,\n"
    "  2 Spanish, 3 English, and opens the cut-mix screen, modal unless --non-modal.\n"
    "  --script FILE drives the windows with the commands in FILE; the exit status is 0 when\n"
    "  every command held, 1 otherwise. The library is libkorva_cutmix.so beside this program,\n"
    "  or the file named by KORVA_PLUGIN.\n"
    "  --print-to FILE.pdf writes every print of the session (listings, reports) to that PDF\n"
    "  file instead of previewing or printing it.\n"
    "  --open NAME demonstrates, over the demo products, a framework window that the cut-mix\n"
    "  screen never opens, in its place: F_Produtos (a list with Filter and Print),\n"
    "  F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report or\n"
    "  F_PesquisaGlobal5Report-multi; a dialog prints what it returned (value=TEXT, or\n"
    "  list=none / list=N and N lines item=TEXT).\n";
