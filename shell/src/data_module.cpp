/*
 * Sets up the library's shared data module and decodes the company logo. Construction hands the
 * deployment settings to the database member, makes Portuguese the active language and then loads
 * the grid texts. Whether that load succeeded is remembered, and it decides if destruction resets
 * the texts.
 */
#include "korva/shell/data_module.h"

#include "korva/session/helpers.h"
#include "korva/widgets/application.h"
#include "korva/widgets/grid_texts.h"

namespace korva::shell {

TDataModule_Library::TDataModule_Library(QObject* owner, const session::DeploymentSettings& settings)
    : QObject(owner), database_(settings) {
    setObjectName(QStringLiteral("DataModule_Library"));
    // The dispatcher belongs to the application object, not to this module, so the choice reaches
    // everything that asks the application for its language.
    siLangDispatcher_Main().setActive(korva::widgets::Language::Portuguese);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // The grid texts belong to this module's localizer; a library loaded
    // again reads the file afresh.
    if (localizerActive_) korva::widgets::gridtexts::reset();
}

korva::widgets::LanguageDispatcher& TDataModule_Library::siLangDispatcher_Main() {
    return korva::widgets::Application::instance().languages();
}

void TDataModule_Library::DataModuleCreate() { localizerActive_ = korva::widgets::gridtexts::loadFromHostFolder(); }

namespace picture {

// A missing, empty or undecodable logo and an exception all come back as nullopt, so a caller has
// one case to handle.
std::optional<QImage> RetornaLogotipoEmpresa() {
    try {
        auto bytes = korva::session::RetornaLogotipoEmpresa();
        if (!bytes || bytes->empty()) return std::nullopt;
        QImage image;
        if (!image.loadFromData(bytes->data(), static_cast<int>(bytes->size()))) return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace picture

}  // namespace korva::shell
