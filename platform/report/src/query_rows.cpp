/*
 * Answers the report's row, field and text requests from a query, treating an inactive query as
 * having no rows or fields.
 */
#include "korva/report/query_rows.h"

namespace korva::report {

QueryRows::QueryRows(korva::dataset::Query& query, Formatter format) : query_(query), format_(std::move(format)) {}

bool QueryRows::rowExists(std::size_t row) { return query_.active() && query_.rowExists(row); }

int QueryRows::fieldIndex(const QString& name) {
    if (!query_.active()) return -1;
    // Unknown names are remembered too, as -1, so each name is searched once.
    if (const auto known = fields_.constFind(name); known != fields_.cend()) return *known;
    korva::dataset::Field* f = query_.findField(name.toStdString());
    const int index = f ? static_cast<int>(f->index()) : -1;
    fields_.insert(name, index);
    return index;
}

QString QueryRows::text(std::size_t row, int field) {
    if (field < 0 || !rowExists(row)) return {};
    const auto& record = query_.row(row);
    const korva::Variant& v = record.values.at(static_cast<std::size_t>(field));
    // A formatter receives nulls as well; without one they print as empty text.
    if (format_) return format_(v, query_.field(static_cast<std::size_t>(field)).type());
    if (v.isNull()) return {};
    return QString::fromStdString(v.toString());
}

}  // namespace korva::report
