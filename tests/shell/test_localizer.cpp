// The grid texts of "traducaodevexpress.ini" beside the host's executable,
// read when the data module is created.
#include <fstream>

#include <QCoreApplication>
#include <QDir>

#include "korva/shell/data_module.h"
#include "korva/shell/lifecycle.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/grid_texts.h"
#include "shell_fixture.h"

using namespace korva::shell;
namespace w = korva::widgets;

namespace {

std::filesystem::path iniBesideExecutable() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "traducaodevexpress.ini";
}

TEST_F(ShellTest, TheGridTextsComeFromTheFileBesideTheHostWhenThereIsOne) {
    EXPECT_FALSE(DataModule_Library->cxLocalizerActive());
    const QString builtIn = w::gridText(w::GridText::NoDataInfo);
    korva::shell::LibExit();
    {
        std::ofstream ini(iniBesideExecutable());
        ini << "[English]\nscxGridNoDataInfoText=\"No data\"\n[Portuguese]\nscxGridNoDataInfoText=\"Sem dados\"\n";
    }
    StartUp();
    std::filesystem::remove(iniBesideExecutable());
    EXPECT_TRUE(DataModule_Library->cxLocalizerActive());
    EXPECT_EQ(w::gridText(w::GridText::NoDataInfo), "Sem dados");
    // The session's language does not choose among the file's languages.
    startSession("3");
    EXPECT_EQ(w::gridText(w::GridText::NoDataInfo), "Sem dados");
    korva::shell::LibExit();
    EXPECT_EQ(w::gridText(w::GridText::NoDataInfo), builtIn);
}

}  // namespace
