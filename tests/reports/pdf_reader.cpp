/*
 * Reads PDFs back by running command-line tools and parsing what they print. readPdf turns
 * pdftotext's box listing into pages that own their words, in the order listed, and the PdfPage
 * methods search or join those words. A tool that exits with an error ends in an exception, not an
 * empty result.
 */
#include "pdf_reader.h"

#include <stdexcept>

#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace korva::reports::test {

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not start, so a missing tool
    // throws here too.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error((program + " failed: " + QString::fromUtf8(p.readAllStandardError())).toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

const PdfWord* PdfPage::find(const QString& text) const {
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

QString PdfPage::textBetween(double from, double to) const {
    QStringList out;
    // The range is half open and looks at left edges only: a word starting at "to" is left out,
    // and one running past it is still taken whole.
    for (const PdfWord& w : words)
        if (w.xMin >= from && w.xMin < to) out << w.text;
    return out.join(QLatin1Char(' '));
}

QString PdfPage::text() const {
    QStringList out;
    for (const PdfWord& w : words) out << w.text;
    return out.join(QLatin1Char(' '));
}

std::vector<PdfPage> readPdf(const std::string& path) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QString::fromStdString(path), QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*?)</word>"));
    std::vector<PdfPage> pages;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (auto m = page.match(line); m.hasMatch()) {
            pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
        } else if (auto w = word.match(line); w.hasMatch() && !pages.empty()) {
            // The listing escapes special characters, so an escaped ampersand has to become a
            // plain one before texts are compared.
            pages.back().words.push_back({QTextDocumentFragment::fromHtml(w.captured(5)).toPlainText(),
                                          w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                                          w.captured(4).toDouble()});
        }
    }
    return pages;
}

int pdfImageCount(const std::string& path) {
    // Three lines of listing mean 3 - 2 = 1 image; no output at all is held at 0.
    const QString out = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(path)});
    // Two header lines, then one line per image.
    return std::max(0, static_cast<int>(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2);
}

}  // namespace korva::reports::test
