#include "korva/erp/schema.h"

#include "product_catalogue.h"
#include "sqlite_util.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::erp {

void generateProducts(sqlite3* db, int count, int firstSequencial) {
    if (count < 0 || firstSequencial < 1)
        throw std::invalid_argument("generateProducts needs a count >= 0 and a first key >= 1");
    const auto& catalogue = detail::productCatalogue();
    detail::Savepoint unit(db, "KORVA_GENERATE_PRODUCTS");
    // Filling the secondary indexes row by row in random key order thrashes
    // the page cache; building them once over the full table sorts instead.
    std::vector<std::string> indexes;
    {
        detail::Statement list(db,
                               "SELECT name, sql FROM sqlite_master WHERE type = 'index'"
                               " AND tbl_name = 'KORVA_VEN__PRODUTO' AND sql IS NOT NULL");
        std::vector<std::string> names;
        while (list.step()) {
            names.push_back(list.text(0));
            indexes.push_back(list.text(1));
        }
        for (const auto& name : names) detail::exec(db, ("DROP INDEX \"" + name + "\"").c_str());
    }
    detail::Statement insert(db,
                             "INSERT INTO KORVA_VEN__PRODUTO"
                             " (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, UNIDADE, ATIVO)"
                             " VALUES (?1, ?2, ?3, ?4, 'KG', ?5)");
    char code[24];
    for (int i = 0; i < count; ++i) {
        const std::int64_t sequencial = std::int64_t(firstSequencial) + i;
        // Walk the catalogue in a scattered order so neighbouring keys differ.
        const auto& entry = catalogue[std::size_t((std::int64_t(i) * 7919) % std::int64_t(catalogue.size()))];
        int length = std::snprintf(code, sizeof code, "%07lld", static_cast<long long>(sequencial));
        insert.bind(1, sequencial)
            .bind(2, std::string_view(code, std::size_t(length)))
            .bind(3, std::string_view(entry.description))
            .bind(4, entry.classification)
            .bind(5, entry.active ? 1 : 0)
            .run();
    }
    for (const auto& sql : indexes) detail::exec(db, sql.c_str());
    // Keep the planner's statistics in step with the new volume; a sample is enough.
    detail::exec(db, "PRAGMA analysis_limit = 1000; ANALYZE KORVA_VEN__PRODUTO; PRAGMA analysis_limit = 0");
    unit.release();
}

}  // namespace korva::erp
