/*
 * Rebuilds a cut mix as it stood at an earlier moment and saves that state over the present one.
 * momentosDoMix lists the moments found in the history, estadoDoMixEm starts from the stored mix
 * and takes back the later changes, and restauraMix checks the result and writes it. The check
 * comes before any writing, because an old state may break the rules in force now. The write runs
 * in one transaction, together with a history entry that names the moment restored.
 */
#include "korva/cutmix/restaura_mix.h"

#include <memory>

#include "korva/cutmix/duplica_statements.h"
#include "korva/cutmix/historico_sql.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/planilha_mix.h"
#include "korva/cutmix/regras.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;

namespace {

// Returns an open query with its one parameter set. The caller owns it, and it lives as long as
// its rows are being read.
std::unique_ptr<Query> abre(const std::vector<std::string>& sql, const char* parametro, const Variant& valor) {
    auto q = std::make_unique<Query>("Data_Base");
    q->setSql(sql);
    q->paramByName(parametro).value = valor;
    q->open();
    return q;
}

// A code may be stored as text or as a number: text is kept as it is, a number becomes its digits,
// and null becomes the empty string.
std::string codigo(const Variant& v) {
    if (v.isNull()) return {};
    return v.kind() == Variant::Kind::Text ? v.toString() : std::to_string(v.toInt());
}

std::int64_t nulo0(const Variant& v) { return v.isNull() ? 0 : v.toInt(); }

}  // namespace

EstadoMix leEstadoDoMix(std::int64_t idMix) {
    auto mestre = abre(D1_MixCorte(), "ID_MIX_CORTE", idMix);
    // No master row means the mix is gone. Throwing here keeps the rest from passing off an empty
    // state as a real one.
    if (mestre->isEmpty())
        throw korva::dataset::DatasetError("O mix de corte " + std::to_string(idMix) +
                                           " não existe mais: outro usuário o excluiu.");
    EstadoMix e;
    e.descricao = mestre->fieldByName("DESCRICAO").asString();
    e.formaPesagem = codigo(mestre->fieldByName("FORMA_PESAGEM").value());
    e.leituraEntrada = codigo(mestre->fieldByName("LEITURA_ENTRADA").value());
    e.etiquetaIrma = nulo0(mestre->fieldByName("INCLUIR_ETIQUETAS_IRMAS").value());
    auto origens = abre(D2_OrigensDoMix(), "ID_MIX_CORTE", idMix);
    // Read by position, so this depends on the column order of the D2 statement.
    for (std::size_t i = 0; origens->rowExists(i); ++i) e.origens.push_back(origens->row(i).values.at(1).toInt());
    auto derivados = abre(D3_DerivadosDoMix(), "ID_MIX_CORTE", idMix);
    for (std::size_t i = 0; derivados->rowExists(i); ++i) {
        const auto& r = derivados->row(i).values;  // key, product, label, share, palletising, model
        // The braces follow the order of the struct, not that of the columns: the label, column 2,
        // goes last. A null model stays null, while null palletising or label becomes 0.
        e.derivados.push_back({r.at(1).toInt(), r.at(3), nulo0(r.at(4)),
                               r.at(5).isNull() ? Variant() : Variant(r.at(5).toInt()), nulo0(r.at(2))});
    }
    return e;
}

std::vector<MomentoHistorico> momentosDoMix(std::int64_t idMix) {
    std::vector<MomentoHistorico> out;
    Query existe("Data_Base");
    // Where no history is kept the list is empty, which is not an error.
    if (!historicoMantido(existe.database())) return out;
    auto h = abre(H2_HistoricoDoMix(), "id_mix_corte", idMix);
    std::string segundo;
    for (h->first(); !h->eof(); h->next()) {  // newest first
        const korva::DateTime quando = h->fieldByName("DATA_HORA").asDateTime();
        const std::string texto = quando.toDisplay();
        // Neighbouring lines whose time displays the same form one moment. quando stays that of
        // the newest line in the group, so passing it to estadoDoMixEm keeps the whole group and
        // takes back just what came later.
        if (out.empty() || texto != segundo) {
            segundo = texto;
            out.push_back({quando, {}, 0});
        }
        MomentoHistorico& m = out.back();
        m.usuario = h->fieldByName("USUARIO").asString();  // read last: the first line written
        ++m.linhas;
    }
    return out;
}

// Works backwards: it collects the lines later than momento, newest first, and lets estadoAntes
// undo them on the present state. Lines written exactly at momento are kept as part of the state.
Reconstrucao estadoDoMixEm(std::int64_t idMix, const korva::DateTime& momento) {
    const EstadoMix atual = leEstadoDoMix(idMix);
    auto h = abre(H2_HistoricoDoMix(), "id_mix_corte", idMix);
    std::vector<LinhaHistorico> depois;
    for (h->first(); !h->eof(); h->next()) {
        if (h->fieldByName("DATA_HORA").asDateTime().days <= momento.days) break;  // newest first
        LinhaHistorico l;
        const std::string item = h->fieldByName("ITEM").asString(), op = h->fieldByName("OPERACAO").asString();
        // An empty item is taken as 'M' and an empty operation as 'A', which also avoids reading
        // the first character of an empty string.
        l.item = static_cast<ItemHistorico>(item.empty() ? 'M' : item[0]);
        l.operacao = static_cast<OperacaoHistorico>(op.empty() ? 'A' : op[0]);
        const Variant seq = h->fieldByName("SEQUENCIAL_PRODUTO").value();
        if (!seq.isNull()) l.sequencial = seq.toInt();
        l.campo = h->fieldByName("CAMPO").asString();
        l.anterior = h->fieldByName("VALOR_ANTERIOR").asString();
        l.novo = h->fieldByName("VALOR_NOVO").asString();
        depois.push_back(std::move(l));
    }
    return estadoAntes(atual, depois);
}

// Returns the first broken rule or nullptr. Unlike the checks made while editing, which look at
// the current row, this one goes through each row, since no user is there to visit them.
const char* regraDoEstado(const EstadoMix& e) {
    if (e.descricao.empty()) return kMsgDescricao;
    Mix mix;
    // The reverse of codigoFormaPesagem; an unknown code becomes -1, which that function maps to
    // no mode.
    mix.indiceFormaPesagem = e.formaPesagem == "B" ? 0 : e.formaPesagem == "V" ? 1 : e.formaPesagem == "T" ? 2 : -1;
    for (const DerivadoEstado& d : e.derivados)
        mix.derivados.push_back({d.percentual, d.paletizar, !d.modeloPallet.isNull(), d.etiqueta});
    if (const char* m = regraM4(mix)) return m;
    if (const char* m = regraM1(mix)) return m;
    for (std::size_t i = 0; i < mix.derivados.size(); ++i) {
        // regraM2 judges the current row, so each row is made current in turn.
        mix.atual = i;
        if (const char* m = regraM2(mix)) return m;
        if (const char* m = regraM3(mix.derivados[i])) return m;
    }
    // regraM5 asks about a mode being switched to; here the state already has its mode, so the
    // same condition is tested on it directly.
    if (e.formaPesagem == "B" && contaEtiqueta(mix, kNaoImprimir) > 0) return kMsgM5;
    return nullptr;
}

MixPlanilha planilhaDoEstado(std::int64_t idMix, const EstadoMix& estado) {
    MixPlanilha mix;
    mix.id = idMix;
    mix.descricao = estado.descricao;
    mix.formaPesagem = estado.formaPesagem;
    mix.leituraEntrada = estado.leituraEntrada;
    // The sister-label option is carried over just for entry reading "M"; with "U", for instance,
    // a stored 1 is written as 0.
    mix.etiquetaIrma = etiquetaIrmaPermitida(estado.leituraEntrada) ? estado.etiquetaIrma : 0;
    mix.origens = estado.origens;
    for (const DerivadoEstado& d : estado.derivados) {
        DerivadoPlanilha p;
        p.sequencial = d.sequencial;
        p.percentual = d.percentual;
        p.paletizar = d.paletizar;
        p.modeloPallet = d.modeloPallet;
        p.etiqueta = d.etiqueta;
        mix.derivados.push_back(std::move(p));
    }
    return mix;
}

// Throws when the state breaks a rule; otherwise returns what gravaMixExistente reports. momento
// is used just as text for the history entry and does not choose the state.
bool restauraMix(std::int64_t idMix, const EstadoMix& estado, const std::string& momento) {
    if (const char* m = regraDoEstado(estado)) throw korva::dataset::DatasetError(m);
    const MixPlanilha mix = planilhaDoEstado(idMix, estado);
    Alteracao restauracao;
    restauracao.item = ItemHistorico::Mix;
    restauracao.operacao = OperacaoHistorico::Alteracao;
    restauracao.campo = kCampoRestauracao;
    restauracao.novo = "Estado de " + momento;
    Query q("Data_Base");
    const bool manter = historicoMantido(q.database());
    bool mudou = false;
    // mudou is set from inside the transaction; if the save throws, the return below is not
    // reached.
    korva::dataset::runInTransaction(q.database(), [&] { mudou = gravaMixExistente(mix, manter, {restauracao}); });
    return mudou;
}

}  // namespace korva::cutmix
