// SYS.DBMS_SESSION.SET_ROLE('KORVA_USER IDENTIFIED BY <password>').
//
// The role clause carries a secret: no message raised here repeats any part of it.

#include "korva/sql/ascii.h"
#include "role_password.h"
#include "session.h"
#include "sqlite_util.h"
#include "stored_function.h"
#include "stored_objects.h"

#include <openssl/crypto.h>

#include <cctype>
#include <string>
#include <string_view>

namespace korva::erp::detail {
namespace {

constexpr const char* kInvalidPassword = "ORA-01979: missing or invalid password for role 'KORVA_USER'";

// Wipes the copy of the clause whatever way the call ends.
class SecretText {
public:
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    ~SecretText() { OPENSSL_cleanse(text_.data(), text_.size()); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    std::string_view view() const { return text_; }

private:
    std::string text_;
};

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the next blank-delimited word off the front of s.
std::string_view nextWord(std::string_view& s) {
    s = trim(s);
    std::size_t n = 0;
    while (n < s.size() && !isBlank(s[n])) ++n;
    auto word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

bool sameWord(std::string_view a, std::string_view b) { return korva::sql::equalsIgnoringAsciiCase(a, b); }

}  // namespace

void setRole(sqlite3_context* ctx, sqlite3_value** argv) {
    auto raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    SecretText clause(raw ? std::string(raw, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))) : "");
    std::string_view rest = clause.view();

    if (!sameWord(nextWord(rest), "KORVA_USER")) throw OracleError("ORA-01924: role not granted or does not exist");
    if (!sameWord(nextWord(rest), "IDENTIFIED") || !sameWord(nextWord(rest), "BY")) throw OracleError(kInvalidPassword);
    std::string_view password = trim(rest);
    // Oracle accepts the password as a quoted identifier too.
    if (password.size() >= 2 && password.front() == '"' && password.back() == '"')
        password = password.substr(1, password.size() - 2);

    Statement stored(sqlite3_context_db_handle(ctx), "SELECT VALUE FROM KORVA_SERVER_SETTINGS WHERE NAME = ?1");
    stored.bind(1, kRolePasswordSetting);
    if (password.empty() || !stored.step() || !verifyRolePassword(password, stored.text(0)))
        throw OracleError(kInvalidPassword);

    session(ctx).roleEnabled = true;
    sqlite3_result_null(ctx);
}

}  // namespace korva::erp::detail
