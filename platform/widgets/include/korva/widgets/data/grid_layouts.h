#pragma once
// Column widths a user set on a grid, kept between sessions per user, screen
// (the grid's window) and grid, in the user's own configuration folder
// (~/.config/korva/grid-layouts.ini), never in the plant database. The file
// is replaced whole on every save, so a crash leaves the old one or the new.

#include <utility>
#include <vector>

#include <QString>

namespace korva::widgets {

class GridView;

namespace GridLayouts {

// Whose widths are read and written; set when the session tells who works.
void setUser(const QString& user);
QString user();

// Where they are kept; empty: the default in the user's config folder.
void setFile(const QString& path);
QString file();

// (column object name, width) pairs saved for this grid; empty when none.
std::vector<std::pair<QString, int>> load(const GridView& grid);
void save(const GridView& grid, const std::vector<std::pair<QString, int>>& widths);

}  // namespace GridLayouts

}  // namespace korva::widgets
