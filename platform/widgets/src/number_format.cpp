/*
 * Formats doubles by patterns of up to three sections (positive, negative, zero) and parses typed
 * numbers back. formatFloat() splits the pattern outside quotes, picks a section by the sign of
 * the value and has it rendered with the shared separators. parseNumber() uses the same
 * separators, so changing the settings affects both directions.
 */
#include "korva/widgets/number_format.h"

#include <cmath>

#include <QStringList>

#include "korva/widgets/number_text.h"

namespace korva::widgets {

namespace {

// Quotes stay in the pieces because formatSection() needs them to tell literals from placeholders.
// The result has at least one section, even for empty input.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

QString literal(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c != QLatin1Char('"') && c != QLatin1Char('\'')) out += c;
    return out;
}

QString group(const QString& digits, QChar separator) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Counts from the right: with n = 7, separators go before indexes 1 and 4, so 1234567
        // splits as 1, 234, 567.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

QString formatSection(const QString& section, double value, bool withSign) {
    const FormatSettings& fs = formatSettings();
    // Literal text around the one run of digit placeholders.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // The run spans the first to the last unquoted placeholder, and other characters between
        // them are not output. A literal dot or comma therefore has to be quoted.
        if (isPlaceholder(c)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return literal(section);
    const QString pattern = section.mid(first, last - first + 1);
    const bool thousands = pattern.contains(QLatin1Char(','));
    const auto point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int maxDecimals = static_cast<int>(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const int minIntDigits = static_cast<int>(intPart.count(QLatin1Char('0')));

    // Rounds once as a whole number, so carries reach the integer part: 9.996 with two decimals
    // becomes 1000, then 10 and 00.
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, maxDecimals));
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() <= maxDecimals) digits.prepend(QLatin1Char('0'));
    // The zero padding above leaves at least one integer digit: 0.05 with two decimals gives "5",
    // padded to "005", then "0" and "05".
    QString integer = digits.left(digits.size() - maxDecimals);
    QString fraction = digits.right(maxDecimals);
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
    // "#.##" shows 0.5 without a leading zero, but a bare zero keeps its digit so the result is
    // not empty.
    if (integer == QLatin1String("0") && minIntDigits == 0 && !fraction.isEmpty()) integer.clear();
    while (integer.size() < minIntDigits) integer.prepend(QLatin1Char('0'));
    // Grouping follows the padding, so padded zeros are grouped too: 7 in "0,000" becomes 0007,
    // then 0 and 007.
    QString number = thousands ? group(integer, fs.thousandSeparator) : integer;
    if (!fraction.isEmpty()) number += fs.decimalSeparator + fraction;
    // Testing the rounded value avoids a minus on zero: -0.004 in "0.00" prints as zero.
    const bool negative = withSign && value < 0 && scaled != 0;
    return literal(section.left(first)) + (negative ? QStringLiteral("-") : QString()) + number +
           literal(section.mid(last + 1));
}

}  // namespace

FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

QString formatFloat(const QString& format, double value) {
    if (format.isEmpty()) {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3.
        QString plain = QString::number(value, 'g', 15);
        return plain.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    }
    const QStringList sections = splitSections(format);
    // The negative section gets the magnitude and no automatic minus, so it must show the sign
    // itself: -2.5 in "0.00;(0.00)" gives (2.50). An empty section falls back to the first.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) return formatSection(sections[1], -value, false);
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) return formatSection(sections[2], value, false);
    return formatSection(sections[0], value, true);
}

std::optional<double> parseNumber(const QString& input) {
    const FormatSettings& fs = formatSettings();
    const auto plain =
        plainNumber(input.toStdString(), fs.decimalSeparator.toLatin1(), fs.thousandSeparator.toLatin1());
    if (!plain) return std::nullopt;
    bool ok = false;
    const double v = QString::fromStdString(*plain).toDouble(&ok);
    // Also catches digit strings too large for a double.
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace korva::widgets
