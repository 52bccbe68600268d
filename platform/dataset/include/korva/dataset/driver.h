#pragma once
// What a database engine supplies to the dataset layer. The public operations
// of Database and Query fix the order of events once; a driver only runs
// statements and reads rows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korva/dataset/field.h"
#include "korva/dataset/variant.h"

namespace korva::dataset {

struct ColumnInfo {
    std::string name;
    FieldType type = FieldType::Unknown;
};

// An open result: rows are read one at a time, only when asked for.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills row with the next row's values; false at the end.
    virtual bool next(std::vector<Variant>& row) = 0;
};

// A statement in the module's own (Oracle) dialect with its values by name.
struct BoundStatement {
    std::string sql;
    // Upper-case parameter name -> value. Names absent here are an error.
    std::vector<std::pair<std::string, Variant>> values;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Cursor> query(const BoundStatement& statement) = 0;
    // Runs a statement or an anonymous block; returns the rows it changed
    // (-1 when that is not known, as for a block).
    virtual std::int64_t execute(const BoundStatement& statement) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual std::string describe() const = 0;  // for messages: engine and file
    // Ends a transaction the engine opened by itself for reading lists, when
    // it holds one; the lists stay readable. True when one was ended.
    virtual bool endReadTransaction() { return false; }
    // Run after the engine connected again by itself (the session's settings
    // of the program are then gone).
    virtual void setReconnectHandler(std::function<void()> handler) { (void)handler; }
};

// Opens a connection from a database's parameter list (NAME=VALUE lines).
std::shared_ptr<Connection> openConnection(const std::vector<std::string>& params);

}  // namespace korva::dataset
