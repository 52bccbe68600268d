/*
 * Checks a cut mix against its rules and works out what one row needs for the shares to total 100.
 * Shares are compared as whole hundredths, so the test for 100,00 is exact. A rule returns its
 * message when broken and nullptr when kept, and the regrasAo functions run a set of rules in
 * order and hand back the first message. balanceia uses the same sum to propose a new share for
 * the current row, or gives the reason it cannot.
 */
#include "korva/cutmix/regras.h"

#include <cmath>

#include "korva/cutmix/mensagens.h"

namespace korva::cutmix {

std::string codigoFormaPesagem(int itemIndex) {
    switch (itemIndex) {
        case 0: return "B";
        case 1: return "V";
        case 2: return "T";
        default: return {};
    }
}

// Null counts as 0. Rounding instead of truncating keeps 33.33 at 3333 even when the binary
// product falls a hair short.
std::int64_t centesimos(const korva::Variant& percentual) {
    if (percentual.isNull()) return 0;
    return std::llround(percentual.toDouble() * 100.0);
}

// Null when no row is current or the position lies past the end of the list, so callers must test
// it.
const Derivado* Mix::derivadoAtual() const { return atual && *atual < derivados.size() ? &derivados[*atual] : nullptr; }

int contaEtiqueta(const Mix& mix, std::int64_t opcao) {
    int n = 0;
    for (const Derivado& d : mix.derivados) n += d.etiqueta == opcao ? 1 : 0;
    return n;
}

std::int64_t somaPercentuais(const Mix& mix) {
    std::int64_t soma = 0;
    for (const Derivado& d : mix.derivados) soma += centesimos(d.percentual);
    return soma;
}

const char* regraM1(const Mix& mix) {
    return mix.virtual_() && somaPercentuais(mix) != kCemPorCento ? kMsgM1 : nullptr;
}

const char* regraM2(const Mix& mix) {
    const Derivado* d = mix.derivadoAtual();
    return mix.virtual_() && d && d->paletizar == 1 && !d->temModeloPallet ? kMsgM2 : nullptr;
}

const char* regraM3(const Derivado& linha) {
    return linha.paletizar != 1 && linha.etiqueta == kNaoImprimir ? kMsgM3 : nullptr;
}

const char* regraM3Atual(const Mix& mix) {
    const Derivado* d = mix.derivadoAtual();
    return d ? regraM3(*d) : nullptr;
}

const char* regraM4(const Mix& mix) { return contaEtiqueta(mix, kReutilizar) >= 2 ? kMsgM4 : nullptr; }

// Tests the mode about to be chosen, novoIndice, not the one the mix holds now.
const char* regraM5(const Mix& mix, int novoIndice) {
    return codigoFormaPesagem(novoIndice) == "B" && contaEtiqueta(mix, kNaoImprimir) > 0 ? kMsgM5 : nullptr;
}

namespace {

// Runs the rules from left to right. Once one has given a message the rest are not called, so the
// argument order decides which message wins.
template <typename... Regra>
const char* primeiraQuebrada(const Mix& mix, Regra... regras) {
    const char* mensagem = nullptr;
    ((mensagem = mensagem ? mensagem : regras(mix)), ...);
    return mensagem;
}

}  // namespace

const char* regrasAoGravar(const Mix& mix) { return primeiraQuebrada(mix, regraM1, regraM2, regraM3Atual); }
const char* regrasAoFechar(const Mix& mix) { return primeiraQuebrada(mix, regraM4, regraM1, regraM2); }
const char* regrasAoGravarDerivado(const Mix& mix) { return primeiraQuebrada(mix, regraM4, regraM3Atual); }

std::string codigoLeituraEntrada(int itemIndex) {
    static const char* const codigos[] = {"U", "M", "G", "A"};
    return itemIndex >= 0 && itemIndex < 4 ? codigos[itemIndex] : std::string();
}

bool etiquetaIrmaPermitida(const std::string& leituraEntrada) { return leituraEntrada == "M"; }

std::int64_t restantePara100(const Mix& mix) { return kCemPorCento - somaPercentuais(mix); }

Balanco balanceia(const Mix& mix, bool podeAlterar) {
    Balanco b;
    const Derivado* linha = mix.derivadoAtual();
    if (!podeAlterar)
        b.recusa = RecusaBalanco::SomenteLeitura;
    else if (!mix.virtual_())
        b.recusa = RecusaBalanco::ModoBalanca;
    else if (!linha)
        b.recusa = RecusaBalanco::SemLinha;
    else {
        // The same as 100 less the other rows: with 3000 here and 5000 elsewhere, 2000 is missing
        // and this row becomes 5000.
        b.novoPercentual = centesimos(linha->percentual) + restantePara100(mix);
        if (b.novoPercentual < 0)
            b.recusa = RecusaBalanco::FicaNegativo;
        else if (b.novoPercentual > kCemPorCento)
            b.recusa = RecusaBalanco::PassaDeCem;
    }
    return b;
}

}  // namespace korva::cutmix
