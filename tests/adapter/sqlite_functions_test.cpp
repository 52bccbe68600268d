// The engine functions on their own, called with SQLite's own SQL.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "korva/sql/sqlite_functions.h"
#include "case_name.h"

namespace {

// Calls the registered Oracle-like functions directly in SQLite, without any statement
// translation. Each test gets its own in-memory database, and value() runs one SELECT and returns
// its first column as text, nullopt for NULL, or an exception carrying the engine's message. The
// Values and Errors suites feed it tables of expressions, one for results and the other for
// refusals. The clock test also uses exec() to create the settings that move the time.
class EngineFunctions : public ::testing::Test {
protected:
    EngineFunctions() {
        sqlite3_open(":memory:", &db_);
        // Functions are registered on a connection, not in the database, so this must follow the
        // open and be done for every new connection.
        korva::sql::registerOracleFunctions(db_);
    }
    // sqlite3_close() refuses to close while statements are still open, which is why value()
    // finalizes its statement on every path.
    ~EngineFunctions() override { sqlite3_close(db_); }

    // The one value of a one-row SELECT; nullopt for NULL. Throws with the
    // engine's message on error.
    std::optional<std::string> value(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        const int rc = sqlite3_step(stmt);
        // A SELECT that returns no row ends here too and throws, so callers must pass SQL that
        // yields a row.
        if (rc != SQLITE_ROW) {
            // The message is copied before the statement is finalized, because later SQLite calls
            // may overwrite the connection's error text.
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            throw std::runtime_error(message);
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The text belongs to the statement and is gone after sqlite3_finalize(), so it is copied
        // first. A null pointer is how SQLite reports NULL here.
        std::optional<std::string> out = text ? std::optional<std::string>(text) : std::nullopt;
        sqlite3_finalize(stmt);
        return out;
    }

    void exec(const std::string& sql) {
        // ASSERT returns from the function it stands in, which therefore has to be void. A failure
        // ends exec() and marks the test as failed.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }

    sqlite3* db_ = nullptr;
};

// An expression without its SELECT, which the test adds, and the expected text, with nullopt for
// NULL.
struct Call {
    const char* sql;
    std::optional<std::string> expected;
};

class Values : public EngineFunctions, public ::testing::WithParamInterface<Call> {};

TEST_P(Values, AsOracle) {
    EXPECT_EQ(value(std::string("SELECT ") + GetParam().sql), GetParam().expected) << GetParam().sql;
}

// SQLite's built-in UPPER and LOWER change only ASCII letters, so the accented cases need the
// registered versions. The last case has a byte that is not valid UTF-8: 61 ff 62 must become 41
// ff 42, with the middle byte kept.
INSTANTIATE_TEST_SUITE_P(Case, Values,
                         ::testing::Values(Call{"UPPER('ação ñandu é')", "AÇÃO ÑANDU É"},
                                           Call{"LOWER('AÇÃO É')", "ação é"}, Call{"UPPER(NULL)", std::nullopt},
                                           Call{"UPPER(12)", "12"},
                                           Call{"UPPER(CAST(x'61ff62' AS TEXT)) = CAST(x'41ff42' AS TEXT)", "1"}),
                         korva::testsupport::namedBy(&Call::sql));

// Lengths are in characters: "ação" has four, so padding to 6 adds two, although the word takes
// six bytes in UTF-8. A length of 0 or a NULL argument gives NULL. The 1e12 case shows the result
// being limited to 4000 characters.
INSTANTIATE_TEST_SUITE_P(Pad, Values,
                         ::testing::Values(Call{"RPAD(' ', 2)", "  "}, Call{"RPAD('ação', 6, '*')", "ação**"},
                                           Call{"LPAD('ação', 6, 'ab')", "abação"}, Call{"LPAD('abcdef', 2)", "ab"},
                                           Call{"RPAD('x', 0)", std::nullopt}, Call{"RPAD(NULL, 3)", std::nullopt},
                                           Call{"RPAD('x', 3, NULL)", std::nullopt},
                                           Call{"LENGTH(RPAD(' ', 40))", "40"},
                                           Call{"LENGTH(LPAD('x', 1e12))", "4000"}),
                         korva::testsupport::namedBy(&Call::sql));

// Position 0 counts as 1, and a negative one counts from the end: -3 in the nine letters of
// "Descrição" starts at ç. Fractions are cut off, so 2.9 and 1.9 mean position 2 and length 1,
// giving "b". A start outside the text gives NULL, even for -1e300, which fits no integer.
INSTANTIATE_TEST_SUITE_P(
    Substr, Values,
    ::testing::Values(Call{"KORVA_SUBSTR('Descrição', 1, 250)", "Descrição"},
                      Call{"KORVA_SUBSTR('Descrição', 0, 2)", "De"}, Call{"KORVA_SUBSTR('Descrição', 7)", "ção"},
                      Call{"KORVA_SUBSTR('Descrição', -3, 2)", "çã"}, Call{"KORVA_SUBSTR('abc', -4)", std::nullopt},
                      Call{"KORVA_SUBSTR('abc', 4)", std::nullopt}, Call{"KORVA_SUBSTR('abc', 1, 0)", std::nullopt},
                      Call{"KORVA_SUBSTR('abc', 2.9, 1.9)", "b"}, Call{"KORVA_SUBSTR('abc', -1e300, 1)", std::nullopt},
                      Call{"KORVA_SUBSTR(NULL, 1)", std::nullopt}),
    korva::testsupport::namedBy(&Call::sql));

// NULL adds nothing, but a result with no characters is itself NULL. Numbers take Oracle's form:
// 2.0 becomes 2 and -0.25 becomes -.25, so the whole reads n2-.2510.
INSTANTIATE_TEST_SUITE_P(Concat, Values,
                         ::testing::Values(Call{"KORVA_CONCAT('a', NULL, 'b')", "ab"},
                                           Call{"KORVA_CONCAT(NULL, NULL)", std::nullopt},
                                           Call{"KORVA_CONCAT('', '')", std::nullopt},
                                           Call{"KORVA_CONCAT('n', 2.0, -0.25, 10)", "n2-.2510"}),
                         korva::testsupport::namedBy(&Call::sql));

// The separators in the text need not equal those in the mask, and the mask may be in lower case.
// Single digits are accepted, and a time missing from the text becomes midnight.
INSTANTIATE_TEST_SUITE_P(
    ToDate, Values,
    ::testing::Values(Call{"KORVA_TO_DATE('28/02/2026', 'DD/MM/YYYY')", "2026-02-28 00:00:00"},
                      Call{"KORVA_TO_DATE('28/02/2026', 'DD-MM-YYYY')", "2026-02-28 00:00:00"},
                      Call{"KORVA_TO_DATE('28-02-2026', 'dd-mm-yyyy')", "2026-02-28 00:00:00"},
                      Call{"KORVA_TO_DATE('2026-02-28', 'YYYY-MM-DD')", "2026-02-28 00:00:00"},
                      Call{"KORVA_TO_DATE('1/2/2024 7:05:09', 'DD/MM/YYYY HH24:MI:SS')", "2024-02-01 07:05:09"},
                      Call{"KORVA_TO_DATE('29/02/2024 23:59:59', 'DD/MM/YYYY HH24:MI:SS')", "2024-02-29 23:59:59"},
                      Call{"KORVA_TO_DATE('29/02/2024', 'DD/MM/YYYY HH24:MI:SS')", "2024-02-29 00:00:00"},
                      Call{"KORVA_TO_DATE(NULL, 'DD/MM/YYYY')", std::nullopt}),
    korva::testsupport::namedBy(&Call::sql));

// The expected code is exactly nine characters long, the part of the message that the test
// compares.
struct Refused {
    const char* sql;
    const char* ora;
};

class Errors : public EngineFunctions, public ::testing::WithParamInterface<Refused> {};

TEST_P(Errors, RaiseOracleLikeMessage) {
    try {
        value(std::string("SELECT ") + GetParam().sql);
        FAIL() << "no error for " << GetParam().sql;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, 9), GetParam().ora) << e.what();
    }
}

// 2026 is not a leap year, so 29/02 is refused as a day outside its month. '01/01' ends before the
// year, whereas ' x' is left over after the mask is used up; the two have different codes. MON is
// refused as a mask element even though the text itself is a plain date.
INSTANTIATE_TEST_SUITE_P(ToDate, Errors,
                         ::testing::Values(Refused{"KORVA_TO_DATE('%28/02/2026%', 'DD/MM/YYYY')", "ORA-01858"},
                                           Refused{"KORVA_TO_DATE('ab/02/2026', 'DD/MM/YYYY')", "ORA-01858"},
                                           Refused{"KORVA_TO_DATE('29/02/2026', 'DD/MM/YYYY')", "ORA-01847"},
                                           Refused{"KORVA_TO_DATE('31/04/2026', 'DD/MM/YYYY')", "ORA-01847"},
                                           Refused{"KORVA_TO_DATE('01/13/2026', 'DD/MM/YYYY')", "ORA-01843"},
                                           Refused{"KORVA_TO_DATE('01/01/2026 24:00:00', 'DD/MM/YYYY HH24:MI:SS')",
                                                   "ORA-01850"},
                                           Refused{"KORVA_TO_DATE('01/01', 'DD/MM/YYYY')", "ORA-01840"},
                                           Refused{"KORVA_TO_DATE('01/01/2026 x', 'DD/MM/YYYY')", "ORA-01830"},
                                           Refused{"KORVA_TO_DATE('01/01/2026', 'DD/MON/YYYY')", "ORA-01821"}),
                         korva::testsupport::namedBy(&Refused::sql));

// Turns the function's text into a time that can be subtracted. mktime() expects years since 1900
// and months from 0, so 2026-02 becomes 126 and 1. The -1 lets the library decide whether daylight
// saving applies on that date.
std::time_t parseLocal(const std::string& text) {
    std::tm t{};
    t.tm_isdst = -1;
    sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return std::mktime(&t);
}

TEST_F(EngineFunctions, SysdateIsLocalTimeMovedByTheConfiguredOffset) {
    const std::time_t before = std::time(nullptr);
    // The settings table does not exist yet, and the function must still return the unmoved local
    // time. Two seconds allow for the clock advancing between the two readings.
    const std::time_t plain = parseLocal(*value("SELECT KORVA_SYSDATE()"));
    EXPECT_LE(std::abs(std::difftime(plain, before)), 2.0);

    exec("CREATE TABLE KORVA_SERVER_SETTINGS (NAME TEXT PRIMARY KEY, VALUE TEXT)");
    // The table now exists but is empty, which must also mean no offset.
    EXPECT_LE(std::abs(std::difftime(parseLocal(*value("SELECT KORVA_SYSDATE()")), before)), 2.0);
    // The offset is stored as text and counted in days, so 0.25 moves the clock six hours ahead,
    // or 21600 seconds.
    exec("INSERT INTO KORVA_SERVER_SETTINGS VALUES ('CLOCK_OFFSET_DAYS', '0.25')");
    const std::time_t moved = parseLocal(*value("SELECT KORVA_SYSDATE()"));
    EXPECT_NEAR(std::difftime(moved, before), 0.25 * 86400, 3700.0 + 2.0);  // a DST change may fall in between
    EXPECT_GT(std::difftime(moved, before), 3 * 3600.0);
}

}  // namespace
