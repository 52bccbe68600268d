/*
 * Supplies the grid's fixed texts, which an INI-style file can replace. A load decodes the file,
 * splits it into sections, picks one and keeps the ids it knows in a process-wide map. Lookups try
 * that map first and then the built-in table, so the texts are there with no file loaded.
 */
#include "korva/widgets/grid_texts.h"

#include <map>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace korva::widgets {

namespace {

struct Entry {
    GridText text;
    const char* id;
    const char* builtIn;
};

constexpr Entry kEntries[] = {
    {GridText::NoDataInfo, "scxGridNoDataInfoText", "Nenhum dado para exibir"},
    {GridText::DeletingConfirmation, "scxGridDeletingFocusedConfirmationText", "Excluir registro?"},
    {GridText::ConfirmationCaption, "scxGridDeletingConfirmationCaption", "Confirmação"},
    {GridText::CheckedText, "scxGridCheckedText", "Sim"},
    {GridText::UncheckedText, "scxGridUncheckedText", "Não"},
};

std::map<GridText, QString>& overrides() {
    static std::map<GridText, QString> texts;
    return texts;
}

// The conversion to QString is what runs the decoder, so hasError() is asked only after it.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // Files written on the original platform are in the Windows code page;
    // Latin-1 reads every letter the three languages use.
    return QString::fromLatin1(bytes);
}

QString unquote(QString value) {
    value = value.trimmed();
    // The size test keeps a lone quote from counting as both ends. Spaces inside the quotes
    // survive.
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

using Section = std::map<QString, QString>;

std::vector<Section> parseSections(const QString& text) {
    std::vector<Section> sections;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.emplace_back();
            continue;
        }
        const auto eq = line.indexOf(QLatin1Char('='));
        // Drops lines with no key and those before the first header. Only the first '=' splits, so
        // a value may hold more; a repeated key keeps its last value.
        if (eq <= 0 || sections.empty()) continue;
        sections.back()[line.left(eq).trimmed()] = unquote(line.mid(eq + 1));
    }
    return sections;
}

}  // namespace

QString gridTextId(GridText text) {
    for (const auto& e : kEntries)
        if (e.text == text) return QString::fromLatin1(e.id);
    return {};
}

QString gridText(GridText text) {
    if (auto it = overrides().find(text); it != overrides().end()) return it->second;
    for (const auto& e : kEntries)
        if (e.text == text) return QString::fromUtf8(e.builtIn);
    return {};
}

namespace gridtexts {

bool loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const std::vector<Section> sections = parseSections(decode(file.readAll()));
    if (sections.empty()) return false;
    // A lone section is used whatever its name; otherwise the second is taken by position, as
    // header names are not kept.
    const Section& chosen = sections.size() == 1 ? sections[0] : sections[1];
    auto& texts = overrides();
    // Cleared only once sections were found, so a failed load leaves the earlier texts in force.
    // Ids the section lacks go back to the built-in text.
    texts.clear();
    for (const auto& e : kEntries)
        if (auto it = chosen.find(QString::fromLatin1(e.id)); it != chosen.end()) texts[e.text] = it->second;
    return true;
}

bool loadFromHostFolder() {
    return loadFile(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kFileName)));
}

void reset() { overrides().clear(); }

}  // namespace gridtexts
}  // namespace korva::widgets
