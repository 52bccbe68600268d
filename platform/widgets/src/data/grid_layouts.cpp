/*
 * Keeps the column widths of grids in an INI file, grouped by user, window and grid name. save()
 * and load() build the same group path through groupOf(), and the user and file set here are
 * shared by the whole process, so changing either redirects later calls.
 */
#include "korva/widgets/data/grid_layouts.h"

#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include "korva/widgets/data/grid_view.h"

namespace korva::widgets::GridLayouts {

namespace {

QString& currentUser() {
    static QString u;
    return u;
}

QString& explicitFile() {
    static QString f;
    return f;
}

// Names become one path element each, whatever they hold.
QString element(const QString& name) {
    // A name A/B becomes A%2FB, since a bare slash would open another group level.
    return QString::fromLatin1(QUrl::toPercentEncoding(name.isEmpty() ? QStringLiteral("-") : name));
}

QString groupOf(const GridView& grid) {
    const QWidget* window = grid.window();
    return element(currentUser()) + QLatin1Char('/') + element(window ? window->objectName() : QString()) +
           QLatin1Char('/') + element(grid.objectName());
}

}  // namespace

void setUser(const QString& user) { currentUser() = user.trimmed().toUpper(); }
QString user() { return currentUser(); }

void setFile(const QString& path) { explicitFile() = path; }

QString file() {
    if (!explicitFile().isEmpty()) return explicitFile();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/korva/grid-layouts.ini");
}

std::vector<std::pair<QString, int>> load(const GridView& grid) {
    std::vector<std::pair<QString, int>> widths;
    // Without a name, the unnamed grids of one window would share a single group.
    if (grid.objectName().isEmpty()) return widths;
    QSettings settings(file(), QSettings::IniFormat);
    settings.beginGroup(groupOf(grid));
    for (const QString& key : settings.childKeys()) {
        bool ok = false;
        const int w = settings.value(key).toInt(&ok);
        // Accepts 1 to 9999; a damaged entry is dropped and the others still load.
        if (ok && w > 0 && w < 10000) widths.emplace_back(QUrl::fromPercentEncoding(key.toLatin1()), w);
    }
    return widths;
}

void save(const GridView& grid, const std::vector<std::pair<QString, int>>& widths) {
    if (grid.objectName().isEmpty()) return;
    // QSettings writes a temporary file and renames it over the old one.
    QSettings settings(file(), QSettings::IniFormat);
    settings.beginGroup(groupOf(grid));
    // Empties the group first, so a column no longer in widths leaves no entry behind.
    settings.remove(QString());
    for (const auto& [name, width] : widths) settings.setValue(element(name), width);
    settings.endGroup();
    settings.sync();
}

}  // namespace korva::widgets::GridLayouts
