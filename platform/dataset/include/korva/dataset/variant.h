#pragma once
// The value type used across the module: what a field, a parameter or a helper
// routine hands around. Conversions follow the ERP's rules (dates as
// dd/mm/yyyy, numbers with a point, null converts to 0 / "" / false).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korva {

// A date-time as days since 30/12/1899, fraction = time of day: the ERP's
// representation, so "server clock minus 0.125" means three hours.
struct DateTime {
    double days = 0;

    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTime now();  // local time, whole seconds
    // "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD": the storage form of the embedded engine.
    static std::optional<DateTime> fromIso(std::string_view text);
    // "dd/mm/yyyy" optionally followed by " hh:nn[:ss]".
    static std::optional<DateTime> fromDisplay(std::string_view text);
    void toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    std::string toIso() const;      // "YYYY-MM-DD HH:MM:SS"
    std::string toDisplay() const;  // "dd/mm/yyyy", plus " hh:nn:ss" when there is a time
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

using Bytes = std::vector<std::uint8_t>;

class Variant {
public:
    enum class Kind { Null, Integer, Float, Text, DateTime, Bytes };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int v) : v_(std::int64_t{v}) {}
    Variant(std::int64_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(std::int64_t{v ? 1 : 0}) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(DateTime v) : v_(v) {}
    Variant(Bytes v) : v_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions; each throws DatasetError naming the value when it cannot convert.
    std::string toString() const;  // null -> ""
    std::int64_t toInt() const;    // null -> 0, floats round half away from zero
    double toDouble() const;       // null -> 0
    DateTime toDateTime() const;   // null -> 0
    bool toBool() const;           // null -> false; "true"/"false", numbers != 0
    const Bytes& bytes() const;    // only for Kind::Bytes

    // Same kind and same value; null equals null.
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Bytes> v_;
};

// Formats a double as the ERP shows plain numbers: shortest form, point as
// decimal separator, no exponent for everyday magnitudes ("33.33", "100").
std::string formatNumber(double value);

}  // namespace korva
