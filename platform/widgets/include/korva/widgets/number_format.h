#pragma once
// Numbers as the screens show them: the library's separators (Brazilian by
// default: "1.234,56") and display formats such as ",0.00" (thousands
// grouped, two decimals), ",0.00;-,0.00" (sections for positive; negative;
// zero) or "Total:,0" (literal text before the digits).

#include <optional>

#include <QChar>
#include <QString>

namespace korva::widgets {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
};
FormatSettings& formatSettings();

QString formatFloat(const QString& format, double value);

// Reads a number as a user types it: digits with an optional decimal point
// or the library's decimal separator; the thousands separator is skipped
// when a point or comma is clearly the decimal one. Nullopt when not a number.
std::optional<double> parseNumber(const QString& text);

}  // namespace korva::widgets
