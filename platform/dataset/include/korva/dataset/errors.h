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

// Whether ERROR says the connection to the server is gone (lost, or not
// there): every screen that reads meets the same until it is back.
inline bool isConnectionLoss(const std::exception& error) {
    const auto* e = dynamic_cast<const DatabaseError*>(&error);
    if (!e) return false;
    if (e->nativeCode() == 3113 || e->nativeCode() == 3114) return true;
    const std::string text = e->what();
    return text.rfind("ORA-03113", 0) == 0 || text.rfind("ORA-03114", 0) == 0;
}

}  // namespace korva::dataset
