#pragma once
// The mixes' spreadsheet file against the plant database: writing the
// mixes to it (export), and reading it back (import): the checks of
// planilha_regras.h with the catalogue's look-ups, then every new and
// changed mix written in one transaction with the list's and the editor's
// statements and the history of each mix. A failure writes nothing. No
// window: the list's "Exportar"/"Importar" and korva-sql use it alike.

#include <cstdint>
#include <string>
#include <vector>

#include "korva/cutmix/historico.h"
#include "korva/cutmix/planilha_regras.h"

namespace korva::cutmix {

// The file's text for the mixes IDS, in that order (each mix's derived
// products by code), on "Data_Base".
std::string exportaMixes(const std::vector<std::int64_t>& ids);

// Every mix of the plant, by key (the list's statement).
std::vector<std::int64_t> todosOsMixes();

// Writes CONTEUDO to CAMINHO through a temporary file beside it, renamed
// over it once complete: a failed write leaves the old file as it was.
void gravaArquivo(const std::string& caminho, const std::string& conteudo);
// The whole file; an error a user can act on when it cannot be read.
std::string leArquivo(const std::string& caminho);

// The catalogue's look-ups on "Data_Base" (each answer kept for the run).
Cadastro cadastroDaPlanta();

struct ResumoImportacao {
    int criados = 0;
    int alterados = 0;
    int iguais = 0;  // identified by key, nothing differs
    std::vector<std::int64_t> idsCriados;
};

// Writes what a checked file holds (Planilha::mixes, no problems), in one
// transaction with the history of each mix. A mix identified by key takes
// the file's master fields, origin products and derived rows: rows the file
// no longer lists are deleted, the others changed or added.
ResumoImportacao importaMixes(const std::vector<MixPlanilha>& mixes);

// Writes mix M (identified by its key) as an import would, inside the
// caller's transaction, with the history of what changed followed by
// EXTRAS; false when nothing differed (then nothing, EXTRAS included, is
// written). MANTER: whether the plant keeps history (asked before the
// transaction).
bool gravaMixExistente(const MixPlanilha& m, bool manter, const std::vector<Alteracao>& extras = {});

}  // namespace korva::cutmix
