/*
 * Runs a piece of work as one transaction: commit when it returns, rollback when it or the commit
 * throws. The caller gets the original exception if the undo worked, and a RollbackError carrying
 * both texts if it did not.
 */
#include "korva/dataset/transaction.h"

#include <exception>
#include <string>

#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"

namespace korva::dataset {
namespace {

std::string whatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

[[noreturn]] void undoFailed(const Database& db, const std::exception_ptr& failure, const std::string& undo) {
    throw RollbackError(whatOf(failure) + "\nThe transaction on database '" + db.name() +
                        "' could not be rolled back: " + undo);
}

}  // namespace

void runInTransaction(Database& db, const std::function<void()>& work) {
    // A transaction that is already open is joined, and is committed or rolled back here as well.
    if (!db.inTransaction()) db.startTransaction();
    try {
        work();
        // A transaction that ended before its commit (the work committed or
        // rolled back by itself) leaves unknown what was saved.
        if (!db.inTransaction())
            throw DatabaseError("The transaction on database '" + db.name() +
                                "' ended before its work was committed: what was saved is not known");
        db.commit();
    } catch (...) {
        // Kept before the rollback, whose own exception would be the current one in the inner
        // handler.
        const std::exception_ptr failure = std::current_exception();
        try {
            if (db.inTransaction()) db.rollback();
        } catch (...) {
            undoFailed(db, failure, whatOf(std::current_exception()));
        }
        // Covers a rollback that returns without throwing yet leaves the transaction open.
        if (db.inTransaction()) undoFailed(db, failure, "it is still open");
        std::rethrow_exception(failure);
    }
}

}  // namespace korva::dataset
