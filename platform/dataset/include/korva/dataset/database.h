#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korva/dataset/driver.h"

struct korva_db;  // a connection handle as the host holds it (public C API)

namespace korva::dataset {

class Query;

// A named database: the one connection a program's queries share. Queries
// find it by name without regard to case ("Data_Base" = "data_base").
//
// It connects by itself, with its parameter list, when the first query opens
// and then runs AfterConnect; or it adopts a connection handle that the host
// opened (attach), in which case AfterConnect does not run and detaching never
// closes the host's connection.
class Database {
public:
    explicit Database(std::string name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static Database* find(std::string_view name);    // null when none has that name
    static Database& byName(std::string_view name);  // throws when none has that name

    const std::string& name() const { return name_; }

    // NAME=VALUE lines. Only while neither connected nor attached.
    const std::vector<std::string>& params() const { return params_; }
    void setParams(std::vector<std::string> lines);
    std::string param(std::string_view name) const;  // "" when absent; name without regard to case

    bool connected() const { return connection_ != nullptr; }
    bool attached() const { return handle_ != nullptr; }
    void open();   // connect with the parameter list (no-op when connected)
    void close();  // close every query on it, then disconnect or detach

    // Adopts a host's handle. Fails with "Database handle owned by a different
    // session" for a handle this library did not open.
    void attach(korva_db* handle);
    void detach();  // forget the handle; the host's connection stays open
    korva_db* handle() const { return handle_; }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Names of the named databases that hold a transaction open right now:
    // nobody may be kept waiting on a window while this is not empty.
    static std::vector<std::string> withOpenTransaction();
    // Ends the engines' own read transactions of every named database (lists
    // stay readable): called before the program waits for a person.
    static void endReadTransactions();
    // Reads again (refresh) every list of every named database whose reading
    // was interrupted and that holds no edit of the user's: after the server
    // came back the next action shows the list whole, not an error. A list
    // with edits pending is left as it is, for its edits to be applied or
    // discarded first. Returns how many were read again.
    static std::size_t rereadInterruptedLists();

    void closeDataSets();
    std::function<void(Database&)> AfterConnect;
    // Run when an attached host's connection was lost and the engine
    // connected again by itself: the host's session set-up went with the old
    // session and is the library's to redo. Installed on the connection while
    // attached (a handle's connection has one such action: the last attach
    // that brings one).
    void setAfterReconnect(std::function<void(Database&)> action);

    // The live connection, connecting on demand.
    Connection& connection();

    // Queries register themselves while they name this database.
    void registerQuery(Query* q);
    void unregisterQuery(Query* q);

private:
    std::string name_;
    std::vector<std::string> params_;
    std::shared_ptr<Connection> connection_;
    korva_db* handle_ = nullptr;
    std::vector<Query*> queries_;
    std::function<void(Database&)> afterReconnect_;
};

// The C handle's C++ side: a connection opened through the public C entry
// points and the session it belongs to.
std::shared_ptr<Connection> connectionOf(korva_db* handle);  // throws for a foreign handle
korva_db* newHandle(std::shared_ptr<Connection> connection);
void freeHandle(korva_db* handle);

}  // namespace korva::dataset
