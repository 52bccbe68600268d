#pragma once
#include <stdexcept>
#include <string>

namespace korva::dataset {

// A failure of the dataset layer itself (wrong state, unknown field, bad
// conversion). The message says what to do differently.
class DatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database refused a statement. The message is in the server's own form
// ("ORA-00001: unique constraint (...) violated") so that the server's message
// table can turn it into readable text.
class DatabaseError : public DatasetError {
public:
    DatabaseError(const std::string& message, int nativeCode = 0) : DatasetError(message), nativeCode_(nativeCode) {}
    int nativeCode() const { return nativeCode_; }

private:
    int nativeCode_;
};

// The native code of a list whose reading was cut off (its transaction rolled
// back or its connection lost): the rows it holds stay readable, the rest
// needs the list read again (Database::rereadInterruptedLists).
inline constexpr int kReadInterruptedCode = 1002;

}  // namespace korva::dataset
