/*
 * Checks how the grid's own texts are read from an ini file, and what remains when a file or key
 * is missing. Each case writes a file, loads it and compares the no-data text with the expected
 * one. Loaded texts are shared by the whole process, so tests reset them afterwards.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "korva/widgets/grid_texts.h"

namespace korva::widgets {
namespace {

// Writes the bytes untouched, so line ends and encoding reach the loader exactly as a case spells
// them. A failed open marks the test failed but leaves only this helper.
void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

struct IniCase {
    const char* name;
    QByteArray content;
    bool loads;
    QString noData;
};

class GridTextsFile : public ::testing::TestWithParam<IniCase> {
protected:
    void TearDown() override { gridtexts::reset(); }
};

TEST_P(GridTextsFile, SecondLanguageOrTheOnlyOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(gridtexts::kFileName);
    write(path, GetParam().content);
    EXPECT_EQ(gridtexts::loadFile(path), GetParam().loads);
    EXPECT_EQ(gridText(GridText::NoDataInfo), GetParam().noData);
}

// With two sections the second wins; with one, that one is used. A missing key still counts as
// loaded and keeps the built-in text, while a file with no section is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridTextsFile,
    ::testing::Values(
        IniCase{"second",
                "[English]\nscxGridNoDataInfoText=No data\n[Portuguese]\nscxGridNoDataInfoText=\"Sem dados\"\n", true,
                "Sem dados"},
        IniCase{"only", "; comment\n[Espanol]\r\nscxGridNoDataInfoText = Sin datos\r\n", true, "Sin datos"},
        IniCase{"latin1", "[a]\n[b]\nscxGridNoDataInfoText=N\xe3o h\xe1 dados\n", true,
                QString::fromUtf8("Não há dados")},
        IniCase{"key missing", "[a]\n[b]\nother=1\n", true, "Nenhum dado para exibir"},
        IniCase{"no section", "scxGridNoDataInfoText=x\n", false, "Nenhum dado para exibir"}),
    [](const auto& info) {
        // Test names may not contain spaces, so "key missing" becomes "key_missing".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(GridTexts, ReadFromTheExecutablesFolder) {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(gridtexts::kFileName);
    // A file left by an interrupted run would make the first load succeed.
    QFile::remove(path);
    EXPECT_FALSE(gridtexts::loadFromHostFolder());
    write(path, "[pt]\nscxGridNoDataInfoText=Vazio\n");
    EXPECT_TRUE(gridtexts::loadFromHostFolder());
    QFile::remove(path);
    EXPECT_EQ(gridText(GridText::NoDataInfo), "Vazio");
    gridtexts::reset();
    EXPECT_EQ(gridText(GridText::NoDataInfo), "Nenhum dado para exibir");
}

}  // namespace
}  // namespace korva::widgets
