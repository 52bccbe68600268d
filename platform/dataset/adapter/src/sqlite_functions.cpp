/*
 * Gives a SQLite connection scalar functions that answer with Oracle's results, so statements
 * written for Oracle keep their meaning. registerOracleFunctions binds each callback to its SQL
 * name, and SQLite then calls it with the argument values of a row. A callback settles NULL first,
 * reads its arguments as text or number through the shared helpers, and leaves its answer or an
 * error in the context. Text answers go through resultText, which turns the empty string into
 * NULL. Positions and lengths are counted in characters, using the offsets from
 * utf8::characterStarts.
 */
#include "korva/sql/sqlite_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

#include "oracle_date.h"
#include "utf8_text.h"

namespace korva::sql {
namespace {

// The text pointer has to be fetched before the byte count, because the first call may convert the
// value and the count then refers to the converted text. The view points into SQLite's own buffer,
// so it must not outlive the callback. NULL gives an empty view.
std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    // Oracle has no empty strings.
    if (s.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy; callers pass locals and temporaries that
    // are gone once the callback returns.
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Oracle writes numbers without a trailing ".0" and without the leading zero
// of a fraction (TO_CHAR(0.5) is '.5').
std::string oracleNumberText(double d) {
    // Whole values below 1e15 print in full, so 5.0 becomes "5". Larger ones and fractions use up
    // to 15 significant digits, which may bring an exponent.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    if (s.starts_with("0.")) s.erase(0, 1);
    // The sign stays and only the zero goes: "-0.5" becomes "-.5".
    if (s.starts_with("-0.")) s.erase(1, 1);
    return s;
}

// Only floating-point values need reformatting; SQLite's own text for an integer already has no
// fraction part.
std::string valueText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return oracleNumberText(sqlite3_value_double(v));
    return std::string(textOf(v));
}

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, utf8::toUpper(valueText(argv[0])));
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, utf8::toLower(valueText(argv[0])));
}

// One body serves both sides: Right appends the fill, otherwise it goes in front. LPAD('7', 3,
// '0') has 1 character, needs 2 more and gives "007".
template <bool Right>
void padFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string text = valueText(argv[0]);
    // Oracle's SQL strings stop at 4000; a larger width would only eat memory.
    const double wanted = std::min(sqlite3_value_double(argv[1]), 4000.0);
    const std::string pad = argc > 2 ? valueText(argv[2]) : std::string(" ");
    if (wanted < 1 || pad.empty()) return sqlite3_result_null(ctx);
    const auto length = static_cast<std::size_t>(wanted);
    const auto starts = utf8::characterStarts(text);
    const std::size_t have = starts.size() - 1;
    // Text that is already long enough is cut to its first length characters, for LPAD as well as
    // RPAD. The index is in range because starts holds have + 1 entries.
    if (have >= length) return resultText(ctx, text.substr(0, starts[length]));
    const auto padStarts = utf8::characterStarts(pad);
    const std::size_t padChars = padStarts.size() - 1;
    std::string fill;
    // Repeats the pad character by character and may stop partway through it: five places filled
    // from "xyz" give "xyzxy". Copying by offsets keeps multi-byte characters whole.
    for (std::size_t i = 0; i < length - have; ++i) {
        const std::size_t k = i % padChars;
        fill.append(pad, padStarts[k], padStarts[k + 1] - padStarts[k]);
    }
    resultText(ctx, Right ? text + fill : fill + text);
}

void substrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string text = valueText(argv[0]);
    const auto starts = utf8::characterStarts(text);
    const auto chars = static_cast<long long>(starts.size() - 1);
    // The clamp comes before the cast because converting a double outside the range of long long
    // is undefined.
    auto position = static_cast<long long>(std::trunc(std::clamp(sqlite3_value_double(argv[1]), -1e15, 1e15)));
    if (position == 0) position = 1;
    // A negative position counts back from the end: with 5 characters, -2 becomes 4, the last but
    // one. One that reaches before the start stays below 1 and gives NULL.
    if (position < 0) position = chars + position + 1;
    if (position < 1 || position > chars) return sqlite3_result_null(ctx);
    long long count = chars - position + 1;
    if (argc > 2) {
        const double len = std::trunc(sqlite3_value_double(argv[2]));
        if (len < 1) return sqlite3_result_null(ctx);
        // Compared as doubles, so a huge length is never cast; it simply leaves count at the rest
        // of the text.
        if (len < static_cast<double>(count)) count = static_cast<long long>(len);
    }
    const std::size_t from = starts[static_cast<std::size_t>(position - 1)];
    const std::size_t to = starts[static_cast<std::size_t>(position - 1 + count)];
    resultText(ctx, text.substr(from, to - from));
}

// NULL arguments add nothing, as with Oracle's ||. When all of them are NULL the result is empty
// and resultText returns NULL.
void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) out += valueText(argv[i]);
    resultText(ctx, out);
}

std::tm localNow(double offsetDays) {
    // The offset may be a fraction of a day: 0.5 shifts the clock by 43200 seconds.
    const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(std::llround(offsetDays * 86400.0));
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

void toDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    try {
        resultText(ctx, detail::oracleToDate(valueText(argv[0]), valueText(argv[1]), localNow(0)));
    } catch (const std::exception& e) {
        // A C++ exception must not unwind through SQLite's C code, so it ends here as an SQL
        // error. SQLite copies the message before the exception is destroyed.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The stand-in server can be told to run its clock ahead or behind, so that the
// module's clock check can be exercised.
double clockOffsetDays(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT VALUE FROM KORVA_SERVER_SETTINGS WHERE NAME = 'CLOCK_OFFSET_DAYS'";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return 0;  // no settings table: the real clock
    }
    double offset = 0;
    // Without a matching row the offset stays 0. The setting is read on each call, so a changed
    // row takes effect without registering again.
    if (sqlite3_step(stmt) == SQLITE_ROW) offset = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    return offset;
}

void sysdateFn(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, detail::formatDateTime(localNow(clockOffsetDays(sqlite3_context_db_handle(ctx)))));
}

// Oracle's implicit conversion of text to a number: blanks around, a sign,
// digits with at most one point, an exponent. Anything else is ORA-01722.
bool parseNumber(std::string_view t, sqlite3_int64& whole, double& real, bool& isWhole) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false, exponent = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            if (i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) ++i;
            // An exponent needs something after its letter and optional sign, so "1e" and "1e+"
            // are refused.
            if (i + 1 >= t.size()) return false;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    // strtod and strtoll need a terminated string, which a view does not promise.
    const std::string text(t);
    real = std::strtod(text.c_str(), nullptr);
    // Any 18 digits fit a 64-bit integer. Longer numbers, and those with a point or exponent, are
    // delivered only as a double.
    isWhole = !point && !exponent && digits <= 18;
    if (isWhole) whole = std::strtoll(text.c_str(), nullptr, 10);
    // Input too large for a double, such as "1e999", becomes infinity and is refused.
    return std::isfinite(real);
}

// The value as a number; false (and the error set) when it is text that is none.
bool numberArg(sqlite3_context* ctx, sqlite3_value* v, double& out, sqlite3_int64* whole = nullptr) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            out = static_cast<double>(sqlite3_value_int64(v));
            if (whole) *whole = sqlite3_value_int64(v);
            return true;
        case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
        // NULL would land here as empty text and raise the error, so callers must rule it out
        // first.
        default: {
            sqlite3_int64 w = 0;
            bool isWhole = false;
            if (!parseNumber(textOf(v), w, out, isWhole)) {
                sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
                return false;
            }
            if (whole && isWhole) *whole = w;
            return true;
        }
    }
}

void toNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: sqlite3_result_null(ctx); return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: sqlite3_result_value(ctx, v); return;
        default: break;
    }
    sqlite3_int64 whole = 0;
    double real = 0;
    bool isWhole = false;
    if (!parseNumber(textOf(v), whole, real, isWhole)) {
        sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
        return;
    }
    // Keeps the integer type where it can: '42' gives the integer 42, while '4.50' and '1e3' give
    // the doubles 4.5 and 1000.
    if (isWhole)
        sqlite3_result_int64(ctx, whole);
    else
        sqlite3_result_double(ctx, real);
}

void divideFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    double a = 0, b = 0;
    // numberArg has already set the error, so there is nothing left to report.
    if (!numberArg(ctx, argv[0], a) || !numberArg(ctx, argv[1], b)) return;
    if (b == 0) {
        sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
        return;
    }
    // Dividing as doubles keeps the fraction: 7 by 2 gives 3.5, where SQLite's own integer
    // division gives 3.
    sqlite3_result_double(ctx, a / b);
}

void add(sqlite3* db, const char* name, int args, bool deterministic,
         void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
    // The deterministic flag lets SQLite evaluate a call with constant arguments once and reuse
    // the result, so it must stay off for anything that depends on the clock.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, name, args, flags, nullptr, fn, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("Cannot register SQL function ") + name + ": " + sqlite3_errmsg(db));
}

}  // namespace

// SQLite matches functions by name and argument count, so optional arguments need one registration
// per count, and callbacks may index argv without checking argc. -1 accepts any number. UPPER and
// LOWER replace the built-ins, which change only ASCII letters. A failed registration throws and
// leaves the earlier ones in place.
void registerOracleFunctions(sqlite3* db) {
    add(db, "UPPER", 1, true, upperFn);
    add(db, "LOWER", 1, true, lowerFn);
    add(db, "RPAD", 2, true, padFn<true>);
    add(db, "RPAD", 3, true, padFn<true>);
    add(db, "LPAD", 2, true, padFn<false>);
    add(db, "LPAD", 3, true, padFn<false>);
    add(db, "KORVA_SUBSTR", 2, true, substrFn);
    add(db, "KORVA_SUBSTR", 3, true, substrFn);
    add(db, "KORVA_CONCAT", -1, true, concatFn);
    add(db, "KORVA_TO_DATE", 2, true, toDateFn);
    add(db, "KORVA_SYSDATE", 0, false, sysdateFn);
    add(db, "KORVA_TO_NUMBER", 1, true, toNumberFn);
    add(db, "KORVA_DIVIDE", 2, true, divideFn);
}

}  // namespace korva::sql
