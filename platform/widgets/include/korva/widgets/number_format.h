#pragma once
// Numbers as the screens show them: the library's separators, those of the
// session's language ("1.234,56" in Portuguese and Spanish, "1,234.56" in
// English; the language dispatcher sets them) and display formats such as ",0.00" (thousands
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

// Reads a number as a user types it, with the library's separators as
// plainNumber (number_text.h) reads them. Nullopt when not a number.
std::optional<double> parseNumber(const QString& text);

}  // namespace korva::widgets
