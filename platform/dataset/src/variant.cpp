/*
 * Converts a variant's value between text, numbers, dates and booleans, and dates between calendar
 * parts, text and a day count. A date is a double: whole days since 1899-12-30 plus the time as a
 * fraction of a day. Both text parsers check their fields before fromParts builds that number, and
 * both printers take it apart again through toParts. Conversions of null give an empty or zero
 * value, while text that does not fit and binary data asked for as a number, date or boolean raise
 * a DatasetError.
 */
#include "korva/dataset/variant.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "korva/dataset/errors.h"

namespace korva {
namespace {

// Days from 0001-01-01 style civil date to 1899-12-30, via the usual
// days-from-civil algorithm (proleptic Gregorian).
std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. With March as month 0, (153 * month + 2) / 5 is the
    // number of days before the month: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. The last term makes 1970-01-01 day 0: era 4 and doe 135080
    // give 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, with z in days since 1970-01-01.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of doe before dividing, so the last day of a leap year does not
    // spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int yy = static_cast<int>(yoe) + static_cast<int>(era) * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 10 and 11 of the March-based year are January and February, which the next line moves
    // into the following calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yy + (m <= 2);
}

// The value is -25569: subtracting it turns a unix day into a day count for DateTime, adding it
// goes back.
const std::int64_t kEpochShift = daysFromCivil(1899, 12, 30);  // unix day of the ERP's day zero

bool validDate(int y, int m, int d) {
    // The month must be checked before it indexes the table below.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Reads one to maxDigits digits and leaves pos after them; without a digit, pos and out stay as
// they were. A surplus digit is left for the next expect() to refuse: in "123/01/2024" the day is
// 12 and "3" is not "/". The callers' limits of 2 and 4 digits keep the value well inside an int.
bool readInt(std::string_view s, std::size_t& pos, std::size_t maxDigits, int& out) {
    std::size_t start = pos;
    while (pos < s.size() && pos - start < maxDigits && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return false;
    std::from_chars(s.data() + start, s.data() + pos, out);
    return true;
}

// Moves pos only on a match, so a caller can try one separator after another.
bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

[[noreturn]] void cannotConvert(const std::string& what, const char* to) {
    throw dataset::DatasetError("'" + what + "' is not a valid " + to);
}

}  // namespace

// Does not check its arguments; the parsers do that first. 1970-01-01 12:00:00 gives 25569 + 0.5.
DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second) {
    const double date = static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochShift);
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return DateTime{date + time};
}

DateTime DateTime::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Local time, in whole seconds.
    localtime_r(&t, &tm);
    return fromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void DateTime::toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    // Round to the second first so 23:59:59.9999 does not print as 24:00:00.
    const std::int64_t totalSeconds = std::llround(days * 86400.0);
    std::int64_t dayNumber = totalSeconds / 86400;
    std::int64_t secs = totalSeconds % 86400;
    // Before day zero the remainder is negative. -0.75 is -64800 seconds: day 0 with -64800 left
    // becomes day -1 with 21600, which is 1899-12-29 06:00.
    if (secs < 0) {
        secs += 86400;
        --dayNumber;
    }
    civilFromDays(dayNumber + kEpochShift, year, month, day);
    hour = static_cast<int>(secs / 3600);
    minute = static_cast<int>(secs / 60 % 60);
    second = static_cast<int>(secs % 60);
}

// Takes a date alone, which means midnight, or a date and time with optional seconds. Anything
// left over, such as a zone suffix, gives nullopt.
std::optional<DateTime> DateTime::fromIso(std::string_view text) {
    std::string t = trim(text);
    std::string_view s = t;
    std::size_t p = 0;
    int y, m, d, hh = 0, mi = 0, ss = 0;
    if (!readInt(s, p, 4, y) || !expect(s, p, '-') || !readInt(s, p, 2, m) || !expect(s, p, '-') ||
        !readInt(s, p, 2, d))
        return std::nullopt;
    if (p < s.size()) {
        if (!(expect(s, p, ' ') || expect(s, p, 'T'))) return std::nullopt;
        if (!readInt(s, p, 2, hh) || !expect(s, p, ':') || !readInt(s, p, 2, mi)) return std::nullopt;
        if (expect(s, p, ':') && !readInt(s, p, 2, ss)) return std::nullopt;
        if (p < s.size() && s[p] == '.') {  // fractions of a second: ignored
            ++p;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
        }
        if (p != s.size()) return std::nullopt;
    }
    // The reads above only limit the digits, so values such as month 13 or February 30 are caught
    // here.
    if (!validDate(y, m, d) || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    return fromParts(y, m, d, hh, mi, ss);
}

// Day first, and stricter than fromIso: only a blank may precede the time, and fractions are
// refused.
std::optional<DateTime> DateTime::fromDisplay(std::string_view text) {
    std::string t = trim(text);
    std::string_view s = t;
    std::size_t p = 0;
    int y, m, d, hh = 0, mi = 0, ss = 0;
    if (!readInt(s, p, 2, d) || !expect(s, p, '/') || !readInt(s, p, 2, m) || !expect(s, p, '/') ||
        !readInt(s, p, 4, y))
        return std::nullopt;
    if (p < s.size()) {
        if (!expect(s, p, ' ')) return std::nullopt;
        if (!readInt(s, p, 2, hh) || !expect(s, p, ':') || !readInt(s, p, 2, mi)) return std::nullopt;
        if (expect(s, p, ':') && !readInt(s, p, 2, ss)) return std::nullopt;
        if (p != s.size()) return std::nullopt;
    }
    if (!validDate(y, m, d) || hh > 23 || mi > 59 || ss > 59) return std::nullopt;
    return fromParts(y, m, d, hh, mi, ss);
}

std::string DateTime::toIso() const {
    int y, m, d, hh, mi, ss;
    toParts(y, m, d, hh, mi, ss);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
    return buf;
}

std::string DateTime::toDisplay() const {
    int y, m, d, hh, mi, ss;
    toParts(y, m, d, hh, mi, ss);
    char buf[32];
    // Midnight prints as a date alone, so a time of exactly 00:00:00 is not shown.
    if (hh == 0 && mi == 0 && ss == 0)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d, m, y, hh, mi, ss);
    return buf;
}

std::string formatNumber(double value) {
    if (std::isnan(value) || std::isinf(value)) return std::to_string(value);
    // Whole numbers below 1e15 are held exactly by a double and print without a point or an
    // exponent.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    // Shortest text that reads back as the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        // For 12.5, one and two digits read back as other numbers, and three give "12.5".
        if (std::strtod(buf, nullptr) == value) {
            std::string s = buf;
            if (s.find('e') == std::string::npos) return s;
            break;
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

std::string Variant::toString() const {
    switch (kind()) {
        // Null and empty text both come out as an empty string.
        case Kind::Null: return {};
        case Kind::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case Kind::Float: return formatNumber(std::get<double>(v_));
        case Kind::Text: return std::get<std::string>(v_);
        case Kind::DateTime: return std::get<DateTime>(v_).toDisplay();
        case Kind::Bytes: {
            const Bytes& b = std::get<Bytes>(v_);
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

std::int64_t Variant::toInt() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Integer: return std::get<std::int64_t>(v_);
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Dates round down instead, to
        // the day they fall on.
        case Kind::Float: return static_cast<std::int64_t>(std::llround(std::get<double>(v_)));
        case Kind::DateTime: return static_cast<std::int64_t>(std::floor(std::get<DateTime>(v_).days));
        case Kind::Text: {
            std::string s = trim(std::get<std::string>(v_));
            std::int64_t out = 0;
            auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            // The whole trimmed text must be an integer in range: "12.5", "12a" and an empty text
            // are refused.
            if (ec == std::errc() && ptr == s.data() + s.size() && !s.empty()) return out;
            cannotConvert(s, "integer value");
        }
        case Kind::Bytes: break;
    }
    // Only binary data gets here; every other kind has returned or thrown.
    cannotConvert(toString(), "integer value");
}

double Variant::toDouble() const {
    switch (kind()) {
        case Kind::Null: return 0;
        case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Kind::Float: return std::get<double>(v_);
        case Kind::DateTime: return std::get<DateTime>(v_).days;
        case Kind::Text: {
            std::string s = trim(std::get<std::string>(v_));
            // Plant staff type the decimal comma; the database writes a point.
            if (s.find(',') != std::string::npos && s.find('.') == std::string::npos)
                for (char& c : s)
                    if (c == ',') c = '.';
            char* end = nullptr;
            double out = std::strtod(s.c_str(), &end);
            // strtod stops at the first character it cannot use, so the end must be reached.
            // "1.234,5" has a point, keeps its comma and is refused.
            if (!s.empty() && end == s.c_str() + s.size()) return out;
            cannotConvert(s, "floating point value");
        }
        case Kind::Bytes: break;
    }
    cannotConvert(toString(), "floating point value");
}

DateTime Variant::toDateTime() const {
    switch (kind()) {
        // Null becomes day zero, 1899-12-30, and plain numbers are taken as day counts.
        case Kind::Null: return DateTime{0};
        case Kind::Integer: return DateTime{static_cast<double>(std::get<std::int64_t>(v_))};
        case Kind::Float: return DateTime{std::get<double>(v_)};
        case Kind::DateTime: return std::get<DateTime>(v_);
        case Kind::Text: {
            const std::string& s = std::get<std::string>(v_);
            // The order does not matter: one form needs "-" after its first number, the other "/",
            // so no text fits both.
            if (auto d = DateTime::fromIso(s)) return *d;
            if (auto d = DateTime::fromDisplay(s)) return *d;
            cannotConvert(s, "date and time");
        }
        case Kind::Bytes: break;
    }
    cannotConvert(toString(), "date and time");
}

bool Variant::toBool() const {
    switch (kind()) {
        case Kind::Null: return false;
        case Kind::Integer: return std::get<std::int64_t>(v_) != 0;
        case Kind::Float: return std::get<double>(v_) != 0;
        case Kind::Text: {
            std::string s = trim(std::get<std::string>(v_));
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (s == "true") return true;
            if (s == "false") return false;
            // Other text must be a number, so "0" is false, "1,5" is true, and an empty text
            // throws.
            return toDouble() != 0;
        }
        case Kind::DateTime: return std::get<DateTime>(v_).days != 0;
        case Kind::Bytes: break;
    }
    cannotConvert(toString(), "boolean value");
}

// Converts nothing: every other kind throws, null included. The reference points into this
// variant, so it must not outlive the value.
const Bytes& Variant::bytes() const {
    if (kind() != Kind::Bytes) throw dataset::DatasetError("Value is not binary data");
    return std::get<Bytes>(v_);
}

}  // namespace korva
