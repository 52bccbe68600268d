/*
 * Turns mixes into CSV text and writes checked spreadsheet mixes back to the database, with the
 * file access and plant lookups that this needs. exportaMixes reads each mix and lays it out as
 * records. On the way in, importaMixes runs a single transaction in which criaMix inserts mixes
 * without an id and alteraMix compares the others with the stored rows, writing only the
 * differences. Both send their statements through an EscritaMix and finish with its registra,
 * after the last row is written. cadastroDaPlanta supplies the lookups a check uses before any of
 * this.
 */
#include "korva/cutmix/planilha_mix.h"
#include "korva/cutmix/lingua.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korva/cutmix/duplica_statements.h"
#include "korva/cutmix/historico.h"
#include "korva/cutmix/planilha_csv.h"
#include "korva/cutmix/planilha_sql.h"
#include "korva/cutmix/regras.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/session/helpers.h"
#include "escrita_mix.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;
using korva::dataset::UpdateKind;

namespace {

using detail::EscritaMix;
using detail::proximaChave;
using detail::Valores;

// Returns a query that is already open, with every named value bound first. The caller owns it,
// and fields read from it must not outlive it.
std::unique_ptr<Query> abre(const std::vector<std::string>& sql, const Valores& valores = {}) {
    auto q = std::make_unique<Query>("Data_Base");
    q->setSql(sql);
    for (const auto& [nome, valor] : valores) q->paramByName(nome).value = valor;
    q->open();
    return q;
}

// A code column as text: codes read back as text, or as a number where a
// null was read as 0.
std::string codigo(const Variant& v) {
    // Null gives an empty text, but a number 0 gives "0", so the two stay apart in comparisons and
    // in the exported file.
    if (v.isNull()) return {};
    return v.kind() == Variant::Kind::Text ? v.toString() : std::to_string(v.toInt());
}

// Names the values as the insert and update statements expect them. The key comes from the caller:
// a new one from the sequence for an insert, the stored row's own for an update.
Valores valoresDerivado(std::int64_t chave, std::int64_t idMix, const DerivadoPlanilha& d) {
    return {{"ID_MIX_CORTE_DERIVADO", chave},          {"ID_MIX_CORTE", idMix},
            {"SEQUENCIAL_PRODUTO", d.sequencial},      {"REUTILIZA_ETIQUETA", d.etiqueta},
            {"PERCENTUAL_PESO_ENTRADA", d.percentual}, {"PALETIZAR", d.paletizar},
            {"ID_MODELO_PALLET", d.modeloPallet}};
}

// The mix row goes in first, and its id is then used by every origin and derived row. The counts
// in resumo are touched only after registra, so a mix that fails halfway is not counted.
void criaMix(const MixPlanilha& m, bool manter, ResumoImportacao& resumo) {
    EscritaMix e;
    const std::int64_t id = proximaChave(kSqMixCorte);
    e.insere(S3_InsereMixCorte(), ItemHistorico::Mix,
             {{"ID_MIX_CORTE", id},
              {"DESCRICAO", m.descricao},
              {"FORMA_PESAGEM", m.formaPesagem},
              {"INCLUIR_ETIQUETAS_IRMAS", m.etiquetaIrma},
              {"LEITURA_ENTRADA", m.leituraEntrada}});
    for (const std::int64_t produto : m.origens)
        e.insere(S7_InsereOrigem(), ItemHistorico::Origem,
                 {{"ID_MIX_CORTE_ORIGEM", proximaChave(kSqMixCorteOrigem)},
                  {"ID_MIX_CORTE", id},
                  {"SEQUENCIAL_PRODUTO", produto}});
    for (const DerivadoPlanilha& d : m.derivados)
        e.insere(S11_InsereDerivado(), ItemHistorico::Derivado,
                 valoresDerivado(proximaChave(kSqMixCorteDerivado), id, d));
    e.registra(manter, id, m.descricao);
    resumo.idsCriados.push_back(id);
    ++resumo.criados;
}

// Null reads as 0 where the lists read it so; shares compare in hundredths.
bool mesmoDerivado(const std::vector<Variant>& lido, const DerivadoPlanilha& d) {
    // lido: key, product, label option, share, palletising, model (D3)
    auto nulo0 = [](const Variant& v) { return v.isNull() ? 0 : v.toInt(); };
    // A stored null label option or palletising equals 0 in the file, so it causes no update.
    // Share and model are stricter: a null share differs from a share of 0, because the isNull
    // tests must agree before the values count. Shares of 12.5 and 12.50 are equal.
    return nulo0(lido[2]) == d.etiqueta && lido[3].isNull() == d.percentual.isNull() &&
           centesimos(lido[3]) == centesimos(d.percentual) && nulo0(lido[4]) == d.paletizar &&
           lido[5].isNull() == d.modeloPallet.isNull() && lido[5].toInt() == d.modeloPallet.toInt();
}

// Brings a stored mix to the state in the file and returns whether anything was written. m.id must
// be set. Rows are matched by product, so a product that stays keeps its row and key. It reads the
// stored values itself and works inside the caller's transaction.
bool alteraMix(const MixPlanilha& m, bool manter, const std::vector<Alteracao>& extras) {
    const std::int64_t id = *m.id;
    EscritaMix e;
    auto mestre = abre(D1_MixCorte(), {{"ID_MIX_CORTE", id}});
    // The mix may have been deleted after the check. Throwing here leaves importaMixes'
    // transaction by exception, so the mixes before this one are not kept either.
    if (mestre->isEmpty())
        throw korva::dataset::DatasetError(
            mixExcluido(id) + " " +
            emLinguaUtf8({QStringLiteral("Nada foi gravado."), QStringLiteral("No se grabó nada."),
                          QStringLiteral("Nothing was saved.")}));
    // The comparison below addresses these by position (1 is DESCRICAO, 4 is LEITURA_ENTRADA), so
    // the order must not change without it.
    const Valores lidoMestre = {{"ID_MIX_CORTE", id},
                                {"DESCRICAO", mestre->fieldByName("DESCRICAO").value()},
                                {"FORMA_PESAGEM", mestre->fieldByName("FORMA_PESAGEM").value()},
                                {"INCLUIR_ETIQUETAS_IRMAS", mestre->fieldByName("INCLUIR_ETIQUETAS_IRMAS").value()},
                                {"LEITURA_ENTRADA", mestre->fieldByName("LEITURA_ENTRADA").value()}};
    const Valores novoMestre = {{"ID_MIX_CORTE", id},
                                {"DESCRICAO", m.descricao},
                                {"FORMA_PESAGEM", m.formaPesagem},
                                {"INCLUIR_ETIQUETAS_IRMAS", m.etiquetaIrma},
                                {"LEITURA_ENTRADA", m.leituraEntrada}};
    // Unlike in mesmoDerivado, a null INCLUIR_ETIQUETAS_IRMAS is not equal to 0: a mix with null
    // there is updated once and compares equal the next time.
    const bool mestreIgual = lidoMestre[1].second.toString() == m.descricao &&
                             codigo(lidoMestre[2].second) == m.formaPesagem &&
                             lidoMestre[3].second.toInt() == m.etiquetaIrma && !lidoMestre[3].second.isNull() &&
                             codigo(lidoMestre[4].second) == m.leituraEntrada;
    if (!mestreIgual) {
        e.altera(S2_AlteraMixCorte(), ItemHistorico::Mix, lidoMestre, novoMestre, "OLD_ID_MIX_CORTE");
    }

    // Origin rows: those the file no longer lists go, the new ones come.
    auto origens = abre(D2_OrigensDoMix(), {{"ID_MIX_CORTE", id}});
    // Products that are both stored and in the file. With 10 and 20 stored and 20 and 30 in the
    // file, 10 is deleted, 20 lands here and is left alone, and 30 is inserted by the loop below.
    std::vector<std::int64_t> jaListadas;
    for (std::size_t i = 0; origens->rowExists(i); ++i) {
        const auto& r = origens->row(i).values;  // key, product
        const std::int64_t produto = r.at(1).toInt();
        if (std::find(m.origens.begin(), m.origens.end(), produto) != m.origens.end()) {
            jaListadas.push_back(produto);
            continue;
        }
        const Valores lido = {{"ID_MIX_CORTE_ORIGEM", r.at(0)}, {"ID_MIX_CORTE", id}, {"SEQUENCIAL_PRODUTO", produto}};
        // executa is given no history item, so the delete is noted separately, with the values
        // read before it.
        e.executa(S8_ExcluiOrigem(), {{"OLD_ID_MIX_CORTE_ORIGEM", r.at(0)}});
        e.anota(ItemHistorico::Origem, UpdateKind::Delete, lido, {});
    }
    for (const std::int64_t produto : m.origens)
        if (std::find(jaListadas.begin(), jaListadas.end(), produto) == jaListadas.end())
            e.insere(S7_InsereOrigem(), ItemHistorico::Origem,
                     {{"ID_MIX_CORTE_ORIGEM", proximaChave(kSqMixCorteOrigem)},
                      {"ID_MIX_CORTE", id},
                      {"SEQUENCIAL_PRODUTO", produto}});

    // Derived rows: removed, changed where a value differs, added.
    auto derivados = abre(D3_DerivadosDoMix(), {{"ID_MIX_CORTE", id}});
    std::vector<std::int64_t> jaListados;
    for (std::size_t i = 0; derivados->rowExists(i); ++i) {
        const std::vector<Variant> r = derivados->row(i).values;
        const std::int64_t produto = r.at(1).toInt();
        const Valores lido = {{"ID_MIX_CORTE_DERIVADO", r.at(0)},   {"ID_MIX_CORTE", id},
                              {"SEQUENCIAL_PRODUTO", produto},      {"REUTILIZA_ETIQUETA", r.at(2)},
                              {"PERCENTUAL_PESO_ENTRADA", r.at(3)}, {"PALETIZAR", r.at(4)},
                              {"ID_MODELO_PALLET", r.at(5)}};
        const auto noArquivo = std::find_if(m.derivados.begin(), m.derivados.end(),
                                            [&](const DerivadoPlanilha& d) { return d.sequencial == produto; });
        if (noArquivo == m.derivados.end()) {
            e.executa(S12_ExcluiDerivado(), {{"OLD_ID_MIX_CORTE_DERIVADO", r.at(0)}});
            e.anota(ItemHistorico::Derivado, UpdateKind::Delete, lido, {});
            continue;
        }
        // Noted before the comparison: an unchanged row must count as present too, or the last
        // loop would insert its product a second time.
        jaListados.push_back(produto);
        if (mesmoDerivado(r, *noArquivo)) continue;
        const Valores novo = valoresDerivado(r.at(0).toInt(), id, *noArquivo);
        e.altera(S10_AlteraDerivado(), ItemHistorico::Derivado, lido, novo, "OLD_ID_MIX_CORTE_DERIVADO");
    }
    for (const DerivadoPlanilha& d : m.derivados)
        if (std::find(jaListados.begin(), jaListados.end(), d.sequencial) == jaListados.end())
            e.insere(S11_InsereDerivado(), ItemHistorico::Derivado,
                     valoresDerivado(proximaChave(kSqMixCorteDerivado), id, d));

    // Nothing differed, so no history is registered, and extras are dropped as well: they only
    // accompany a real change.
    if (!e.alterou() && mestreIgual) return false;
    for (const Alteracao& a : extras) e.acrescenta(a);
    e.registra(manter, id, m.descricao);
    return true;
}

}  // namespace

// Keys in the order in which the list statement returns them.
std::vector<std::int64_t> todosOsMixes() {
    auto q = abre(S1_ListaMixCorte());
    std::vector<std::int64_t> ids;
    for (q->first(); !q->eof(); q->next()) ids.push_back(q->fieldByName("ID_MIX_CORTE").asInteger());
    return ids;
}

// Writes one record per derived product, repeating the mix's own values on each. A mix with three
// derived products takes three lines.
std::string exportaMixes(const std::vector<std::int64_t>& ids) {
    std::vector<std::vector<std::string>> registros;
    std::vector<std::string> cabecalho;
    for (std::size_t c = 0; c < kColunasPlanilha; ++c)
        cabecalho.emplace_back(cabecalhoPlanilha(static_cast<ColunaPlanilha>(c)));
    registros.push_back(cabecalho);
    for (const std::int64_t id : ids) {
        auto mestre = abre(D1_MixCorte(), {{"ID_MIX_CORTE", id}});
        if (mestre->isEmpty()) continue;  // deleted since the list was read
        auto origens = abre(P3_CodigosOrigem(), {{"ID_MIX_CORTE", id}});
        std::string codigosOrigem;
        for (origens->first(); !origens->eof(); origens->next())
            codigosOrigem += (codigosOrigem.empty() ? "" : std::string(1, kSeparadorOrigens)) +
                             origens->fieldByName("CODIGO_PRODUTO").asString();
        const Variant irma = mestre->fieldByName("INCLUIR_ETIQUETAS_IRMAS").value();
        // Six values of the mix, followed below by six of the derived product. Their order has to
        // match ColunaPlanilha, from which the header is built.
        const std::vector<std::string> doMix = {std::to_string(id),
                                                mestre->fieldByName("DESCRICAO").asString(),
                                                codigo(mestre->fieldByName("FORMA_PESAGEM").value()),
                                                codigo(mestre->fieldByName("LEITURA_ENTRADA").value()),
                                                std::to_string(irma.isNull() ? 0 : irma.toInt()),
                                                codigosOrigem};
        auto derivados = abre(P4_DerivadosComCodigo(), {{"ID_MIX_CORTE", id}});
        bool algum = false;
        for (derivados->first(); !derivados->eof(); derivados->next()) {
            std::vector<std::string> r = doMix;
            auto nulo0 = [&](const char* campo) {
                const Variant v = derivados->fieldByName(campo).value();
                return std::to_string(v.isNull() ? 0 : v.toInt());
            };
            // An absent model stays an empty cell, while a null palletising or label option is
            // written as 0.
            const Variant modelo = derivados->fieldByName("ID_MODELO_PALLET").value();
            r.push_back(derivados->fieldByName("CODIGO_PRODUTO").asString());
            r.push_back(derivados->fieldByName("DESCRICAO_PRODUTO").asString());
            r.push_back(textoPercentual(derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").value()));
            r.push_back(nulo0("PALETIZAR"));
            r.push_back(modelo.isNull() ? std::string() : std::to_string(modelo.toInt()));
            r.push_back(nulo0("REUTILIZA_ETIQUETA"));
            registros.push_back(std::move(r));
            algum = true;
        }
        // A mix without derived products still gets one record; resize fills the derived columns
        // with empty texts to the full width.
        if (!algum) {
            std::vector<std::string> r = doMix;
            r.resize(kColunasPlanilha);
            registros.push_back(std::move(r));
        }
    }
    return escreveCsv(registros);
}

// Writes to a temporary file beside the target and renames it at the end, so a failure on the way
// leaves an existing file as it was. The same folder is used because rename does not work across
// file systems.
void gravaArquivo(const std::string& caminho, const std::string& conteudo) {
    namespace fs = std::filesystem;
    const fs::path destino(caminho);
    const fs::path pasta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    std::string modelo = (pasta / ("." + destino.filename().string() + ".XXXXXX")).string();
    // mkstemp replaces the X characters inside modelo, which from here on is the real name:
    // "mixes.csv" may become ".mixes.csv.a1B2c3". The file starts readable by its owner only; with
    // a umask of 022 the later fchmod gives 0666 & ~022 = 0644.
    const int fd = ::mkstemp(modelo.data());
    auto falha = [&](const std::string& oque) {
        return korva::dataset::DatasetError("Não foi possível gravar o arquivo " + caminho + ": " + oque);
    };
    if (fd < 0) throw falha(std::strerror(errno));
    std::size_t escrito = 0;
    // write may take fewer bytes than offered. If it takes 4096 of 10000, the next turn offers the
    // remaining 5904; an interrupted call is simply repeated.
    while (escrito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, because close and unlink may overwrite errno.
            const std::string motivo = std::strerror(errno);
            ::close(fd);
            ::unlink(modelo.c_str());
            throw falha(motivo);
        }
        escrito += static_cast<std::size_t>(n);
    }
    // Readable as a file the user saved would be, not only by this process.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::fchmod(fd, 0666 & ~mascara);
    // The data must reach the disk before the rename gives it the final name. close is checked
    // too, as some write errors are reported only there.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string motivo = std::strerror(errno);
        ::unlink(modelo.c_str());
        throw falha(motivo);
    }
    if (::rename(modelo.c_str(), caminho.c_str()) != 0) {
        const std::string motivo = std::strerror(errno);
        ::unlink(modelo.c_str());
        throw falha(motivo);
    }
}

// Opened in binary mode so the bytes arrive unchanged, line ends included. An empty file gives an
// empty text, not an error.
std::string leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in)
        throw korva::dataset::DatasetError("Não foi possível ler o arquivo " + caminho + ": " + std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The caches are shared pointers held by the lambdas, so copies of the Cadastro share them and
// they live as long as the lookups do. Answers are never refreshed; a check that must see the
// present state needs a new Cadastro.
Cadastro cadastroDaPlanta() {
    auto produtos = std::make_shared<std::map<std::string, std::optional<ProdutoCadastrado>>>();
    auto modelos = std::make_shared<std::map<std::int64_t, bool>>();
    Cadastro c;
    c.produto = [produtos](const std::string& cod) {
        auto it = produtos->find(cod);
        if (it != produtos->end()) return it->second;
        auto q = abre(P1_ProdutoPorCodigo(), {{"CODIGO_PRODUTO", cod}});
        // An unknown code is remembered as well, as an empty optional. A code repeated on 200
        // lines costs one query whether it exists or not.
        std::optional<ProdutoCadastrado> p;
        if (!q->isEmpty())
            p = ProdutoCadastrado{q->fieldByName("SEQUENCIAL_PRODUTO").asInteger(),
                                  q->fieldByName("TIPO_CLASSIFICACAO").asString()};
        return produtos->emplace(cod, p).first->second;
    };
    c.modeloAtivo = [modelos](std::int64_t id) {
        auto it = modelos->find(id);
        if (it != modelos->end()) return it->second;
        auto q = abre(P2_ModeloAtivo(), {{"ID_MODELO_PALLET", id}});
        return modelos->emplace(id, q->fieldByName("QUANTIDADE").asInteger() > 0).first->second;
    };
    // Asked of the database on each call, without a cache.
    c.mixExiste = [](std::int64_t id) { return !abre(D1_MixCorte(), {{"ID_MIX_CORTE", id}})->isEmpty(); };
    return c;
}

// Opens no transaction of its own; the caller should have one open, since a mix can take several
// statements.
bool gravaMixExistente(const MixPlanilha& m, bool manter, const std::vector<Alteracao>& extras) {
    return alteraMix(m, manter, extras);
}

ResumoImportacao importaMixes(const std::vector<MixPlanilha>& mixes) {
    Query q("Data_Base");
    korva::dataset::Database& db = q.database();
    // Read once before the transaction, so every mix of the import is treated alike.
    const bool manter = historicoMantido(db);
    ResumoImportacao resumo;
    korva::dataset::runInTransaction(db, [&] {
        // Starts the counts again inside the body, so they describe only the run that completes.
        resumo = {};
        for (const MixPlanilha& m : mixes) {
            // A new mix, a changed one and one equal to its stored rows give criados 1, alterados
            // 1 and iguais 1.
            if (m.id)
                ++(alteraMix(m, manter, {}) ? resumo.alterados : resumo.iguais);
            else
                criaMix(m, manter, resumo);
        }
    });
    return resumo;
}

}  // namespace korva::cutmix
