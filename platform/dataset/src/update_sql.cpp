#include "korva/dataset/update_sql.h"

#include "korva/sql/ascii.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"

namespace korva::dataset {
namespace {

// True when the text holds nothing but blanks and comments.
bool onlyComments(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            i = text.find('\n', i);
            if (i == std::string::npos) return true;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) return true;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::vector<std::string>& UpdateSQL::sql(UpdateKind kind) const {
    switch (kind) {
        case UpdateKind::Modify: return modifySQL;
        case UpdateKind::Insert: return insertSQL;
        case UpdateKind::Delete: return deleteSQL;
    }
    return modifySQL;
}

void UpdateSQL::apply(UpdateKind kind, Query& query, const Record& record) const {
    const auto& lines = sql(kind);
    if (onlyComments(lines)) return;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];

    BoundStatement st{text, {}};
    for (std::size_t i = 0; i < query.fieldCount(); ++i) {
        const std::string name = sql::upperAscii(query.field(i).name());
        st.values.emplace_back(name, i < record.values.size() ? record.values[i] : Variant());
        st.values.emplace_back("OLD_" + name, i < record.values.size() ? record.oldValue(i) : Variant());
    }
    // One cached change is one row. Outside the caller's transaction the
    // statement runs in one of its own, so a wrong count can still be undone.
    Database& db = query.database();
    const bool own = !db.inTransaction();
    if (own) db.startTransaction();
    std::int64_t changed = 0;
    try {
        changed = db.connection().execute(st);
        checkRowCount(kind, changed);
    } catch (...) {
        if (own) db.rollback();  // a failed rollback is reported instead
        throw;
    }
    if (own) db.commit();
}

void UpdateSQL::checkRowCount(UpdateKind kind, std::int64_t changed) {
    if (changed < 0) return;  // a block: the engine does not say
    // A modify or delete that finds no row means someone else changed or
    // removed the record since it was read: writing on would lose their work.
    if (changed == 0 && kind != UpdateKind::Insert)
        throw DatabaseError("Falha na atualização: o registro foi alterado ou excluído por outro usuário.");
    if (changed == 0)
        throw DatabaseError(
            "Falha na gravação: o registro novo não foi incluído (a instrução de inclusão não gravou nenhuma linha).");
    // More than one row: the statement's condition does not pick out the one
    // record, and the change would reach records the user never saw.
    if (changed > 1)
        throw DatabaseError("Falha na atualização: a instrução de " +
                            std::string(kind == UpdateKind::Insert   ? "inclusão"
                                        : kind == UpdateKind::Modify ? "alteração"
                                                                     : "exclusão") +
                            " atingiria " + std::to_string(changed) + " registros em vez de um; nada foi gravado.");
}

}  // namespace korva::dataset
