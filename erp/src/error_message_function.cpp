// korva.pkg_erro.mensagem_erro(technical message): the readable text for the
// first Oracle error in the message that the ERP has a text for, or NULL.

#include "oracle_message.h"
#include "sqlite_util.h"
#include "stored_objects.h"

#include <optional>
#include <string>

namespace korva::erp::detail {
namespace {

// A text for one of the objects the error names wins over the general one, whose OBJETO is null.
// Objects are tried in the order they were parsed.
std::optional<std::string> lookUp(sqlite3* db, const OracleErrorLine& error) {
    Statement specific(db, "SELECT MENSAGEM FROM KORVA__ERRO_MENSAGEM WHERE CODIGO_ERRO = ?1 AND OBJETO = ?2");
    for (const auto& object : error.objects) {
        specific.bind(1, error.code).bind(2, std::string_view(object));
        if (specific.step()) return specific.text(0);
        specific.reset();
    }
    Statement generic(db, "SELECT MENSAGEM FROM KORVA__ERRO_MENSAGEM WHERE CODIGO_ERRO = ?1 AND OBJETO IS NULL");
    generic.bind(1, error.code);
    if (generic.step()) return generic.text(0);
    return std::nullopt;
}

// Generic texts may name the column or constraint the error named, as %1.
std::string fillIn(std::string text, const std::string& subject) {
    // The search resumes behind the inserted subject, so a subject that itself contains %1 is not
    // expanded again and the loop ends. An empty subject simply removes the marker.
    for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + subject.size()))
        text.replace(at, 2, subject);
    return text;
}

}  // namespace

// Errors are tried in message order and the first that yields a text decides; NULL comes back when
// none does.
void mensagemErro(sqlite3_context* ctx, sqlite3_value** argv) {
    auto raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!raw) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string_view message(raw, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    for (const auto& error : parseOracleMessage(message)) {
        // An application error brings its own text, so its detail is returned without a lookup;
        // with an empty detail the next error is tried.
        if (isApplicationError(error.code)) {
            if (error.detail.empty()) continue;
            sqlite3_result_text(ctx, error.detail.c_str(), static_cast<int>(error.detail.size()), SQLITE_TRANSIENT);
            return;
        }
        if (auto text = lookUp(db, error)) {
            auto filled = fillIn(std::move(*text), error.subject);
            // SQLITE_TRANSIENT makes SQLite copy the text, as the local string is gone after the
            // return.
            sqlite3_result_text(ctx, filled.c_str(), static_cast<int>(filled.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

}  // namespace korva::erp::detail
