#pragma once
// Where a plant's deployment keeps the database account, its password, the
// server (for the embedded engine: the plant database file) and the password
// of the KORVA_USER role. Never in the code, never in a log.

#include <map>
#include <string>

namespace korva::session {

class DeploymentSettings {
public:
    // Reads the settings file (KORVA_SETTINGS, else
    // $XDG_CONFIG_HOME/korva/deployment.ini, else ~/.config/korva/deployment.ini)
    // and lets the environment override it: KORVA_SERVER_NAME,
    // KORVA_USER_NAME, KORVA_PASSWORD, KORVA_ROLE_PASSWORD.
    static DeploymentSettings load();
    static std::string defaultPath();

    std::string serverName;
    std::string userName;
    std::string password;
    std::string rolePassword;

    // For a new demo plant: makes sure a role password exists, generating a
    // random one and storing it in the settings file (owner-only permissions)
    // when none is configured.
    void ensureRolePassword();

    std::string path;  // the settings file read (may not exist)
};

}  // namespace korva::session
