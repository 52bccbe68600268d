/*
 * Turns the weights of a cutting test, in grams, into proposed shares in hundredths of a percent
 * (10000 is 100%), and adds several kept tests into one. Both functions work on plain values and
 * hand back the first problem found as a refusal code in the result. The sum comes out in the same
 * weights type that the proposal takes, so an average of tests passes the same checks as a typed
 * test.
 */
#include "korva/cutmix/teste_corte.h"

#include <algorithm>
#include <map>

#include "korva/cutmix/reparticao.h"

namespace korva::cutmix {

PropostaTeste propoeTeste(const PesosTeste& pesos, const std::vector<std::int64_t>& atuais, std::int64_t tolerancia) {
    PropostaTeste p;
    if (pesos.derivados.empty()) {
        p.recusa = RecusaTeste::SemDerivados;
        return p;
    }
    if (!pesos.entrada || *pesos.entrada <= 0) {
        p.recusa = RecusaTeste::SemPesoEntrada;
        return p;
    }
    std::vector<Peso128> gramas;
    for (std::size_t i = 0; i < pesos.derivados.size(); ++i) {
        if (!pesos.derivados[i]) {
            p.recusa = RecusaTeste::DerivadoSemPeso;
            p.linhaSemPeso = i;
            return p;
        }
        gramas.push_back(*pesos.derivados[i]);
        p.somaDerivados += *pesos.derivados[i];
    }
    if (p.somaDerivados == 0) {
        p.recusa = RecusaTeste::SomaZero;
        return p;
    }
    const std::int64_t perda = pesos.perda.value_or(0);
    // A typed loss, even 0, selects the refusal that mentions the loss.
    if (p.somaDerivados + perda > *pesos.entrada) {
        p.recusa = pesos.perda ? RecusaTeste::AcimaComPerda : RecusaTeste::AcimaDaEntrada;
        return p;
    }
    p.naoPesado = *pesos.entrada - p.somaDerivados - perda;
    p.rendimento = divideArredondado(static_cast<Peso128>(p.somaDerivados) * 10000, *pesos.entrada);
    // The shares divide the derived total, not the entry: 60 kg and 35 kg from 100 kg propose
    // about 63.16% and 36.84%, while the yield is 95.00%.
    const std::vector<std::int64_t> propostos = reparteProporcional(10000, gramas);
    for (std::size_t i = 0; i < propostos.size(); ++i) {
        LinhaProposta l;
        l.atual = i < atuais.size() ? atuais[i] : 0;
        l.proposto = propostos[i];
        l.diferenca = l.proposto - l.atual;
        l.diferencaGramas = divideArredondado(static_cast<Peso128>(*pesos.entrada) * l.diferenca, 10000);
        l.foraDaTolerancia = l.diferenca > tolerancia || -l.diferenca > tolerancia;
        p.linhas.push_back(l);
    }
    return p;
}

// Adds weights, not percentages, so bigger tests count more: 50 of 100 kg and 180 of 300 kg give
// 230 of 400 kg, 57.5% of the entry and not 55%.
MediaTestes somaTestes(const std::vector<TesteGuardado>& testes, const std::vector<std::int64_t>& produtos) {
    MediaTestes m;
    if (testes.empty()) {
        m.recusa = RecusaMedia::NenhumTeste;
        return m;
    }
    std::vector<std::int64_t> soma(produtos.size(), 0);
    std::int64_t entrada = 0, perda = 0;
    bool temPerda = false;
    for (const TesteGuardado& t : testes) {
        std::map<std::int64_t, std::int64_t> porProduto(t.pesos.begin(), t.pesos.end());
        for (std::size_t i = 0; i < produtos.size(); ++i) {
            const auto it = porProduto.find(produtos[i]);
            if (it == porProduto.end()) {
                m.recusa = RecusaMedia::ProdutoFaltando;
                m.teste = t.id;
                m.produto = produtos[i];
                return m;
            }
            soma[i] += it->second;
            // Products found are erased, so whatever remains is not among the requested products.
            porProduto.erase(it);
        }
        if (!porProduto.empty()) {
            m.recusa = RecusaMedia::ProdutoAMais;
            m.teste = t.id;
            m.produto = porProduto.begin()->first;
            return m;
        }
        entrada += t.entrada;
        if (t.perda) {
            temPerda = true;
            perda += *t.perda;
        }
    }
    m.pesos.entrada = entrada;
    if (temPerda) m.pesos.perda = perda;
    for (std::int64_t g : soma) m.pesos.derivados.push_back(g);
    return m;
}

}  // namespace korva::cutmix
