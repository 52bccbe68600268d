/*
 * Tests how deployment settings are read from a file and how the role password is made, stored and
 * used. Small guards change the process for one scope, its environment or its file size limit, and
 * undo the change on leaving. The fixture for the file tests gives each test its own directory,
 * and the tests point KORVA_SETTINGS at a file there before settings are loaded. Parsing is
 * checked without a file, from a table of texts. The last tests follow the settings into the
 * library: when the role password is asked for, and which time limits reach the connection
 * parameters.
 */
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "console.h"
#include "korva/dataset/errors.h"
#include "korva/session/deployment_settings.h"
#include "korva/session/helpers.h"
#include "korva/session/library_database.h"
#include "plant_fixture.h"

using korva::session::DeploymentSettings;
using korva::session::LibraryDatabase;

namespace {

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
public:
    // Keeps the pointer and not a copy, so the name must outlive the object, as a string literal
    // does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv runs, because setenv may change the text that getenv points to.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Unset and set to an empty text are different states: without an old value the variable
        // is removed again, not left empty.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A disk that takes only `bytes` more bytes in any file this process writes:
// the write past it comes back short, then fails, as on a full disk.
class FullDisk {
public:
    // The limit is on a file's whole size, counted from its first byte, so a test adds the length
    // of the text it wants to fit.
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error
        // that the code under test can report.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit drops. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal's old handling, so no write can meet the low limit
    // while the signal would end the process.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    sighandler_t previous_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts direct entries, subdirectories included, so a temporary file under whatever name shows up
// in the number.
std::size_t filesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's directory.
        dir =
            std::filesystem::temp_directory_path() / ("korva-settings-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "deployment.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Replaces the old text. The temporary stream closes at the end of the statement, so the text
    // is in the file when the call returns.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    std::filesystem::path dir, file;
    // As a member it is set before SetUp and put back after TearDown, so it covers the whole test.
    ScopedEnv noRoleFromEnv{"KORVA_ROLE_PASSWORD", ""};
};

}  // namespace

TEST_F(SettingsFile, AFullDiskLeavesTheFileAsItWasAndNoPasswordIsKept) {
    const std::string before = "# plant 3\nSERVER NAME=/srv/plant/plant.db\nUSER NAME=korva\n";
    write(before);
    ScopedEnv settings("KORVA_SETTINGS", file.string());
    DeploymentSettings s = DeploymentSettings::load();
    {
        // Room for the old text and a few bytes of the new line only.
        FullDisk disk(before.size() + 18);
        // The new line takes 44 bytes: 14 for "ROLE PASSWORD=", 29 for the password and one for
        // the line end. With room for 18, only 4 characters of the password would fit.
        EXPECT_THROW(s.ensureRolePassword(), std::runtime_error);
    }
    // A password that reached no file must not stay in the object either, or this session would go
    // on with one that the next load cannot find.
    EXPECT_EQ(s.rolePassword, "");
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(filesIn(dir), 1u) << "a temporary file was left behind";
    EXPECT_EQ(DeploymentSettings::load().rolePassword, "");

    // The next attempt, with room again, stores a whole password.
    DeploymentSettings again = DeploymentSettings::load();
    again.ensureRolePassword();
    EXPECT_EQ(again.rolePassword.size(), 29u);
    EXPECT_EQ(DeploymentSettings::load().rolePassword, again.rolePassword);
    // The old text, its comment line included, stays byte for byte; the new line goes after it.
    EXPECT_EQ(readAll(file), before + "ROLE PASSWORD=" + again.rolePassword + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the file once it holds a password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsFile, InitOnAFullDiskCreatesNoPlantAndTheNextInitUsesAWholePassword) {
    write("USER NAME=korva\n");
    ScopedEnv settings("KORVA_SETTINGS", file.string());
    const auto plant = dir / "plant.db";
    korva::tools::ConsoleOptions o;
    o.dbPath = plant.string();
    o.init = true;
    std::istringstream in;
    std::ostringstream out, err;
    {
        // The file already holds 16 bytes, so a limit of 20 leaves room for 4 more.
        FullDisk disk(20);
        EXPECT_EQ(korva::tools::runConsole(o, in, out, err), 1);
    }
    EXPECT_NE(err.str().find("Cannot write the deployment settings file"), std::string::npos) << err.str();
    // The password has to be stored before the plant is created; otherwise a plant would remain
    // whose role password nobody has.
    EXPECT_FALSE(std::filesystem::exists(plant));
    EXPECT_EQ(readAll(file), "USER NAME=korva\n");

    // The same options work again because the failed run left no plant behind.
    EXPECT_EQ(korva::tools::runConsole(o, in, out, err), 0) << err.str();
    const std::string role = DeploymentSettings::load().rolePassword;
    EXPECT_EQ(role.size(), 29u);
}

struct ParseCase {
    const char* name;
    const char* text;
    DeploymentSettings::Secrets secrets;
    const char* server;
    const char* password;
    const char* role;
};

class ParseSettings : public ::testing::TestWithParam<ParseCase> {};

// With Secrets::Leave both passwords come back empty though the text holds them, while the server
// name is still read.
TEST_P(ParseSettings, ReadsTheFileAsWritten) {
    const auto s = DeploymentSettings::parse(GetParam().text, GetParam().secrets);
    EXPECT_EQ(s.serverName, GetParam().server);
    EXPECT_EQ(s.password, GetParam().password);
    EXPECT_EQ(s.rolePassword, GetParam().role);
}

// "role Password=R=2" shows two rules: names match in any case, and the first "=" splits the line,
// so the value is "R=2". Blanks around a value go, the one inside "a b.db" stays. Lines without a
// name or without "=" are passed over, and a last line needs no line end.
INSTANTIATE_TEST_SUITE_P(Texts, ParseSettings,
                         ::testing::Values(ParseCase{"All", "SERVER NAME=a.db\nPASSWORD=p\nROLE PASSWORD=R\n",
                                                     DeploymentSettings::Secrets::Read, "a.db", "p", "R"},
                                           ParseCase{"SecretsLeft", "SERVER NAME=a.db\nPASSWORD=p\nROLE PASSWORD=R\n",
                                                     DeploymentSettings::Secrets::Leave, "a.db", "", ""},
                                           ParseCase{"CaseBlanksAndCrLf",
                                                     "  server name = a b.db \r\n role Password=R=2\r\n",
                                                     DeploymentSettings::Secrets::Read, "a b.db", "", "R=2"},
                                           ParseCase{"CommentsSectionsAndNoise",
                                                     "#SERVER NAME=x\n;PASSWORD=y\n[korva]\nnoise\n=\nSERVER NAME=z",
                                                     DeploymentSettings::Secrets::Read, "z", "", ""},
                                           ParseCase{"LoneCarriageReturnEndsALine", "ROLE PASSWORD=R\rSERVER NAME=s\n",
                                                     DeploymentSettings::Secrets::Read, "s", "", "R"},
                                           ParseCase{"LastOneCounts", "ROLE PASSWORD=A\nROLE PASSWORD=B\n",
                                                     DeploymentSettings::Secrets::Read, "", "", "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

class SecretsWhereUsed : public PlantTest {};

TEST_F(SecretsWhereUsed, AnAttachedConnectionNeverAsksForTheRolePassword) {
    int asked = 0;
    // Assigning alone would build the new library before destroying the old one; the reset makes
    // sure that two never exist together.
    library.reset();
    library = std::make_unique<LibraryDatabase>(settings(), [&] {
        ++asked;
        return std::string(kRolePassword);
    });
    library->Database1().attach(handle);
    EXPECT_EQ(korva::session::RetornaEmpresa().toInt(), 1);
    library->Database1().detach();
    EXPECT_EQ(asked, 0);
}

TEST_F(SecretsWhereUsed, TheRolePasswordIsReadWhenTheLibraryConnectsByItself) {
    const auto path = dir / "deployment.ini";
    // Starts with a wrong role password: had the library kept what it read when it was built, the
    // connect below would fail.
    std::ofstream(path) << "SERVER NAME=" << file.string() << "\nROLE PASSWORD=NOTTHEROLEPASSWORD\n";
    ScopedEnv settingsFile("KORVA_SETTINGS", path.string());
    ScopedEnv noRole("KORVA_ROLE_PASSWORD", "");
    library.reset();
    library = std::make_unique<LibraryDatabase>();  // as the data module makes it at start-up
    // The deployment is mended after start-up: the library connects with
    // what the file says when it connects.
    std::ofstream(path, std::ios::trunc) << "SERVER NAME=" << file.string() << "\nROLE PASSWORD=" << kRolePassword
                                         << "\n";
    // The first call that needs the database makes the library connect, which is after the file
    // was rewritten.
    EXPECT_EQ(korva::session::RetornaEmpresa().toInt(), 1);
    EXPECT_TRUE(library->Database1().connected());
    EXPECT_FALSE(library->Database1().attached());
}

TEST(DeploymentTimeLimits, TheServersTimeLimitsReachTheLibrarysConnectionAsWritten) {
    const auto s =
        DeploymentSettings::parse(" lock timeout = 2.5 \nSTATEMENT TIMEOUT=90\n", DeploymentSettings::Secrets::Leave);
    // The name arrives in upper case and without blanks, and the value keeps its text: " lock
    // timeout = 2.5 " becomes "LOCK TIMEOUT=2.5".
    const auto params = korva::session::LibraryDatabase::designTimeParams(s);
    for (const char* line : {"LOCK TIMEOUT=2.5", "STATEMENT TIMEOUT=90"})
        EXPECT_NE(std::find(params.begin(), params.end(), line), params.end()) << line;
}
