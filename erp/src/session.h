#pragma once
// What an Oracle session of the ERP remembers between calls; one per SQLite
// connection, shared by every stored function registered on it.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva::erp::detail {

struct Session {
    // The ERP starts every session on company 1 until the program picks one.
    std::optional<std::int64_t> empresa = 1;
    bool nlsParametersSet = false;
    bool roleEnabled = false;
    // Inconsistencies the online accounting found in this session, kept like
    // a package variable: a rolled-back statement does not take them away.
    struct Inconsistencia {
        std::int64_t empresa;
        std::string data, especie, documento, descricao;
        std::int64_t chave;
    };
    std::vector<Inconsistencia> inconsistencias;
};

// Each function owns one of these as its user data, so the session lives as
// long as the last function registered with it, whatever order SQLite drops them in.
using SessionHandle = std::shared_ptr<Session>;

inline Session& session(sqlite3_context* ctx) { return **static_cast<SessionHandle*>(sqlite3_user_data(ctx)); }

}  // namespace korva::erp::detail
