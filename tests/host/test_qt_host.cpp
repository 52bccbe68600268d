// A Qt program that runs its own QApplication and loads the library: the
// library shares that application, and neither its windows nor its unloading
// end or break the host's.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "korva/korva_plugin.h"

namespace {

// Ties the loaded library to a scope: the destructor unloads it, so the function pointers must not
// be used after that.
struct Plugin {
    explicit Plugin(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) throw std::runtime_error(dlerror());
        get("korva_db_open", db_open);
        get("korva_db_exec", db_exec);
        get("korva_db_close", db_close);
        get("DBSync", dbSync);
        get("Ex_F_MixCorte", exMixCorte);
        get("LibExit", libExit);
        get("korva_last_error", lastError);
        get("korva_script_start", scriptStart);
        get("korva_script_finish", scriptFinish);
    }
    ~Plugin() { dlclose(handle); }
    // F is deduced from the member, whose type decltype takes from the plugin header, so the cast
    // follows the declared signature. A missing export throws.
    template <typename F>
    void get(const char* name, F& f) {
        f = reinterpret_cast<F>(dlsym(handle, name));
        if (!f) throw std::runtime_error(std::string("no ") + name);
    }
    // An empty string means no error, since the buffer starts empty and the return code is not
    // looked at.
    std::string error() {
        char message[1024] = "";
        lastError(message, sizeof message);
        return message;
    }

    void* handle;
    decltype(&korva_db_open) db_open;
    decltype(&korva_db_exec) db_exec;
    decltype(&korva_db_close) db_close;
    decltype(&DBSync) dbSync;
    decltype(&Ex_F_MixCorte) exMixCorte;
    decltype(&LibExit) libExit;
    decltype(&korva_last_error) lastError;
    decltype(&korva_script_start) scriptStart;
    decltype(&korva_script_finish) scriptFinish;
};

class QtHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side apart. Process ids are reused,
        // so an old directory of the same name is cleared first.
        dir =
            std::filesystem::temp_directory_path() / ("korva-qt-host-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string script(const std::string& text) {
        const auto path = (dir / "session.kvs").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path) << text;
        return path;
    }

    // Loads the library, opens a session and leaves the screen to `open`.
    void session(const std::string& scriptText, const std::function<void(Plugin&)>& open) {
        // Declared first and so destroyed last: the library is unloaded on return, after db_close
        // has been called through it. A failed ASSERT leaves only this function, not the test that
        // called it.
        Plugin plugin(KORVA_PLUGIN_FILE);
        ASSERT_EQ(plugin.error(), "");
        char err[1024] = "";
        korva_db* db = plugin.db_open((dir / "plant.db").c_str(), 1, err, sizeof err);
        ASSERT_NE(db, nullptr) << err;
        const char* names[] = {"name", "c_value"};
        const char* values[] = {"*BDE*LANGUAGE", "3"};
        ASSERT_EQ(
            plugin.db_exec(db, "insert into korva.korva_session (name, c_value, n_value) values (:name, :c_value, 1)",
                           2, names, values, err, sizeof err),
            0)
            << err;
        plugin.dbSync(nullptr, db, nullptr);
        EXPECT_EQ(plugin.error(), "");
        ASSERT_EQ(plugin.scriptStart(script(scriptText).c_str(), err, sizeof err), 0) << err;
        // The script is already started here, so the callback only has to open the screen and let
        // its events run until it has closed.
        open(plugin);
        char report[1024] = "";
        EXPECT_EQ(plugin.scriptFinish(report, sizeof report), 0) << report;
        plugin.libExit();
        EXPECT_EQ(plugin.error(), "");
        plugin.db_close(db);
    }

    std::filesystem::path dir;
};

// Hidden windows count as gone here; only visible ones make it false.
bool noWindowsLeft() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return false;
    return true;
}

TEST_F(QtHost, TheLibrarySharesTheHostsApplicationAndCanBeLoadedAgain) {
    QCoreApplication* host = QCoreApplication::instance();
    for (int round = 0; round < 2; ++round) {
        session("wait F_MixCorte\nexpect F_MixCorte.B_Sair caption E&xit\nclick F_MixCorte.B_Sair\n",
                [](Plugin& p) { p.exMixCorte(nullptr, 1); });
        EXPECT_EQ(QCoreApplication::instance(), host);
        EXPECT_TRUE(noWindowsLeft());
        // Stricter than the check before it: a window left hidden would also fail, as the code of
        // a library window goes away when the library is unloaded.
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
    // The host's own loop still runs.
    bool fired = false;
    // A zero timer fires only when events are processed, so the flag shows that the host's event
    // handling still works after two unloads.
    QTimer::singleShot(0, [&] { fired = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST_F(QtHost, ClosingANonModalScreenDoesNotEndTheHostsLoop) {
    session("wait F_MixCorte\nclick F_MixCorte.B_Sair\n", [](Plugin& p) {
        // With 0 for modal, the test runs the event loop itself through exec below.
        p.exMixCorte(nullptr, 0);
        // The host's loop, which only the host's own timer ends.
        QTimer poll;
        int quiet = 0;
        // Ten ticks in a row without a visible window, about 300 ms at 30 ms each, end the loop; a
        // visible window sets the count back to 0. If something else called quit, exec would
        // return 0 instead of 42.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            quiet = noWindowsLeft() ? quiet + 1 : 0;
            if (quiet == 10) QCoreApplication::exit(42);
        });
        poll.start(30);
        EXPECT_EQ(QApplication::exec(), 42);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // The offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives in main, around all the tests, so the application outlasts each load and unload of the
    // library.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
