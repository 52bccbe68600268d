/*
 * Compares two states of a mix field by field, and rebuilds an earlier state by undoing history
 * lines. Both work on shown text: textoValor turns a stored value into text, and valorDoTexto
 * turns recorded text back into a value. comparaMix lists what differs between two states, while
 * estadoAntes starts from the current state and takes back one line after another, stopping at the
 * first it cannot read or that contradicts the state. A new column has to be added to its field
 * table, to valorDoTexto, to colunaDaLegenda and to the matching aplica.
 */
#include "korva/cutmix/compara_mix.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "korva/cutmix/planilha_regras.h"

namespace korva::cutmix {

using korva::Variant;

namespace {

// The derived row's recorded fields: column and its value in a row.
struct CampoDerivado {
    const char* coluna;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    Variant (*valor)(const DerivadoEstado&);
};

// The order here is the order of the parts in a summary from resumoDerivado and of a row's changed
// fields in comparaMix.
const CampoDerivado kCamposDerivado[] = {
    {"PERCENTUAL_PESO_ENTRADA", [](const DerivadoEstado& d) { return d.percentual; }},
    {"PALETIZAR", [](const DerivadoEstado& d) { return Variant(d.paletizar); }},
    {"ID_MODELO_PALLET", [](const DerivadoEstado& d) { return d.modeloPallet; }},
    {"REUTILIZA_ETIQUETA", [](const DerivadoEstado& d) { return Variant(d.etiqueta); }},
};

// The same pairing for the fields of the mix itself, read from the whole EstadoMix.
struct CampoMestre {
    const char* coluna;
    Variant (*valor)(const EstadoMix&);
};

const CampoMestre kCamposMestre[] = {
    {"DESCRICAO", [](const EstadoMix& m) { return Variant(m.descricao); }},
    {"FORMA_PESAGEM", [](const EstadoMix& m) { return Variant(m.formaPesagem); }},
    {"LEITURA_ENTRADA", [](const EstadoMix& m) { return Variant(m.leituraEntrada); }},
    {"INCLUIR_ETIQUETAS_IRMAS", [](const EstadoMix& m) { return Variant(m.etiquetaIrma); }},
};

// Joins the shown fields as "caption: value" with "; " between them. derivadoDoResumo splits on
// the same two separators, so they must change together.
std::string resumoDerivado(const DerivadoEstado& d) {
    std::string r;
    for (const auto& [campo, valor] : camposDoDerivado(d)) r += (r.empty() ? "" : "; ") + campo + ": " + valor;
    return r;
}

// --- reading shown values back ------------------------------------------------------------

std::optional<std::int64_t> inteiro(const std::string& s) {
    std::int64_t v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be one number that fits 64 bits: "12a", " 12", "+12" and an empty text
    // give nullopt, while "-12" is read.
    if (s.empty() || erro != std::errc() || fim != s.data() + s.size()) return std::nullopt;
    return v;
}

// The stored value of COLUNA whose shown text is TEXTO; nullopt when the
// text is not one that column shows.
std::optional<Variant> valorDoTexto(const std::string& coluna, const std::string& texto) {
    if (coluna == "DESCRICAO") return texto.empty() ? Variant() : Variant(texto);
    // A null value still counts as a successful read. An empty coluna with an empty text ends here
    // too, which is why callers also test coluna.empty() and do not rely on nullopt alone.
    if (texto.empty()) return Variant();
    // Captions already recorded in the history must stay in these maps, or the lines that hold
    // them can no longer be turned back into codes.
    static const std::map<std::string, std::map<std::string, Variant>> legendas = {
        {"FORMA_PESAGEM", {{"Balança", "B"}, {"Virtual na Saída", "V"}, {"Totalmente Virtual", "T"}}},
        {"LEITURA_ENTRADA", {{"Única", "U"}, {"Múltiplas", "M"}, {"Gancheira", "G"}, {"Todos", "A"}}},
        {"INCLUIR_ETIQUETAS_IRMAS", {{"Sim", 1}, {"Não", 0}}},
        {"PALETIZAR", {{"Sim", 1}, {"Não", 0}}},
        {"REUTILIZA_ETIQUETA", {{"Reutilizar", 1}, {"Imprimir", 0}, {"Não Imprimir", 2}}},
    };
    if (auto it = legendas.find(coluna); it != legendas.end()) {
        auto v = it->second.find(texto);
        if (v != it->second.end()) return v->second;
        // A code outside the captions is shown as itself.
        if (coluna == "FORMA_PESAGEM" || coluna == "LEITURA_ENTRADA") return Variant(texto);
        // For the remaining coded columns a text outside the map cannot be a code, so the line
        // counts as unreadable.
        return std::nullopt;
    }
    if (coluna == "PERCENTUAL_PESO_ENTRADA") {
        // Example: "33,33" is read as 3333 hundredths and becomes the stored value 33.33.
        const PercentualLido p = lePercentual(texto);
        if (!p.centesimos) return std::nullopt;
        return Variant(static_cast<double>(*p.centesimos) / 100.0);
    }
    if (coluna == "ID_MODELO_PALLET" || coluna == "SEQUENCIAL_PRODUTO") {
        const auto v = inteiro(texto);
        if (!v) return std::nullopt;
        return Variant(*v);
    }
    return std::nullopt;
}

// The column of a recorded caption.
std::string colunaDaLegenda(ItemHistorico item, const std::string& legenda) {
    static const char* const colunas[] = {
        "DESCRICAO",          "FORMA_PESAGEM",           "LEITURA_ENTRADA", "INCLUIR_ETIQUETAS_IRMAS",
        "SEQUENCIAL_PRODUTO", "PERCENTUAL_PESO_ENTRADA", "PALETIZAR",       "ID_MODELO_PALLET",
        "REUTILIZA_ETIQUETA"};
    // Goes from caption to column by asking campoRegistrado for the caption of each candidate; the
    // first match wins and an unknown caption gives an empty string.
    for (const char* c : colunas)
        if (campoRegistrado(item, c) == legenda) return c;
    return {};
}

// Writes v into the field that belongs to coluna; false means the mix itself has no such column
// and m is unchanged.
bool aplica(EstadoMix& m, const std::string& coluna, const Variant& v) {
    if (coluna == "DESCRICAO")
        m.descricao = v.toString();
    else if (coluna == "FORMA_PESAGEM")
        m.formaPesagem = v.toString();
    else if (coluna == "LEITURA_ENTRADA")
        m.leituraEntrada = v.toString();
    else if (coluna == "INCLUIR_ETIQUETAS_IRMAS")
        m.etiquetaIrma = v.toInt();
    else
        return false;
    return true;
}

// derivadoDoResumo depends on the false result: a part whose caption belongs to a column outside
// these four makes the whole summary unreadable.
bool aplica(DerivadoEstado& d, const std::string& coluna, const Variant& v) {
    if (coluna == "PERCENTUAL_PESO_ENTRADA")
        d.percentual = v;
    else if (coluna == "PALETIZAR")
        d.paletizar = v.toInt();
    else if (coluna == "ID_MODELO_PALLET")
        d.modeloPallet = v;
    else if (coluna == "REUTILIZA_ETIQUETA")
        d.etiqueta = v.toInt();
    else
        return false;
    return true;
}

// A derived row from its summary ("Percentual: 33,33; Paletizar: Sim; ...").
std::optional<DerivadoEstado> derivadoDoResumo(std::int64_t sequencial, const std::string& resumo) {
    // Fields missing from the summary keep the defaults of DerivadoEstado; camposDoDerivado leaves
    // out those that have no text.
    DerivadoEstado d;
    d.sequencial = sequencial;
    std::size_t ini = 0;
    while (ini < resumo.size()) {
        std::size_t fim = resumo.find("; ", ini);
        if (fim == std::string::npos) fim = resumo.size();
        const std::string parte = resumo.substr(ini, fim - ini);
        // Steps over the separator. For "Percentual: 33,33; Paletizar: Sim" fim is 17 and the next
        // part starts at 19; on the last part fim is 33 and ini becomes 35, which ends the loop.
        ini = fim + 2;
        const auto dois = parte.find(": ");
        if (dois == std::string::npos) return std::nullopt;
        const std::string coluna = colunaDaLegenda(ItemHistorico::Derivado, parte.substr(0, dois));
        const auto v = valorDoTexto(coluna, parte.substr(dois + 2));
        // One bad part rejects the whole row, since a half-read row would pass for a real earlier
        // state.
        if (coluna.empty() || !v || !aplica(d, coluna, *v)) return std::nullopt;
    }
    return d;
}

}  // namespace

// Gives caption and shown value in table order, leaving out fields with no text. resumoDerivado
// joins these pairs into a single line; the pairs themselves also suit a field-by-field listing.
std::vector<std::pair<std::string, std::string>> camposDoDerivado(const DerivadoEstado& d) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const CampoDerivado& c : kCamposDerivado) {
        std::string t = textoValor(c.coluna, c.valor(d));
        if (!t.empty()) out.emplace_back(campoRegistrado(ItemHistorico::Derivado, c.coluna), std::move(t));
    }
    return out;
}

// Takes a as the left or earlier state and b as the right or later one. The result has a fixed
// order: fields of the mix, origins removed, origins added, derived rows of a that are gone or
// changed, and last the derived rows found only in b.
std::vector<Diferenca> comparaMix(const EstadoMix& a, const EstadoMix& b) {
    std::vector<Diferenca> out;
    for (const CampoMestre& c : kCamposMestre) {
        const std::string antes = textoValor(c.coluna, c.valor(a)), depois = textoValor(c.coluna, c.valor(b));
        // Texts are compared, not stored values, so two values that are shown alike give no
        // difference.
        if (antes != depois)
            out.push_back({ItemHistorico::Mix, TipoDiferenca::Alterado, 0,
                           campoRegistrado(ItemHistorico::Mix, c.coluna), antes, depois});
    }
    // Membership counts and position does not: origins {1, 2} against {2, 3} give 1 as Removido
    // and 3 as Adicionado.
    for (const std::int64_t o : a.origens)
        if (std::find(b.origens.begin(), b.origens.end(), o) == b.origens.end())
            out.push_back({ItemHistorico::Origem, TipoDiferenca::Removido, o, {}, {}, {}});
    for (const std::int64_t o : b.origens)
        if (std::find(a.origens.begin(), a.origens.end(), o) == a.origens.end())
            out.push_back({ItemHistorico::Origem, TipoDiferenca::Adicionado, o, {}, {}, {}});
    // The pointer looks into the vector of m and stays valid because neither state changes during
    // the comparison.
    auto busca = [](const EstadoMix& m, std::int64_t s) {
        const auto it = std::find_if(m.derivados.begin(), m.derivados.end(),
                                     [s](const DerivadoEstado& d) { return d.sequencial == s; });
        return it == m.derivados.end() ? nullptr : &*it;
    };
    // Rows are matched by product, so a row whose product was replaced comes out as one Removido
    // and one Adicionado.
    for (const DerivadoEstado& d : a.derivados) {
        const DerivadoEstado* outro = busca(b, d.sequencial);
        if (!outro) {
            out.push_back({ItemHistorico::Derivado, TipoDiferenca::Removido, d.sequencial, {}, resumoDerivado(d), {}});
            continue;
        }
        for (const CampoDerivado& c : kCamposDerivado) {
            const std::string antes = textoValor(c.coluna, c.valor(d)), depois = textoValor(c.coluna, c.valor(*outro));
            if (antes != depois)
                out.push_back({ItemHistorico::Derivado, TipoDiferenca::Alterado, d.sequencial,
                               campoRegistrado(ItemHistorico::Derivado, c.coluna), antes, depois});
        }
    }
    for (const DerivadoEstado& d : b.derivados)
        if (!busca(a, d.sequencial))
            out.push_back(
                {ItemHistorico::Derivado, TipoDiferenca::Adicionado, d.sequencial, {}, {}, resumoDerivado(d)});
    return out;
}

// Undoes the lines of depois on a copy of atual. They must come newest first: if a description
// went from A to B and then from B to C, the line ending in C has to be undone before the one
// ending in B, or the check against l.novo fails.
Reconstrucao estadoAntes(const EstadoMix& atual, const std::vector<LinhaHistorico>& depois) {
    Reconstrucao r{FalhaReconstrucao::Nenhuma, atual};
    EstadoMix& m = r.estado;
    // A product changed on a row, undone already: later lines of the same
    // save still name the row by its new product.
    std::map<std::int64_t, std::int64_t> renomeado;
    auto falha = [&](FalhaReconstrucao f) {
        r.falha = f;
        // The state is returned as far as it was undone, so callers must look at falha before they
        // use estado.
        return r;
    };
    for (const LinhaHistorico& l : depois) {
        // Lines about the mix need no product and may get 0 here; the other two cases reject a
        // missing one themselves.
        std::int64_t seq = l.sequencial.value_or(0);
        if (auto it = renomeado.find(seq); it != renomeado.end()) seq = it->second;
        // Both iterators are looked up before the switch. A branch that erases or appends leaves
        // the switch at once, because they may be invalid afterwards.
        const auto derivado = std::find_if(m.derivados.begin(), m.derivados.end(),
                                           [seq](const DerivadoEstado& d) { return d.sequencial == seq; });
        const auto origem = std::find(m.origens.begin(), m.origens.end(), seq);
        switch (l.item) {
            case ItemHistorico::Mix: {
                // Such a line is passed over ahead of the operation checks and leaves the state
                // untouched.
                if (l.campo == kCampoRestauracao) break;
                // Undoing the creation would leave no mix at all, so the moment asked for lies
                // before it.
                if (l.operacao == OperacaoHistorico::Inclusao) return falha(FalhaReconstrucao::AntesDaCriacao);
                if (l.operacao != OperacaoHistorico::Alteracao) return falha(FalhaReconstrucao::NaoConfere);
                const std::string coluna = colunaDaLegenda(ItemHistorico::Mix, l.campo);
                const auto v = valorDoTexto(coluna, l.anterior);
                if (coluna.empty() || !v) return falha(FalhaReconstrucao::LinhaIlegivel);
                const auto campo = std::find_if(std::begin(kCamposMestre), std::end(kCamposMestre),
                                                [&](const CampoMestre& c) { return coluna == c.coluna; });
                // The state must show exactly what the line says the field was changed to. For a
                // line from "Sim" to "Não", a state that shows "Sim" points to a change the
                // history does not hold, and going on would build a state that never existed.
                if (textoValor(coluna, campo->valor(m)) != l.novo) return falha(FalhaReconstrucao::NaoConfere);
                aplica(m, coluna, *v);
                break;
            }
            case ItemHistorico::Origem:
                if (!l.sequencial) return falha(FalhaReconstrucao::LinhaIlegivel);
                if (l.operacao == OperacaoHistorico::Inclusao) {
                    if (origem == m.origens.end()) return falha(FalhaReconstrucao::NaoConfere);
                    m.origens.erase(origem);
                } else if (l.operacao == OperacaoHistorico::Exclusao) {
                    if (origem != m.origens.end()) return falha(FalhaReconstrucao::NaoConfere);
                    // The origin comes back at the end of the list, not at its former position;
                    // comparaMix does not look at the order.
                    m.origens.push_back(seq);
                } else {
                    // A replaced origin is found by the product in l.novo and overwritten in
                    // place: a line from 10 to 20 turns the entry 20 back into 10.
                    const auto antes = inteiro(l.anterior), agora = inteiro(l.novo);
                    if (!antes || !agora) return falha(FalhaReconstrucao::LinhaIlegivel);
                    const auto it = std::find(m.origens.begin(), m.origens.end(), *agora);
                    if (it == m.origens.end()) return falha(FalhaReconstrucao::NaoConfere);
                    *it = *antes;
                }
                break;
            case ItemHistorico::Derivado:
                if (!l.sequencial) return falha(FalhaReconstrucao::LinhaIlegivel);
                if (l.operacao == OperacaoHistorico::Inclusao) {
                    if (derivado == m.derivados.end()) return falha(FalhaReconstrucao::NaoConfere);
                    m.derivados.erase(derivado);
                } else if (l.operacao == OperacaoHistorico::Exclusao) {
                    if (derivado != m.derivados.end()) return falha(FalhaReconstrucao::NaoConfere);
                    // An excluded row is rebuilt whole from the summary kept in l.anterior.
                    const auto d = derivadoDoResumo(seq, l.anterior);
                    if (!d) return falha(FalhaReconstrucao::LinhaIlegivel);
                    m.derivados.push_back(*d);
                } else {
                    const std::string coluna = colunaDaLegenda(ItemHistorico::Derivado, l.campo);
                    // Here the key of the row changed, so the row is sought by the product in
                    // l.novo and not through derivado.
                    if (coluna == "SEQUENCIAL_PRODUTO") {
                        const auto antes = inteiro(l.anterior), agora = inteiro(l.novo);
                        if (!antes || !agora) return falha(FalhaReconstrucao::LinhaIlegivel);
                        const auto it = std::find_if(m.derivados.begin(), m.derivados.end(),
                                                     [&](const DerivadoEstado& d) { return d.sequencial == *agora; });
                        if (it == m.derivados.end()) return falha(FalhaReconstrucao::NaoConfere);
                        it->sequencial = *antes;
                        // Example: one save turned product 10 into 20 and also changed Paletizar.
                        // Once the first line is undone the row is 10 again, and the next line,
                        // which still names 20, is led to it by this entry.
                        renomeado[*agora] = *antes;
                        break;
                    }
                    const auto v = valorDoTexto(coluna, l.anterior);
                    if (coluna.empty() || !v) return falha(FalhaReconstrucao::LinhaIlegivel);
                    if (derivado == m.derivados.end()) return falha(FalhaReconstrucao::NaoConfere);
                    aplica(*derivado, coluna, *v);
                }
                break;
        }
    }
    return r;
}

}  // namespace korva::cutmix
