/*
 * Reads the date by walking format and text side by side, with fi and ti as their positions. Each
 * format element takes digits from the text and sets one field; fields not named keep the defaults
 * taken from now. The day is checked against its month at the end, and the result goes through
 * formatDateTime, so parsed and formatted dates share one layout.
 */
#include "oracle_date.h"

#include "korva/sql/ascii.h"
#include <cstdio>
#include <stdexcept>

namespace korva::sql::detail {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return upperAscii(c); }

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, because it indexes the table.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

[[noreturn]] void oraError(const char* text) { throw std::runtime_error(text); }

struct Element {
    std::string_view name;
    int width;
};

// The first match wins, so HH24 and HH12 must stand before HH; otherwise HH would match first and
// leave "24" in the format. The width is the largest number of digits taken.
constexpr Element elements[] = {{"YYYY", 4}, {"HH24", 2}, {"HH12", 2}, {"DD", 2},
                                {"MM", 2},   {"MI", 2},   {"SS", 2},   {"HH", 2}};

}  // namespace

std::string formatDateTime(const std::tm& t) {
    // Six int fields of at most 11 characters, five separators and the final NUL need 72 bytes, so
    // the buffer cannot be too short.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string oracleToDate(std::string_view text, std::string_view format, const std::tm& now) {
    int year = now.tm_year + 1900, month = now.tm_mon + 1, day = 1, hour = 0, minute = 0, second = 0;
    std::size_t ti = 0;
    std::size_t fi = 0;
    while (fi < format.size()) {
        const char f = format[fi];
        // The run in the text may be empty: with DD.MM the text 1503 is read as day 15 and month
        // 03.
        if (!isAlnum(f)) {
            // Punctuation and blanks in the format match any run of them in the text.
            while (fi < format.size() && !isAlnum(format[fi])) ++fi;
            while (ti < text.size() && !isAlnum(text[ti])) ++ti;
            continue;
        }
        const Element* element = nullptr;
        for (const Element& e : elements) {
            if (format.size() - fi >= e.name.size()) {
                bool same = true;
                for (std::size_t k = 0; k < e.name.size(); ++k)
                    if (upper(format[fi + k]) != e.name[k]) same = false;
                if (same) {
                    element = &e;
                    break;
                }
            }
        }
        if (!element) oraError("ORA-01821: date format not recognized");
        fi += element->name.size();

        // The text may end early where a time element is due, but not where a date element is.
        if (ti >= text.size()) {
            if (element->name == "YYYY" || element->name == "MM" || element->name == "DD")
                oraError("ORA-01840: input value not long enough for date format");
            continue;  // a missing time of day is midnight
        }
        if (!isDigit(text[ti])) oraError("ORA-01858: a non-numeric character was found where a numeric was expected");
        int value = 0;
        int digits = 0;
        // Stops at the width or at the first non-digit. YYYYMMDD therefore splits 20240315 into
        // 2024, 03 and 15, and DD.MM also accepts 5.3. At most four digits are read, so value
        // cannot overflow.
        while (ti < text.size() && isDigit(text[ti]) && digits < element->width) {
            value = value * 10 + (text[ti] - '0');
            ++ti;
            ++digits;
        }
        const std::string_view name = element->name;
        if (name == "YYYY") {
            if (value < 1) oraError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
            year = value;
        } else if (name == "MM") {
            if (value < 1 || value > 12) oraError("ORA-01843: not a valid month");
            month = value;
        } else if (name == "DD") {
            day = value;
        } else if (name == "HH24") {
            if (value > 23) oraError("ORA-01850: hour must be between 0 and 23");
            hour = value;
        } else if (name == "HH" || name == "HH12") {
            if (value < 1 || value > 12) oraError("ORA-01849: hour must be between 1 and 12");
            // 12 becomes 0 and the hours 1 to 11 stay as they are.
            hour = value % 12;
        } else if (name == "MI") {
            if (value > 59) oraError("ORA-01851: minutes must be between 0 and 59");
            minute = value;
        } else if (name == "SS") {
            if (value > 59) oraError("ORA-01852: seconds must be between 0 and 59");
            second = value;
        }
    }
    while (ti < text.size() && (text[ti] == ' ' || text[ti] == '\t')) ++ti;
    // Anything but trailing blanks and tabs is refused, such as a time of day behind a date read
    // with DD.MM.YYYY.
    if (ti < text.size()) oraError("ORA-01830: date format picture ends before converting entire input string");
    // Has to wait until the whole format is read, since DD may come before MM and YYYY: 29.02.2024
    // passes, 29.02.2023 does not.
    if (day < 1 || day > daysInMonth(year, month))
        oraError("ORA-01847: day of month must be between 1 and last day of month");
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return formatDateTime(t);
}

}  // namespace korva::sql::detail
