#pragma once
// A mix's history: every save of a mix records, in the transaction of the
// save, who changed what and when. Each saving path does three things:
//
//   const bool manter = historicoMantido(db);          // before the transaction
//   runInTransaction(db, [&] {
//       query.applyUpdates();
//       if (manter)
//           registraHistorico(db, idMix, descricaoMix,
//                             alteracoesPendentes(query, ItemHistorico::Derivado));
//   });
//   query.commitUpdates();
//
// (aplicaComHistorico does exactly that for one list.) A path that builds
// rows itself (a copy of a mix, several products at once) lists its changes
// with alteracoesDoRegistro instead of reading a query.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korva/dataset/update_sql.h"
#include "korva/dataset/variant.h"

namespace korva::dataset {
class Database;
class Query;
}  // namespace korva::dataset

namespace korva::cutmix {

// Stored codes of the history's ITEM and OPERACAO columns.
enum class ItemHistorico : char { Mix = 'M', Origem = 'O', Derivado = 'D' };
enum class OperacaoHistorico : char { Inclusao = 'I', Alteracao = 'A', Exclusao = 'E' };

// One line of history. A changed field has its caption in CAMPO and its old
// and new values as the screens show them; a row added or removed has no
// CAMPO and its values summed up in NOVO (added) or ANTERIOR (removed).
struct Alteracao {
    ItemHistorico item = ItemHistorico::Mix;
    OperacaoHistorico operacao = OperacaoHistorico::Alteracao;
    std::optional<std::int64_t> sequencialProduto;  // origin and derived rows
    std::string produto;                            // "code - description"; looked up when empty
    std::string campo;
    std::string anterior, novo;

    bool operator==(const Alteracao&) const = default;
};

// A field's value as the screens show it: the weighing mode's, the entry
// readings' and the label option's captions, "Sim"/"Não" for the yes/no
// columns, percentages with two decimals ("33,33"); null is "".
std::string textoValor(const std::string& campo, const korva::Variant& valor);

// The caption under which a field of the cut-mix lists is recorded; "" for
// the fields that are not (keys, the product's code and description, the
// mode's caption that S1 derives from the code).
std::string campoRegistrado(ItemHistorico item, const std::string& campo);

// One record's change as history lines: for a modified record one line per
// recorded field whose shown value changed; one line for a record added or
// removed. CAMPOS names the values, LIDOS are as read (empty for an insert),
// ATUAIS as written (empty for a delete).
std::vector<Alteracao> alteracoesDoRegistro(ItemHistorico item, korva::dataset::UpdateKind kind,
                                            const std::vector<std::string>& campos,
                                            const std::vector<korva::Variant>& lidos,
                                            const std::vector<korva::Variant>& atuais);

// The pending changes of a cut-mix query (the browse's list, the origin or
// the derived list) as history lines, in the order they will be written.
std::vector<Alteracao> alteracoesPendentes(korva::dataset::Query& query, ItemHistorico item);

// What the history page shows in its "what" column (the product has a
// column of its own).
std::string textoAlteracao(const Alteracao& alteracao);

// Whether this plant keeps history (its database has the history table).
// Call it before the save's transaction: on the server a failed look inside
// a transaction would spoil the transaction.
bool historicoMantido(korva::dataset::Database& db);

// Writes the lines for mix ID_MIX (named DESCRICAO_MIX at this moment) with
// the session's user and the database's clock. Only inside the transaction
// of the save it records (it refuses to run outside one), so that the
// history and the change are committed or rolled back together.
void registraHistorico(korva::dataset::Database& db, std::int64_t idMix, const std::string& descricaoMix,
                       const std::vector<Alteracao>& alteracoes);

// Writes the history of the pending changes of the browse's list of mixes
// (a mix added, changed or deleted), each under its own key and description,
// a deleted mix under the one it had. Inside the save's transaction.
void registraHistoricoDosMixes(korva::dataset::Database& db, korva::dataset::Query& mixes);

// Applies the pending changes of one list and writes their history in one
// transaction, then clears the list's cache. On failure nothing of either is
// written, the error passes on and the cache is left for the caller to drop
// or keep. ADICIONAIS are further lines of the same change (what caused it),
// written before the list's; TAMBEM runs in the same transaction after the
// list is applied (rows of the change kept elsewhere).
void aplicaComHistorico(korva::dataset::Query& lista, ItemHistorico item, std::int64_t idMix,
                        const std::string& descricaoMix, const std::vector<Alteracao>& adicionais = {},
                        const std::function<void()>& tambem = {});

// The session's user as the module knows it: the host's USUARIO session row,
// else the connection's USER NAME.
std::string usuarioDaSessao(korva::dataset::Database& db);

}  // namespace korva::cutmix
