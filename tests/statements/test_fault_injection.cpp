// A disk that fails under a save: the Nth write, sync or lock of the plant
// file returns an I/O error, for every N the operation reaches. Each save,
// delete and plant creation must then either complete or leave the database
// exactly as before (integrity check clean, nothing half-stored), and tell the
// user what happened in the server's message form. A process killed in the
// middle of saving leaves a clean file too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <thread>

#include "demo_plant.h"
#include "faulty_vfs.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"

using korva::Variant;
using korva::dataset::Database;
using korva::dataset::Query;
using korva::dataset::UpdateSQL;
using korva::testing::Fault;
using korva::testing::FaultyFiles;
namespace fs = std::filesystem;

namespace {

// What the plant file holds, read on a connection of its own.
struct Snapshot {
    std::string integrity;
    std::string mixes;    // every cut mix, key:description
    std::string details;  // how many origin and derived rows
};

std::string text(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto* p = sqlite3_column_text(st, 0);
        out = p ? reinterpret_cast<const char*>(p) : "";
    }
    sqlite3_finalize(st);
    return out;
}

Snapshot snapshot(const fs::path& file) {
    sqlite3* db = nullptr;
    Snapshot s;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        s.integrity = text(db, "PRAGMA integrity_check");
        s.mixes = text(db,
                       "SELECT group_concat(ID_MIX_CORTE || ':' || DESCRICAO, ',') FROM "
                       "(SELECT * FROM KORVA_PCP__MIX_CORTE ORDER BY ID_MIX_CORTE)");
        s.details = text(db,
                         "SELECT (SELECT count(*) FROM KORVA_PCP__MIX_CORTE_ORIGEM) || '/' || "
                         "(SELECT count(*) FROM KORVA_PCP__MIX_CORTE_DERIVADO)");
    }
    sqlite3_close_v2(db);
    return s;
}

// The plant opened the way the library opens it.
class Plant {
public:
    explicit Plant(const fs::path& file)
        : handle_(korva::dataset::newHandle(korva::dataset::openSqlite(file.string()))), db_("Data_Base") {
        db_.attach(handle_);
    }
    ~Plant() {
        db_.detach();
        korva::dataset::freeHandle(handle_);
    }
    Database& db() { return db_; }

private:
    korva_db* handle_;
    Database db_;
};

UpdateSQL masterUpdates() {
    UpdateSQL u;
    u.modifySQL = korva::cutmix::S2_AlteraMixCorte();
    u.insertSQL = korva::cutmix::S3_InsereMixCorte();
    u.deleteSQL = korva::cutmix::S4_ExcluiMixCorte();
    return u;
}

// The record editor's protocol: one transaction, applied, committed, the
// cache cleared only after the commit; on failure rolled back, cache kept.
// Returns the error text, empty on success.
std::string saveCached(Database& db, Query& q) {
    try {
        db.startTransaction();
        q.applyUpdates();
        db.commit();
        q.commitUpdates();
        return {};
    } catch (const std::exception& e) {
        std::string message = e.what();
        try {
            if (db.inTransaction()) db.rollback();
        } catch (const std::exception& r) {
            message += "\n" + std::string(r.what());
        }
        EXPECT_TRUE(q.updatesPending()) << "a failed save must keep its changes";
        EXPECT_FALSE(db.inTransaction()) << "a failed save must not leave its transaction open";
        return message.empty() ? "<empty message>" : message;
    }
}

void expectReadable(const std::string& message, const std::string& label) {
    EXPECT_EQ(message.substr(0, 4), "ORA-") << label << ": " << message;
    EXPECT_EQ(message.find("ORA-00600"), std::string::npos) << label << ": " << message;
}

const char* name(Fault f) {
    switch (f) {
        case Fault::Write: return "write";
        case Fault::Sync: return "sync";
        case Fault::Lock: return "lock";
        default: return "none";
    }
}

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override {
        korva::erp::install();
        file = korva::testsupport::freshDemoPlant("korva-faults");  // builds the template before any fault
        before = snapshot(file);
        ASSERT_EQ(before.integrity, "ok");
    }
    void TearDown() override { fs::remove_all(file.parent_path()); }

    // Runs `operation` on a fresh copy of the plant for N = 1, 2, ... until
    // the Nth operation of the kind is no longer reached; `done` tells what the
    // completed operation leaves.
    template <typename Operation>
    void everyFault(Fault kind, Operation operation, const Snapshot& done) {
        int completed = 0, refused = 0;
        for (int n = 1; n < 400; ++n) {
            file = korva::testsupport::freshDemoPlant("korva-faults");
            std::string message;
            bool fired = false;
            {
                Plant plant(file);
                message = operation(plant.db(), [&] { files.arm(kind, n); });
                fired = files.fired();
                files.disarm();
            }
            const std::string label = std::string(name(kind)) + " #" + std::to_string(n);
            const Snapshot after = snapshot(file);
            EXPECT_EQ(after.integrity, "ok") << label;
            if (message.empty()) {
                ++completed;
                EXPECT_EQ(after.mixes, done.mixes) << label;
                EXPECT_EQ(after.details, done.details) << label;
            } else {
                if (std::getenv("KORVA_SHOW_FAULTS")) std::fprintf(stderr, "%s: %s\n", label.c_str(), message.c_str());
                ++refused;
                expectReadable(message, label);
                EXPECT_EQ(after.mixes, before.mixes) << label << " left a half-stored change";
                EXPECT_EQ(after.details, before.details) << label << " left a half-stored change";
            }
            if (!fired) {
                EXPECT_GT(n, 1) << "the operation never reached a " << name(kind);
                EXPECT_GT(refused, 0) << "no " << name(kind) << " fault was noticed";
                return;
            }
        }
        ADD_FAILURE() << "more than 400 " << name(kind) << " operations";
    }

    // What a save or delete leaves when nothing fails.
    template <typename Operation>
    Snapshot withoutFault(Operation operation) {
        {
            Plant plant(file);
            EXPECT_EQ(operation(plant.db(), [] {}), "");
        }
        Snapshot s = snapshot(file);
        file = korva::testsupport::freshDemoPlant("korva-faults");
        return s;
    }

    FaultyFiles files;
    fs::path file;
    Snapshot before;
};

// A changed mix and a new one, in one save.
std::string saveTwoMixes(Database& db, const std::function<void()>& arm) {
    UpdateSQL upd = masterUpdates();
    Query q("data_base");
    q.setSql(korva::cutmix::S1_ListaMixCorte());
    q.cachedUpdates = true;
    q.updateObject = &upd;
    q.open();
    q.locate({"ID_MIX_CORTE"}, {Variant(2)});
    q.edit();
    q.fieldByName("DESCRICAO").setValue("ALTERADO NA FALHA");
    q.post();
    q.append();
    q.fieldByName("ID_MIX_CORTE").setValue(900);
    q.fieldByName("DESCRICAO").setValue("NOVO NA FALHA");
    q.fieldByName("FORMA_PESAGEM").setValue("B");
    q.fieldByName("INCLUIR_ETIQUETAS_IRMAS").setValue(0);
    q.fieldByName("LEITURA_ENTRADA").setValue("A");
    q.post();
    arm();
    return saveCached(db, q);
}

// Mix 1 with its origin and derived rows.
std::string deleteMix(Database& db, const std::function<void()>& arm) {
    UpdateSQL upd = masterUpdates();
    Query q("data_base");
    q.setSql(korva::cutmix::S1_ListaMixCorte());
    q.cachedUpdates = true;
    q.updateObject = &upd;
    q.open();
    q.locate({"ID_MIX_CORTE"}, {Variant(1)});
    q.remove();
    arm();
    return saveCached(db, q);
}

}  // namespace

TEST_F(FaultInjection, ASaveCompletesOrLeavesTheFileAsItWas) {
    const Snapshot done = withoutFault(saveTwoMixes);
    ASSERT_NE(done.mixes, before.mixes);
    for (Fault kind : {Fault::Write, Fault::Sync, Fault::Lock}) everyFault(kind, saveTwoMixes, done);
}

TEST_F(FaultInjection, ADeleteCompletesOrLeavesTheFileAsItWas) {
    const Snapshot done = withoutFault(deleteMix);
    ASSERT_NE(done.details, before.details);
    for (Fault kind : {Fault::Write, Fault::Sync, Fault::Lock}) everyFault(kind, deleteMix, done);
}

// What korva-sql --init does: a new plant file, complete or none at all.
TEST_F(FaultInjection, CreatingAPlantCompletesOrLeavesNoFile) {
    const fs::path target = file.parent_path() / "new-plant.db";
    for (Fault kind : {Fault::Write, Fault::Sync, Fault::Lock}) {
        // The creation writes thousands of pages: a spread of N, not every one.
        for (int n : {1, 2, 3, 5, 8, 13, 40, 100, 300, 1000, 3000, 10000, 100000}) {
            fs::remove(target);
            files.arm(kind, n);
            std::string message;
            try {
                korva::erp::createPlantDatabase(target.string(), {korva::testsupport::kRolePassword, true});
            } catch (const std::exception& e) {
                message = e.what();
            }
            const bool fired = files.fired();
            files.disarm();
            const std::string label = std::string(name(kind)) + " #" + std::to_string(n);
            if (!fired) {
                EXPECT_EQ(message, "") << label;
                break;
            }
            if (message.empty()) {
                const Snapshot s = snapshot(target);
                EXPECT_EQ(s.integrity, "ok") << label;
                EXPECT_EQ(s.mixes, before.mixes) << label;
            } else {
                if (std::getenv("KORVA_SHOW_FAULTS")) std::fprintf(stderr, "%s: %s\n", label.c_str(), message.c_str());
                EXPECT_NE(message.find("Creating the plant database"), std::string::npos) << label << ": " << message;
                for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                    EXPECT_FALSE(fs::exists(target.string() + suffix)) << label << " left " << suffix;
            }
        }
    }
}

// A workstation killed in the middle of its saves: the file stays clean and
// every save is whole (two mixes changed together are never seen apart).
TEST_F(FaultInjection, AProcessKilledWhileSavingLeavesACleanFile) {
    files.disarm();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Plant plant(file);
            UpdateSQL upd = masterUpdates();
            Query q("data_base");
            q.setSql(korva::cutmix::S1_ListaMixCorte());
            q.cachedUpdates = true;
            q.updateObject = &upd;
            q.open();
            for (int i = 1;; ++i) {
                for (int id : {1, 2}) {
                    q.locate({"ID_MIX_CORTE"}, {Variant(id)});
                    q.edit();
                    q.fieldByName("DESCRICAO").setValue("SAVE " + std::to_string(i));
                    q.post();
                }
                Database& db = plant.db();
                db.startTransaction();
                q.applyUpdates();
                db.commit();
                q.commitUpdates();
            }
        } catch (...) {
            _exit(3);
        }
    }
    // Let it save a good number of times, then kill it without warning.
    auto saved = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db, 2000);
        std::string d = text(db, "SELECT DESCRICAO FROM KORVA_PCP__MIX_CORTE WHERE ID_MIX_CORTE = 1");
        sqlite3_close_v2(db);
        return d.rfind("SAVE ", 0) == 0 ? std::stoi(d.substr(5)) : 0;
    };
    for (int waited = 0; saved() < 20 && waited < 200; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(37));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself (status " << status << ")";

    const Snapshot after = snapshot(file);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_EQ(after.details, before.details);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string one = text(db, "SELECT DESCRICAO FROM KORVA_PCP__MIX_CORTE WHERE ID_MIX_CORTE = 1");
    const std::string two = text(db, "SELECT DESCRICAO FROM KORVA_PCP__MIX_CORTE WHERE ID_MIX_CORTE = 2");
    sqlite3_close_v2(db);
    EXPECT_EQ(one, two) << "a save was stored by halves";
    EXPECT_GE(saved(), 20);
}
