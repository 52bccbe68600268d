/*
 * Builds the yield tree of a mix: its entry weight and share are split over its derived products,
 * and each product that is the origin of a further mix is split again, until a row ends as a final
 * cut, a cycle or a mix that cannot be simulated. montaArvore accepts the root and hands it to
 * Construtor, whose filhos and segue call each other down the branches and share the path that
 * stops cycles. The level totals and the flat list of rows are then taken from the finished tree.
 */
#include "korva/cutmix/arvore_rendimento.h"

#include <algorithm>
#include <set>

#include "korva/cutmix/rendimento.h"
#include "korva/cutmix/reparticao.h"

namespace korva::cutmix {

namespace {

constexpr std::int64_t kCemPorCentoCentesimos = 10000;

std::vector<std::int64_t> centesimosDe(const MixArvore& mix) {
    std::vector<std::int64_t> c;
    c.reserve(mix.derivados.size());
    for (const DerivadoArvore& d : mix.derivados) c.push_back(d.centesimos);
    return c;
}

// Serves one build. It keeps references to the caller's function and choices, so both must outlive
// it. The path vectors must be back to their former state whenever filhos returns, since the
// sibling rows use them next.
class Construtor {
public:
    Construtor(const MixesDaOrigem& mixes, const EscolhasArvore& escolhas) : mixes_(mixes), escolhas_(escolhas) {}

    // The derived rows of MIX (already accepted) for GRAMAS and PARTICIPACAO.
    std::vector<NoArvore> filhos(const MixArvore& mix, std::int64_t gramas, std::int64_t participacao, int nivel) {
        const std::vector<std::int64_t> c = centesimosDe(mix);
        const std::vector<Peso128> pesos(c.begin(), c.end());
        // Grams and share are split separately from the parent's own figures, with the same
        // weights. A parent holding 2500 (25,00% of the entry) gives a row of 40,00% the share
        // 1000. The row's share of the entry thus needs no second look at the root.
        const std::vector<std::int64_t> g = reparteProporcional(gramas, pesos);
        const std::vector<std::int64_t> p = reparteProporcional(participacao, pesos);
        // Entering MIX puts its origins and its key on the path.
        const std::size_t produtosAntes = caminho_.size();
        for (std::int64_t o : mix.origens) caminho_.push_back(o);
        mixesNoCaminho_.push_back(mix.id);

        std::vector<NoArvore> nos;
        nos.reserve(mix.derivados.size());
        for (std::size_t i = 0; i < mix.derivados.size(); ++i) {
            NoArvore no;
            no.produto = mix.derivados[i];
            no.nivel = nivel;
            no.mix = mix.id;
            no.gramas = g[i];
            no.participacao = p[i];
            segue(no);
            nos.push_back(std::move(no));
        }
        mixesNoCaminho_.pop_back();
        // A mix may have several origins, so the path is cut back to its remembered length rather
        // than popped once.
        caminho_.resize(produtosAntes);
        return nos;
    }

private:
    // The returned reference is still in use while deeper calls add products to cache_. std::map
    // keeps its elements in place on insertion; a container that moves them would leave segue with
    // a dangling mix.
    const std::vector<MixArvore>& candidatos(std::int64_t produto) {
        auto it = cache_.find(produto);
        if (it == cache_.end()) it = cache_.emplace(produto, mixes_ ? mixes_(produto) : std::vector<MixArvore>{}).first;
        return it->second;
    }

    bool noCaminho(std::int64_t produto) const {
        return std::find(caminho_.begin(), caminho_.end(), produto) != caminho_.end();
    }
    bool mixNoCaminho(std::int64_t id) const {
        return std::find(mixesNoCaminho_.begin(), mixesNoCaminho_.end(), id) != mixesNoCaminho_.end();
    }

    // Decides how the row ends, in an order that matters: the candidates are noted first, so that
    // rows that stop here also carry them, then come product cycle, no mix, the engineer's choice,
    // mix cycle and refusal. Only a row that passes them all gets children.
    void segue(NoArvore& no) {
        const std::vector<MixArvore>& mixes = candidatos(no.produto.sequencial);
        for (const MixArvore& m : mixes) no.candidatos.push_back({m.id, m.descricao});
        // A product already on the path leads back into it, whichever mix
        // the engineer picked.
        if (noCaminho(no.produto.sequencial)) {
            no.fim = FimRamo::Ciclo;
            return;
        }
        if (mixes.empty()) {
            no.fim = FimRamo::Corte;
            return;
        }
        const MixArvore* mix = &mixes.front();
        if (const auto e = escolhas_.find(no.produto.sequencial); e != escolhas_.end()) {
            if (e->second == kNaoSeguir) {
                no.fim = FimRamo::NaoSeguido;
                return;
            }
            // The first candidate is the default. A choice that matches none of the present
            // candidates leaves it in force.
            for (const MixArvore& m : mixes)
                if (m.id == e->second) mix = &m;
        }
        no.mixSeguido = mix->id;
        no.descricaoMix = mix->descricao;
        // Catches a mix already entered on this path even when the product is not among the
        // products recorded there. mixSeguido is already set by then, so a cycle row may carry a
        // mix it does not go into.
        if (mixNoCaminho(mix->id)) {
            no.fim = FimRamo::Ciclo;
            return;
        }
        if (const char* falha = recusaSimulacao(mix->formaPesagem, centesimosDe(*mix))) {
            no.fim = mix->formaPesagem == "B" ? FimRamo::Balanca : FimRamo::NaoSimulavel;
            no.nota = falha;
            return;
        }
        no.fim = FimRamo::Segue;
        caminho_.push_back(no.produto.sequencial);
        no.filhos = filhos(*mix, no.gramas, no.participacao, no.nivel + 1);
        caminho_.pop_back();
    }

    const MixesDaOrigem& mixes_;
    const EscolhasArvore& escolhas_;
    std::map<std::int64_t, std::vector<MixArvore>> cache_;
    std::vector<std::int64_t> caminho_;         // products on the path
    std::vector<std::int64_t> mixesNoCaminho_;  // mixes on the path
};

void somaNiveis(const std::vector<NoArvore>& nos, std::vector<std::int64_t>& totais) {
    for (const NoArvore& no : nos) {
        // Levels count from 1 and the vector from 0, so a row of level 2 adds to totais[1].
        const auto nivel = static_cast<std::size_t>(no.nivel);
        if (totais.size() < nivel) totais.resize(nivel, 0);
        totais[nivel - 1] += no.gramas;
        somaNiveis(no.filhos, totais);
    }
}

// The deepest level under NOS (their own level when they have no children).
int profundidade(const std::vector<NoArvore>& nos) {
    int p = 0;
    for (const NoArvore& no : nos) p = std::max({p, no.nivel, profundidade(no.filhos)});
    return p;
}

// A final row counts on every level below its own.
void somaFinaisAbaixo(const std::vector<NoArvore>& nos, std::vector<std::int64_t>& totais) {
    for (const NoArvore& no : nos) {
        // Without this, a branch that ends early would be missing from the deeper totals. With
        // three levels, a final cut of 400 g on level 1 is added to totais[1] and totais[2], so
        // each level accounts for the whole entry.
        if (no.filhos.empty())
            for (std::size_t n = static_cast<std::size_t>(no.nivel); n < totais.size(); ++n) totais[n] += no.gramas;
        somaFinaisAbaixo(no.filhos, totais);
    }
}

// Parent before children, in the mix's order. The pointers lead into the tree itself and hold only
// while its vectors are neither changed nor destroyed.
void acrescentaLinhas(const std::vector<NoArvore>& nos, std::vector<const NoArvore*>& linhas) {
    for (const NoArvore& no : nos) {
        linhas.push_back(&no);
        acrescentaLinhas(no.filhos, linhas);
    }
}

}  // namespace

ArvoreRendimento montaArvore(const MixArvore& raiz, const MixesDaOrigem& mixes, const EscolhasArvore& escolhas,
                             std::int64_t entradaGramas) {
    ArvoreRendimento a;
    a.entradaGramas = entradaGramas;
    // A refused root returns with the reason and no rows. An entry of 0 g is accepted, which lets
    // a caller show the shares before a weight is known.
    if ((a.recusa = recusaSimulacao(raiz.formaPesagem, centesimosDe(raiz)))) return a;
    if (entradaGramas < 0) {
        a.recusa = kMsgPesoInvalido;
        return a;
    }
    Construtor c(mixes, escolhas);
    a.nos = c.filhos(raiz, entradaGramas, kCemPorCentoCentesimos, 1);
    // The totals must have their full depth before somaFinaisAbaixo runs, because it fills only
    // the levels already there.
    a.totaisPorNivel.assign(static_cast<std::size_t>(profundidade(a.nos)), 0);
    somaNiveis(a.nos, a.totaisPorNivel);
    somaFinaisAbaixo(a.nos, a.totaisPorNivel);
    return a;
}

std::vector<const NoArvore*> linhasDaArvore(const ArvoreRendimento& arvore) {
    std::vector<const NoArvore*> linhas;
    acrescentaLinhas(arvore.nos, linhas);
    return linhas;
}

}  // namespace korva::cutmix
