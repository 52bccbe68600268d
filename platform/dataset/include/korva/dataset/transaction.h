#pragma once
// One unit of work in one transaction: committed when it finishes, rolled
// back when it fails, and a rollback that fails is reported, never hidden.

#include <functional>

#include "korva/dataset/errors.h"

namespace korva::dataset {

class Database;

// The work failed and undoing it failed too: the database may still hold the
// transaction (and its locks). The message names both failures.
class RollbackError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Runs WORK inside a transaction on DB: one is started unless one is in
// progress already (that one is then committed here too). A transaction that
// WORK ended by itself is an error: what was saved is not known. When WORK or the
// commit throws, the transaction is rolled back and the error passes on
// unchanged; when the rollback fails as well, or leaves the transaction open,
// RollbackError is thrown instead. WORK must not wait for a person: the
// transaction holds the database's write lock while it runs.
void runInTransaction(Database& db, const std::function<void()>& work);

}  // namespace korva::dataset
