// One unit of work in one transaction: commit, or roll back and pass the
// error on; a rollback that fails is reported, never hidden.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/dataset/abort.h"
#include "korva/dataset/database.h"
#include "korva/dataset/transaction.h"

using namespace korva::dataset;

namespace {

// A connection that records what it was asked and fails where told to.
class ScriptedConnection : public Connection {
public:
    // The journal of calls, compared whole and in order. The work lambda adds its own "work"
    // entry, so the vector also shows where the work ran relative to begin, commit and rollback.
    std::vector<std::string> calls;
    // The whole transaction state of this fake: begin sets it, a commit or rollback that goes
    // through clears it, and inTransaction reports it. The test also writes it directly.
    bool open = false;
    // The two rollback flags fail differently: rollbackFails throws, while rollbackLeavesItOpen
    // returns normally with open still true, which a caller can notice only by asking
    // inTransaction.
    bool commitFails = false, rollbackFails = false, rollbackLeavesItOpen = false;

    std::unique_ptr<Cursor> query(const BoundStatement&) override { throw DatasetError("not used"); }
    std::int64_t execute(const BoundStatement&) override { return 0; }
    void begin() override {
        calls.push_back("begin");
        open = true;
    }
    void commit() override {
        calls.push_back("commit");
        // The throw comes after the call is recorded and before open is cleared, so a failed
        // commit leaves a transaction that still has to be rolled back.
        if (commitFails)
            throw DatabaseError("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
        open = false;
    }
    void rollback() override {
        calls.push_back("rollback");
        // Throwing here skips the line that clears open, which is why the cases with rollbackFails
        // expect openAfter to be true.
        if (rollbackFails) throw DatabaseError("ORA-03113: end-of-file on communication channel (disk I/O error)");
        if (!rollbackLeavesItOpen) open = false;
    }
    bool inTransaction() const override { return open; }
    std::string describe() const override { return "scripted"; }
};

// EndsItsTransaction clears the connection's flag without a commit or rollback call, so the
// transaction is gone by the time the work returns normally.
enum class Work { Succeeds, FailsWithError, FailsSilently, EndsItsTransaction };

struct TransactionCase {
    const char* name;
    bool alreadyOpen;  // a transaction in progress before the work
    Work work;
    bool commitFails, rollbackFails, rollbackLeavesItOpen;
    std::vector<std::string> calls;
    // Null means that nothing may be thrown; it is compared as the empty string, the value the
    // local thrown keeps when no handler runs.
    const char* thrown;  // "error", "abort", "commit", "rollback" or null
    bool openAfter;
};

class Transaction : public ::testing::TestWithParam<TransactionCase> {};

TEST_P(Transaction, CommitsOrRollsBackAndReportsAFailedRollback) {
    const TransactionCase& c = GetParam();
    auto connection = std::make_shared<ScriptedConnection>();
    connection->commitFails = c.commitFails;
    connection->rollbackFails = c.rollbackFails;
    connection->rollbackLeavesItOpen = c.rollbackLeavesItOpen;
    korva_db* handle = newHandle(connection);
    {
        // The enclosing block ends the life of db before freeHandle releases the handle it was
        // attached to.
        Database db("Scripted_Transaction");
        db.attach(handle);
        if (c.alreadyOpen) db.startTransaction();
        // Drops the "begin" of a transaction opened beforehand, so CommitsTheOneInProgress expects
        // just "work" and "commit": a second begin would show up in the journal.
        connection->calls.clear();

        std::string thrown;
        try {
            runInTransaction(db, [&] {
                connection->calls.push_back("work");
                if (c.work == Work::FailsWithError)
                    throw DatabaseError("ORA-00001: unique constraint (KORVA.X) violated");
                if (c.work == Work::FailsSilently) throw korva::Abort();
                if (c.work == Work::EndsItsTransaction) connection->open = false;
            });
        } catch (const RollbackError& e) {
            // This handler stands first, so a RollbackError gets its own label even if a later
            // handler's type would match it as well.
            thrown = "rollback";
            // Both failures are named: what went wrong and why it could not be undone.
            const std::string what = e.what();
            // The first cause depends on the work: if it succeeded, the commit must have failed
            // (ORA-00054); if it threw a DatabaseError, that is ORA-00001; a silent abort has no
            // text of its own and is named "aborted".
            EXPECT_NE(what.find(c.work == Work::Succeeds         ? "ORA-00054"
                                : c.work == Work::FailsWithError ? "ORA-00001"
                                                                 : "aborted"),
                      std::string::npos)
                << what;
            EXPECT_NE(what.find("could not be rolled back"), std::string::npos) << what;
        } catch (const korva::Abort&) {
            thrown = "abort";
        } catch (const DatabaseError& e) {
            // A failed commit and failed work arrive as the same type, so the ORA code in the text
            // tells them apart. Work that ended its own transaction must raise an error without
            // that code to count as "error".
            thrown = std::string(e.what()).find("ORA-00054") != std::string::npos ? "commit" : "error";
        }
        EXPECT_EQ(thrown, c.thrown ? c.thrown : "");
        EXPECT_EQ(connection->calls, c.calls);
        EXPECT_EQ(db.inTransaction(), c.openAfter);
        // withOpenTransaction is static and not tied to db, so a case that ends closed also needs
        // no other Database in this program to be left with an open transaction.
        EXPECT_EQ(!Database::withOpenTransaction().empty(), c.openAfter);
        // Three cases end with the transaction still open. Clearing the flag lets db go out of
        // scope with none in progress.
        connection->open = false;
    }
    freeHandle(handle);
}

using Calls = std::vector<std::string>;

// In the last case commit throws, then rollback returns normally but leaves open true. The
// expected result is "rollback", not "commit": a rollback counts as done only once the transaction
// has really ended. The lambda turns the name field into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, Transaction,
    ::testing::Values(TransactionCase{"Commits", false, Work::Succeeds, false, false, false, Calls{"begin", "work", "commit"},
                           nullptr, false},
                      TransactionCase{"CommitsTheOneInProgress", true, Work::Succeeds, false, false, false,
                           Calls{"work", "commit"}, nullptr, false},
                      TransactionCase{"FailedWorkRollsBack", false, Work::FailsWithError, false, false, false,
                           Calls{"begin", "work", "rollback"}, "error", false},
                      TransactionCase{"SilentAbortStaysSilent", false, Work::FailsSilently, false, false, false,
                           Calls{"begin", "work", "rollback"}, "abort", false},
                      TransactionCase{"FailedCommitRollsBack", false, Work::Succeeds, true, false, false,
                           Calls{"begin", "work", "commit", "rollback"}, "commit", false},
                      TransactionCase{"WorkThatEndedItsTransactionIsNotTakenForSaved", false, Work::EndsItsTransaction, false,
                           false, false, Calls{"begin", "work"}, "error", false},
                      TransactionCase{"FailedRollbackIsReported", false, Work::FailsWithError, false, true, false,
                           Calls{"begin", "work", "rollback"}, "rollback", true},
                      TransactionCase{"RollbackAfterAnAbortFailingIsReported", false, Work::FailsSilently, false, true, false,
                           Calls{"begin", "work", "rollback"}, "rollback", true},
                      TransactionCase{"RollbackThatLeavesItOpenIsReported", false, Work::Succeeds, true, false, true,
                           Calls{"begin", "work", "commit", "rollback"}, "rollback", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
