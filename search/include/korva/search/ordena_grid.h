#pragma once
// Title-click sorting for any grid over a SQL query: the query's whole text
// is split at its first "where" and first "order by", and rebuilt with an
// ordering by the clicked column; a comment after the direction tells the
// next click which way the list is sorted, so clicks alternate ascending and
// descending. The caller's condition and parameter values stay.

#include <string>

namespace korva::widgets {
class GridColumn;
class GridView;
}  // namespace korva::widgets

namespace korva::search {

// The rebuilt text for TEXT (the query's lines joined, each followed by
// "\r\n") and a click on the column of FIELD_NAME.
std::string ordenaTexto(const std::string& text, const std::string& fieldName);

// Re-sorts GRID's query by COLUMN. When the database refuses the new text:
// "Erro no filtro!", the previous text back and reopened, then the silent
// abort. A grid whose data is not a query is left alone.
void OrdenaGrid(widgets::GridView& grid, widgets::GridColumn& column);

}  // namespace korva::search
