#pragma once
// A dataset query as the rows of a report. Rows are read by number, forward,
// through the query's on-demand row access: the query's current record (and
// the grid that follows it) does not move, and rows are fetched from the
// database only as the report reaches them.

#include <functional>

#include <QHash>
#include <vector>

#include "korva/dataset/query.h"
#include "korva/report/report.h"

namespace korva::report {

class QueryRows : public RowSource {
public:
    // How a value prints; the default gives numbers with a point, dates as
    // dd/mm/yyyy and text as it is.
    using Formatter = std::function<QString(const korva::Variant& value, korva::dataset::FieldType type)>;

    explicit QueryRows(korva::dataset::Query& query, Formatter format = {});

    bool rowExists(std::size_t row) override;
    int fieldIndex(const QString& name) override;
    QString text(std::size_t row, int field) override;
    std::size_t rowsKnown() const override { return query_.active() ? query_.rowsHeld() : 0; }

private:
    korva::dataset::Query& query_;
    Formatter format_;
    // Field numbers by name: every row asks for the same few.
    QHash<QString, int> fields_;
};

}  // namespace korva::report
