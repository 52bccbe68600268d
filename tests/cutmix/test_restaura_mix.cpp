// A mix brought back to a past state rebuilt from its history, on the
// plant: the state as it stood, the write with its history, the rules.
#include <gtest/gtest.h>

#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/planilha_mix.h"
#include "korva/cutmix/restaura_mix.h"
#include "korva/session/helpers.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

class Restaura : public MixTest {
protected:
    // Mix ID changed through an import: its description, mode B, one origin
    // product dropped, one derived product dropped, another's share changed.
    void altera(std::int64_t id) {
        const EstadoMix e = leEstadoDoMix(id);
        MixPlanilha m;
        m.id = id;
        m.descricao = "MUDADO";
        m.formaPesagem = "B";
        m.leituraEntrada = e.leituraEntrada;
        m.origens.assign(e.origens.begin() + 1, e.origens.end());
        for (std::size_t i = 1; i < e.derivados.size(); ++i) {
            DerivadoPlanilha d;
            d.sequencial = e.derivados[i].sequencial;
            d.percentual = korva::Variant(i == 1 ? 1.25 : e.derivados[i].percentual.toDouble());
            d.paletizar = e.derivados[i].paletizar;
            d.modeloPallet = e.derivados[i].modeloPallet;
            d.etiqueta = e.derivados[i].etiqueta == kNaoImprimir ? kImprimir : e.derivados[i].etiqueta;
            m.derivados.push_back(d);
        }
        importaMixes({m});
    }
};

TEST_F(Restaura, EstadoPassadoVoltaComHistorico) {
    signIn("ADMIN", "F_MixCorte");
    // A V mix the rules accept, with an origin and two derived products.
    std::int64_t id = 0;
    for (const std::int64_t candidato : todosOsMixes()) {
        const EstadoMix e = leEstadoDoMix(candidato);
        if (e.formaPesagem == "V" && !e.origens.empty() && e.derivados.size() >= 2 && !regraDoEstado(e)) {
            id = candidato;
            break;
        }
    }
    ASSERT_NE(id, 0);
    const EstadoMix antes = leEstadoDoMix(id);
    korva::DateTime momento = korva::session::DataHoraServidor();
    momento.days -= 1.0 / 86400;  // one second before the change
    altera(id);
    const EstadoMix mudado = leEstadoDoMix(id);
    ASSERT_FALSE(comparaMix(antes, mudado).empty());

    const Reconstrucao r = estadoDoMixEm(id, momento);
    ASSERT_EQ(r.falha, FalhaReconstrucao::Nenhuma);
    EXPECT_EQ(comparaMix(antes, r.estado), std::vector<Diferenca>{});

    const int linhas = conta("korva_pcp.mix_corte_historico", "id_mix_corte = " + std::to_string(id));
    EXPECT_TRUE(restauraMix(id, r.estado, momento.toDisplay()));
    EXPECT_EQ(comparaMix(antes, leEstadoDoMix(id)), std::vector<Diferenca>{});
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "id_mix_corte = " + std::to_string(id) +
                                                         " and campo = 'Restauração' and valor_novo = 'Estado de " +
                                                         momento.toDisplay() + "'"),
              1);
    EXPECT_GT(conta("korva_pcp.mix_corte_historico", "id_mix_corte = " + std::to_string(id)), linhas + 1);
    // The restore's own lines are undone like any other: the state just
    // before it is the changed one.
    korva::DateTime agora = korva::session::DataHoraServidor();
    EXPECT_FALSE(restauraMix(id, leEstadoDoMix(id), agora.toDisplay()));
}

// A state the rules refuse today is refused with the rule's message, and
// nothing is written.
TEST_F(Restaura, EstadoQueAsRegrasRecusam) {
    signIn("ADMIN", "F_MixCorte");
    const std::int64_t id =
        std::stoll(db("select min(id_mix_corte) from korva_pcp.mix_corte where forma_pesagem = 'V'"));
    EstadoMix e = leEstadoDoMix(id);
    const int linhas = conta("korva_pcp.mix_corte_historico", "1 = 1");
    struct Caso {
        void (*muda)(EstadoMix&);
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](EstadoMix& m) {
             m.derivados.push_back({999999, korva::Variant(5.0), 0, {}, 0});
         },
         kMsgM1},
        {[](EstadoMix& m) { m.descricao.clear(); }, kMsgDescricao},
        {[](EstadoMix& m) {
             for (auto& d : m.derivados) d.etiqueta = kReutilizar;
             if (m.derivados.size() < 2) m.derivados.push_back({999999, korva::Variant(0.0), 0, {}, kReutilizar});
         },
         kMsgM4},
    };
    for (const Caso& c : casos) {
        EstadoMix m = e;
        c.muda(m);
        EXPECT_STREQ(regraDoEstado(m), c.mensagem);
        try {
            restauraMix(id, m, "x");
            ADD_FAILURE() << "written: " << c.mensagem;
        } catch (const std::exception& ex) {
            EXPECT_STREQ(ex.what(), c.mensagem);
        }
    }
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "1 = 1"), linhas);
    EXPECT_EQ(comparaMix(e, leEstadoDoMix(id)), std::vector<Diferenca>{});
}

}  // namespace
}  // namespace korva::cutmix::test
