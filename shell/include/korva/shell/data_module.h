#pragma once
// DataModule_Library: the library's one database connection (the named
// database "Data_Base" with its connect steps), the language dispatcher that
// every translated screen links to, and the grid texts read at creation.

#include <optional>

#include <QImage>
#include <QObject>

#include "korva/dataset/database.h"
#include "korva/session/library_database.h"
#include "korva/widgets/translation.h"

namespace korva::shell {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Owned by `owner` (the application object); runs DataModuleCreate.
    explicit TDataModule_Library(QObject* owner,
                                 const session::DeploymentSettings& settings =
                                     session::DeploymentSettings::load(session::DeploymentSettings::Secrets::Leave));
    ~TDataModule_Library() override;

    korva::dataset::Database& Database1() { return database_.Database1(); }
    session::LibraryDatabase& libraryDatabase() { return database_; }

    // The application's language dispatcher; language 1 at creation.
    korva::widgets::LanguageDispatcher& siLangDispatcher_Main();

    void SetEmpresa(double codigo_empresa) { database_.SetEmpresa(codigo_empresa); }

    // Whether "traducaodevexpress.ini" beside the host's executable was found
    // and its texts are in use by the grids.
    bool cxLocalizerActive() const { return localizerActive_; }

private:
    void DataModuleCreate();

    session::LibraryDatabase database_;
    bool localizerActive_ = false;
};

namespace picture {

// The current company's logo as a picture, owned by the caller; nothing when
// the company has none or its bytes are no picture. Never raises.
std::optional<QImage> RetornaLogotipoEmpresa();

}  // namespace picture

}  // namespace korva::shell
