/*
 * Turns changes to a mix, its sources and its derived products into readable history lines and
 * writes them in the transaction of the save they describe. aplicaComHistorico drives a save: it
 * applies the list's updates, has alteracoesPendentes compare values read with values written, and
 * passes the lines to registraHistorico. alteracoesDoRegistro does the comparing, with textoValor
 * and campoRegistrado supplying the words. historicoMantido tells whether the database has the
 * history table, and remembers the answer per database for callers already in a transaction.
 */
#include "korva/cutmix/historico.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>

#include "korva/cutmix/historico_sql.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/row_cache.h"
#include "korva/dataset/transaction.h"
#include "korva/sql/ascii.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Database;
using korva::dataset::Query;
using korva::dataset::UpdateKind;

namespace {

std::string simNao(const Variant& v) { return v.toInt() == 1 ? "Sim" : "Não"; }

std::string percentual(const Variant& v) {
    // In hundredths, as the grid shows it and the 100% rule adds it up.
    const long long centesimos = std::llround(v.toDouble() * 100.0);
    // The sign is printed apart, because the whole part of a small negative is 0 and would lose
    // it: -0.05 gives -5 hundredths and "-0,05". 12.5 gives 1250 and "12,50".
    const long long inteiro = std::llabs(centesimos) / 100, fracao = std::llabs(centesimos) % 100;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld,%02lld", centesimos < 0 ? "-" : "", inteiro, fracao);
    return buf;
}

std::string codigoTexto(const Variant& v) {
    // Codes come back as text, or as a number where a null was read as 0.
    return v.kind() == Variant::Kind::Float ? std::to_string(v.toInt()) : v.toString();
}

}  // namespace

// Gives the text stored in the history for a field's value, empty for null. Codes without a
// caption come back as they are, so an unexpected value still shows up. alteracoesDoRegistro also
// compares these texts to decide whether a field changed.
std::string textoValor(const std::string& campo, const Variant& valor) {
    if (valor.isNull()) return {};
    const std::string c = korva::sql::upperAscii(campo);
    if (c == "FORMA_PESAGEM") {
        const std::string v = codigoTexto(valor);
        if (v == "B") return "Balança";
        if (v == "V") return "Virtual na Saída";
        if (v == "T") return "Totalmente Virtual";
        return v;
    }
    if (c == "LEITURA_ENTRADA") {
        const std::string v = codigoTexto(valor);
        if (v == "U") return "Única";
        if (v == "M") return "Múltiplas";
        if (v == "G") return "Gancheira";
        if (v == "A") return "Todos";
        return v;
    }
    if (c == "INCLUIR_ETIQUETAS_IRMAS" || c == "PALETIZAR") return simNao(valor);
    if (c == "REUTILIZA_ETIQUETA") {
        switch (valor.toInt()) {
            case 1: return "Reutilizar";
            case 0: return "Imprimir";
            case 2: return "Não Imprimir";
            default: return std::to_string(valor.toInt());
        }
    }
    if (c == "PERCENTUAL_PESO_ENTRADA") return percentual(valor);
    if (c == "ID_MODELO_PALLET" || c == "SEQUENCIAL_PRODUTO") return std::to_string(valor.toInt());
    return valor.toString();
}

// An empty result means the field is not recorded, as with the row's keys. A new field appears in
// the history only once it has a caption here.
std::string campoRegistrado(ItemHistorico item, const std::string& campo) {
    const std::string c = korva::sql::upperAscii(campo);
    switch (item) {
        case ItemHistorico::Mix:
            if (c == "DESCRICAO") return "Descrição";
            if (c == "FORMA_PESAGEM") return "Pesagem";
            if (c == "LEITURA_ENTRADA") return "Leituras Entrada";
            if (c == "INCLUIR_ETIQUETAS_IRMAS") return "Etiqueta irmã";
            return {};
        case ItemHistorico::Origem:
            if (c == "SEQUENCIAL_PRODUTO") return "Produto";
            return {};
        case ItemHistorico::Derivado:
            if (c == "SEQUENCIAL_PRODUTO") return "Produto";
            if (c == "PERCENTUAL_PESO_ENTRADA") return "Percentual";
            if (c == "PALETIZAR") return "Paletizar";
            if (c == "ID_MODELO_PALLET") return "Modelo Pallet";
            if (c == "REUTILIZA_ETIQUETA") return "Etiqueta Produto";
            return {};
    }
    return {};
}

// A modified row gives one line per changed field, possibly none; an added or removed row gives
// exactly one. campos, lidos and atuais are matched by position.
std::vector<Alteracao> alteracoesDoRegistro(ItemHistorico item, UpdateKind kind, const std::vector<std::string>& campos,
                                            const std::vector<Variant>& lidos, const std::vector<Variant>& atuais) {
    const std::vector<Variant>& linha = kind == UpdateKind::Delete ? lidos : atuais;
    // A position past the end reads as null, so callers may pass an empty vector for the side that
    // does not exist.
    auto valor = [&](const std::vector<Variant>& valores, std::size_t i) {
        return i < valores.size() ? valores[i] : Variant();
    };
    Alteracao base;
    base.item = item;
    // Finds the product the lines are about. The fields may lack its code and description, as in a
    // copied mix; produto then stays empty and registraHistorico looks it up by the key.
    if (item != ItemHistorico::Mix) {
        std::string codigo, descricao;
        for (std::size_t i = 0; i < campos.size(); ++i) {
            const std::string c = korva::sql::upperAscii(campos[i]);
            const Variant v = valor(linha, i);
            if (c == "SEQUENCIAL_PRODUTO" && !v.isNull())
                base.sequencialProduto = v.toInt();
            else if (c == "CODIGO_PRODUTO")
                codigo = v.toString();
            else if (c == "DESCRICAO_PRODUTO")
                descricao = v.toString();
        }
        if (!codigo.empty()) base.produto = descricao.empty() ? codigo : codigo + " - " + descricao;
    }

    std::vector<Alteracao> out;
    if (kind == UpdateKind::Modify) {
        for (std::size_t i = 0; i < campos.size(); ++i) {
            const std::string legenda = campoRegistrado(item, campos[i]);
            if (legenda.empty()) continue;
            const std::string antes = textoValor(campos[i], valor(lidos, i));
            const std::string depois = textoValor(campos[i], valor(atuais, i));
            // Comparing texts and not raw values leaves out changes nobody could see: 12.501 and
            // 12.504 both read "12,50" and give no line.
            if (antes == depois) continue;
            Alteracao a = base;
            a.operacao = OperacaoHistorico::Alteracao;
            a.campo = legenda;
            a.anterior = antes;
            a.novo = depois;
            if (korva::sql::upperAscii(campos[i]) == "SEQUENCIAL_PRODUTO")
                a.produto.clear();  // the new one's, looked up
            out.push_back(std::move(a));
        }
        return out;
    }
    // A row added or removed: its values in one line, the product apart.
    std::string resumo;
    // Joins the recorded fields that have a value, in field order, such as "Percentual: 12,50;
    // Paletizar: Sim".
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const std::string legenda = campoRegistrado(item, campos[i]);
        if (legenda.empty() || korva::sql::upperAscii(campos[i]) == "SEQUENCIAL_PRODUTO") continue;
        const std::string texto = textoValor(campos[i], valor(linha, i));
        if (texto.empty()) continue;
        resumo += (resumo.empty() ? "" : "; ") + legenda + ": " + texto;
    }
    // The line is written even with an empty summary: an added source has nothing to tell but its
    // product.
    Alteracao a = base;
    if (kind == UpdateKind::Insert) {
        a.operacao = OperacaoHistorico::Inclusao;
        a.novo = resumo;
    } else {
        a.operacao = OperacaoHistorico::Exclusao;
        a.anterior = resumo;
    }
    out.push_back(std::move(a));
    return out;
}

// Builds the lines from the query's pending changes, so it must run before commitUpdates. Added
// rows get no values read, and removed rows no current ones.
std::vector<Alteracao> alteracoesPendentes(Query& query, ItemHistorico item) {
    const std::vector<std::string> campos = query.fieldNames();
    std::vector<Alteracao> out;
    for (const Query::PendingChange& p : query.pendingChanges()) {
        const korva::dataset::Record& r = *p.record;
        std::vector<Variant> lidos, atuais;
        if (p.kind != UpdateKind::Insert)
            for (std::size_t i = 0; i < r.values.size(); ++i) lidos.push_back(r.oldValue(i));
        if (p.kind != UpdateKind::Delete) atuais = r.values;
        std::vector<Alteracao> linhas = alteracoesDoRegistro(item, p.kind, campos, lidos, atuais);
        out.insert(out.end(), std::make_move_iterator(linhas.begin()), std::make_move_iterator(linhas.end()));
    }
    return out;
}

std::string textoAlteracao(const Alteracao& a) {
    switch (a.item) {
        case ItemHistorico::Mix:
            if (a.operacao == OperacaoHistorico::Inclusao) return "Mix incluído";
            if (a.operacao == OperacaoHistorico::Exclusao) return "Mix excluído";
            return "Mix: " + a.campo;
        case ItemHistorico::Origem:
            if (a.operacao == OperacaoHistorico::Inclusao) return "Origem incluída";
            if (a.operacao == OperacaoHistorico::Exclusao) return "Origem excluída";
            return "Origem: " + a.campo;
        case ItemHistorico::Derivado:
            if (a.operacao == OperacaoHistorico::Inclusao) return "Derivado incluído";
            if (a.operacao == OperacaoHistorico::Exclusao) return "Derivado excluído";
            return "Derivado: " + a.campo;
    }
    return {};
}

bool historicoMantido(Database& db) {
    // The last answer per database, for a caller already inside a
    // transaction, where a failed look would spoil the transaction on the
    // server. Outside one the plant is asked again: a plant given the table
    // since then keeps history from its next save on.
    static std::mutex guard;
    static std::map<std::string, bool> ultimaResposta;
    // Without a remembered answer the code goes on to ask, even inside a transaction.
    if (db.inTransaction()) {
        std::lock_guard lock(guard);
        if (auto it = ultimaResposta.find(db.name()); it != ultimaResposta.end()) return it->second;
    }
    bool mantido = true;
    try {
        Query q(db.name());
        q.setSql(H3_HistoricoExiste());
        q.open();
    } catch (const korva::dataset::DatabaseError& e) {
        // Only a plant without the table keeps no history; any other failure
        // is the save's own and must stop it.
        if (std::string_view(e.what()).substr(0, 9) != "ORA-00942") throw;
        mantido = false;
    }
    // The lock is taken again only to store the answer; it is not held while the query runs.
    std::lock_guard lock(guard);
    ultimaResposta[db.name()] = mantido;
    return mantido;
}

std::string usuarioDaSessao(Database& db) {
    Query q(db.name());
    q.setSql(H4_UsuarioDaSessao());
    q.open();
    std::string usuario = q.isEmpty() ? std::string() : q.fieldByName("USUARIO").asString();
    // Falls back to the connection's user name when the query gives no row or an empty name.
    if (usuario.empty()) usuario = db.param("USER NAME");
    return usuario;
}

void registraHistorico(Database& db, std::int64_t idMix, const std::string& descricaoMix,
                       const std::vector<Alteracao>& alteracoes) {
    // Nothing to record is no error, even outside a transaction, because this test comes before
    // the other.
    if (alteracoes.empty()) return;
    if (!db.inTransaction())
        throw korva::dataset::DatasetError(
            "O histórico do mix só pode ser gravado na transação da gravação que ele registra");
    const std::string usuario = usuarioDaSessao(db);
    // Remembers names for this call, so a product on several lines is queried once. One that is
    // not found is kept as an empty text and is not asked for again.
    std::map<std::int64_t, std::string> produtos;
    auto nomeProduto = [&](std::int64_t sequencial) -> const std::string& {
        auto it = produtos.find(sequencial);
        if (it != produtos.end()) return it->second;
        Query p(db.name());
        p.setSql(H5_Produto());
        p.paramByName("sequencial_produto").value = Variant(sequencial);
        p.open();
        std::string nome;
        if (!p.isEmpty())
            nome = p.fieldByName("CODIGO_PRODUTO").asString() + " - " + p.fieldByName("DESCRICAO").asString();
        return produtos.emplace(sequencial, std::move(nome)).first->second;
    };

    Query q(db.name());
    q.setSql(H1_InsereHistorico());
    // Written last line first: the page lists by key, newest first, so one
    // save's lines then read in the order of the fields.
    for (auto it = alteracoes.rbegin(); it != alteracoes.rend(); ++it) {
        // Works on a copy because the caller's list is const and the product name may have to be
        // filled in.
        Alteracao a = *it;
        if (a.produto.empty() && a.sequencialProduto) a.produto = nomeProduto(*a.sequencialProduto);
        // Empty texts are bound as null.
        auto texto = [](const std::string& s) { return s.empty() ? Variant() : Variant(s); };
        q.paramByName("id_mix_corte").value = Variant(idMix);
        q.paramByName("descricao_mix").value = texto(descricaoMix);
        q.paramByName("usuario").value = texto(usuario);
        // The enum's value is itself the character stored, so changing the enumerators changes
        // what is written.
        q.paramByName("item").value = Variant(std::string(1, static_cast<char>(a.item)));
        q.paramByName("operacao").value = Variant(std::string(1, static_cast<char>(a.operacao)));
        q.paramByName("sequencial_produto").value = a.sequencialProduto ? Variant(*a.sequencialProduto) : Variant();
        q.paramByName("produto").value = texto(a.produto);
        q.paramByName("campo").value = texto(a.campo);
        q.paramByName("alteracao").value = Variant(textoAlteracao(a));
        q.paramByName("valor_anterior").value = texto(a.anterior);
        q.paramByName("valor_novo").value = texto(a.novo);
        q.execSQL();
    }
}

// Records changes made to the list of mixes itself, each under its own mix. It needs the caller's
// transaction, and must run while the changes are still pending.
void registraHistoricoDosMixes(Database& db, Query& mixes) {
    const std::vector<std::string> campos = mixes.fieldNames();
    // The field count marks "not found". Without the key the function throws, while a missing
    // description just leaves the name empty.
    std::size_t chave = campos.size(), descricao = campos.size();
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const std::string c = korva::sql::upperAscii(campos[i]);
        if (c == "ID_MIX_CORTE")
            chave = i;
        else if (c == "DESCRICAO")
            descricao = i;
    }
    if (chave == campos.size()) throw korva::dataset::DatasetError("A lista de mixes não tem o campo ID_MIX_CORTE");
    for (const Query::PendingChange& p : mixes.pendingChanges()) {
        const korva::dataset::Record& r = *p.record;
        std::vector<Variant> lidos, atuais;
        if (p.kind != UpdateKind::Insert)
            for (std::size_t i = 0; i < r.values.size(); ++i) lidos.push_back(r.oldValue(i));
        if (p.kind != UpdateKind::Delete) atuais = r.values;
        // A removed mix has no current values, so its key and name come from those read.
        const std::vector<Variant>& mix = p.kind == UpdateKind::Delete ? lidos : atuais;
        const std::string nome = descricao < mix.size() ? mix[descricao].toString() : std::string();
        registraHistorico(db, mix.at(chave).toInt(), nome,
                          alteracoesDoRegistro(ItemHistorico::Mix, p.kind, campos, lidos, atuais));
    }
}

// Saves the list's changes, the caller's extra work and the history together. adicionais are lines
// the caller has made itself, placed ahead of those from the list; tambem may be empty.
void aplicaComHistorico(Query& lista, ItemHistorico item, std::int64_t idMix, const std::string& descricaoMix,
                        const std::vector<Alteracao>& adicionais, const std::function<void()>& tambem) {
    Database& db = lista.database();
    const bool manter = historicoMantido(db);
    korva::dataset::runInTransaction(db, [&] {
        lista.applyUpdates();  // posts a row still being edited first
        // Runs after the list's rows are written and inside the same transaction, so what it
        // writes can refer to them.
        if (tambem) tambem();
        if (manter) {
            std::vector<Alteracao> linhas = adicionais;
            // Read after applyUpdates, so that the row it has just posted is among the changes.
            for (Alteracao& a : alteracoesPendentes(lista, item)) linhas.push_back(std::move(a));
            registraHistorico(db, idMix, descricaoMix, linhas);
        }
    });
    // Stays outside the block: an exception from the transaction skips it, so changes that were
    // not saved are not marked as done.
    lista.commitUpdates();
}

}  // namespace korva::cutmix
