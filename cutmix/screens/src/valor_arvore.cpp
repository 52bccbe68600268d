/*
 * Prices a yield tree from its final cuts upwards. valorDaArvore lists the final cuts, has
 * valorDosCortes price them as one flat list, then soma walks the tree and hands the results back
 * by position. Both walks must therefore meet the final cuts in the same order.
 */
#include "korva/cutmix/valor_arvore.h"

#include "korva/cutmix/reparticao.h"

namespace korva::cutmix {

namespace {

// Appends the rows of NOS to LINHAS in print order, each final cut taking
// the next of CORTES' figures (from CORTE); answers the sums of NOS.
ValorCorte soma(const std::vector<NoArvore>& nos, const ValorCortes& cortes, std::size_t& corte,
                std::vector<ValorCorte>& linhas) {
    ValorCorte total;
    for (const NoArvore& n : nos) {
        // The row is taken before the recursion so a parent prints above its children. An index is
        // kept because deeper calls grow linhas and could invalidate a reference.
        const std::size_t linha = linhas.size();
        linhas.emplace_back();
        ValorCorte v;
        if (n.filhos.empty()) {
            v = cortes.cortes.at(corte++);
        } else {
            v = soma(n.filhos, cortes, corte, linhas);
            // A cost per kilo cannot be summed, so it comes from the summed cost: 3000 cents over
            // 2000 g gives 1500.
            if (n.gramas > 0)
                v.custoPorValorKg = divideArredondado(static_cast<Peso128>(v.custoPorValor) * 1000, n.gramas);
        }
        linhas[linha] = v;
        total.valor += v.valor;
        total.custoPorPeso += v.custoPorPeso;
        total.custoPorValor += v.custoPorValor;
    }
    return total;
}

void acrescentaFinais(const std::vector<NoArvore>& nos, std::vector<const NoArvore*>& finais) {
    for (const NoArvore& n : nos) {
        if (n.filhos.empty()) finais.push_back(&n);
        acrescentaFinais(n.filhos, finais);
    }
}

}  // namespace

// The pointers lead into arvore and hold only while it lives unchanged.
std::vector<const NoArvore*> cortesFinais(const ArvoreRendimento& arvore) {
    std::vector<const NoArvore*> finais;
    acrescentaFinais(arvore.nos, finais);
    return finais;
}

ValorArvore valorDaArvore(const ArvoreRendimento& arvore, std::int64_t custoKg,
                          const std::vector<std::optional<std::int64_t>>& valoresKg) {
    std::vector<std::int64_t> gramas;
    for (const NoArvore* n : cortesFinais(arvore)) gramas.push_back(n->gramas);
    ValorArvore r;
    r.cortes = valorDosCortes(arvore.entradaGramas, custoKg, gramas, valoresKg);
    std::size_t corte = 0;
    soma(arvore.nos, r.cortes, corte, r.linhas);
    return r;
}

}  // namespace korva::cutmix
