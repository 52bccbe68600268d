#pragma once
// Routines every screen may call. Each reads the database through a temporary
// query on "Data_Base" that is gone when the routine returns, on every path.

#include <optional>
#include <string>

#include "korva/dataset/query.h"
#include "korva/dataset/variant.h"

namespace korva::session {

// The company's legal name in upper case; "<Todas>" for a code of zero or
// less (without touching the database); "" for a code without a row.
std::string RetornaNomeEmpresa(double codigo_empresa);

// The current company's logo as stored (picture file bytes); nothing when
// there is none or it cannot be read. Never raises.
std::optional<korva::Bytes> RetornaLogotipoEmpresa();

// The company current in the database session, as an integer.
korva::Variant RetornaEmpresa();

// The sequence's next value. Any failure becomes
// "Sequence <name> não existe!" with the name trimmed.
double ProximoSequencial(const std::string& nome_sequencia);

// The database server's date and time (its local time, whole seconds).
korva::DateTime DataHoraServidor();

// Whether the query's current record holds changes.
bool RegistroAlterado(korva::dataset::Query* query);

// Reads this session's "*BDE*" parameter rows in order, deletes them, and
// returns them as NAME=VALUE lines joined by line breaks.
void SincronizaSessaoBDE(std::string& parametros);

korva::Variant IIF(const korva::Variant& condicao, const korva::Variant& verdadeiro, const korva::Variant& falso);

}  // namespace korva::session
