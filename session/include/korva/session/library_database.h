#pragma once
// The library's one connection, the named database "Data_Base", with its
// design-time parameters and the steps that run when it connects by itself.

#include <functional>
#include <memory>
#include <string>

#include "korva/dataset/database.h"
#include "korva/dataset/variant.h"
#include "korva/session/deployment_settings.h"

namespace korva::session {

class LibraryDatabase {
public:
    // The role password, asked for each time the database connects by itself
    // and forgotten once the role is enabled.
    using RolePasswordSource = std::function<std::string()>;

    // The settings give the design-time parameters; their passwords are not
    // kept (the default reads none: a host that hands over its connection
    // never needs them).
    explicit LibraryDatabase(
        const DeploymentSettings& settings = DeploymentSettings::load(DeploymentSettings::Secrets::Leave),
        RolePasswordSource rolePassword = &DeploymentSettings::readRolePassword);

    korva::dataset::Database& Database1() { return *database_; }

    // Makes the given company current in the database session.
    void SetEmpresa(double codigo_empresa);

    // Runs each time Database1 connects by itself (never when a host handle is
    // adopted): enables the KORVA_USER role, sets the session's national
    // language settings and the default company.
    void Database1AfterConnect(korva::dataset::Database& db);

    // For Database1 attached to a host's handle: keeps the session rows the
    // host wrote (user, screen, language...) as they are now, and when the
    // connection is lost and comes back by itself, writes those rows back and,
    // where the session had the module role enabled, enables it again
    // (Database1AfterConnect), so that the rights, the history's user and the
    // settings read on stay those of this session.
    void keepSessionForReconnect();

    static std::vector<std::string> designTimeParams(const DeploymentSettings& settings);

private:
    struct SessionRow {
        std::string name, text;
        korva::Variant number;
    };
    RolePasswordSource rolePassword_;
    std::unique_ptr<korva::dataset::Database> database_;
    std::vector<SessionRow> sessionRows_;
};

}  // namespace korva::session
