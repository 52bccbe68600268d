#pragma once
// Where a plant's deployment keeps the database account, its password, the
// server (for the embedded engine: the plant database file) and the password
// of the KORVA_USER role. Never in the code, never in a log.
//
// The passwords are secrets: they are read only by the code that uses them
// (connecting by itself, creating a plant), never at start-up, so a host that
// hands the library its own connection never has them in the library's memory.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva::session {

class DeploymentSettings {
public:
    enum class Secrets { Read, Leave };

    // Reads the settings file (KORVA_SETTINGS, else
    // $XDG_CONFIG_HOME/korva/deployment.ini, else ~/.config/korva/deployment.ini)
    // and lets the environment override it: KORVA_SERVER_NAME,
    // KORVA_USER_NAME, KORVA_PASSWORD, KORVA_ROLE_PASSWORD,
    // KORVA_LOCK_TIMEOUT, KORVA_STATEMENT_TIMEOUT. With
    // Secrets::Leave the two passwords stay empty: neither the file's nor the
    // environment's are read.
    static DeploymentSettings load(Secrets secrets = Secrets::Read);
    static std::string defaultPath();

    // The settings in a file's text ("NAME=VALUE" lines; blank lines, lines
    // starting with # ; or [ and lines without "=" are skipped; names without
    // regard to case). Nothing from the environment.
    static DeploymentSettings parse(std::string_view text, Secrets secrets = Secrets::Read);

    // The role password as configured now (file, then environment); empty
    // when none is. What the library's own connection calls when it needs it.
    static std::string readRolePassword();

    std::string serverName;
    std::string userName;
    std::string password;
    std::string rolePassword;
    // Seconds, as written (the connection checks them): how long a statement
    // waits for a row another session holds, and how long any statement may
    // run. Empty: the connection's defaults.
    std::string lockTimeout;
    std::string statementTimeout;

    // "LOCK TIMEOUT=..." and "STATEMENT TIMEOUT=..." for a connection's
    // parameter list, those that are set.
    std::vector<std::string> timeoutParams() const;

    // For a new demo plant: makes sure a role password exists, generating a
    // random one and storing it in the settings file (owner-only permissions)
    // when none is configured. The password is kept only once the file holds
    // it; when the file cannot be written it throws and the file is as before.
    void ensureRolePassword();

    std::string path;  // the settings file read (may not exist)
};

// Replaces `file` with `text` as a whole: a temporary file in the same folder,
// created owner-only, written, flushed to disk and renamed over `file`. On any
// failure the temporary file is removed, `file` is untouched and a
// std::runtime_error names the file.
void writeSettingsFile(const std::filesystem::path& file, const std::string& text);

}  // namespace korva::session
