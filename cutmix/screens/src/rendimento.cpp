/*
 * Turns a typed weight into whole grams, splits it over the derived products by their shares, and
 * writes grams and hundredths back as text. Work is done in integers throughout, so the parts add
 * up to the entry weight with no rounding drift. simulaRendimento first asks recusaSimulacao
 * whether the shares can be used; a set recusa means gramas was not filled.
 */
#include "korva/cutmix/rendimento.h"

#include <algorithm>

#include "korva/cutmix/regras.h"
#include "korva/cutmix/reparticao.h"
#include "korva/widgets/number_text.h"

namespace korva::cutmix {

const char* recusaSimulacao(const std::string& formaPesagem, const std::vector<std::int64_t>& centesimos) {
    if (formaPesagem == "B") return kMsgSimulacaoBalanca;
    if (formaPesagem != "V" && formaPesagem != "T") return kMsgSimulacaoSemPesagem;
    if (centesimos.empty()) return kMsgSimulacaoSemDerivados;
    if (std::any_of(centesimos.begin(), centesimos.end(), [](std::int64_t c) { return c < 0; }))
        return kMsgSimulacaoNegativo;
    // The save rule's own test: the two-decimal values total exactly 100,00.
    std::int64_t soma = 0;
    // Stops at the first excess: negative shares were refused above, so no later one could bring
    // the sum down again.
    for (std::int64_t c : centesimos) {
        soma += c;
        if (soma > kCemPorCento) return kMsgSimulacaoSoma;
    }
    return soma == kCemPorCento ? nullptr : kMsgSimulacaoSoma;
}

Simulacao simulaRendimento(const std::string& formaPesagem, std::int64_t pesoGramas,
                           const std::vector<std::int64_t>& centesimos) {
    Simulacao s;
    if ((s.recusa = recusaSimulacao(formaPesagem, centesimos))) return s;
    // Checked after the shares, so a mix that cannot be simulated gives its own message whatever
    // the weight.
    if (pesoGramas < 0) {
        s.recusa = kMsgPesoInvalido;
        return s;
    }
    // The same largest-remainder rule that proposes shares and splits costs.
    s.gramas = reparteProporcional(pesoGramas, std::vector<Peso128>(centesimos.begin(), centesimos.end()));
    return s;
}

std::optional<std::int64_t> pesoEmGramas(std::string_view texto, char decimal) {
    const auto numero = korva::widgets::plainNumber(texto, decimal, decimal == '.' ? ',' : '.');
    // A leading minus is refused here, which leaves the loop below just digits and the point to
    // read.
    if (!numero || numero->front() == '-') return std::nullopt;
    std::int64_t gramas = 0;
    int casas = -1;  // decimals read; -1 before the point
    for (char ch : *numero) {
        if (ch == '.') {
            casas = 0;
            continue;
        }
        // Refuses a fourth decimal, even a zero, and tests the limit before multiplying so that
        // gramas cannot overflow.
        if (casas >= 3 || gramas > kPesoMaximoGramas / 10) return std::nullopt;
        gramas = gramas * 10 + (ch - '0');
        if (casas >= 0) ++casas;
    }
    // Fills up to three decimals: "1250,5" has given 12505 with one decimal read, and two more
    // rounds make it 1250500 grams.
    for (int i = std::max(casas, 0); i < 3; ++i) {
        if (gramas > kPesoMaximoGramas / 10) return std::nullopt;
        gramas *= 10;
    }
    if (gramas > kPesoMaximoGramas) return std::nullopt;
    return gramas;
}

namespace {

// A separator goes in wherever the digits still to come are a multiple of three: 1250500 becomes
// 1.250.500.
std::string agrupado(std::int64_t inteiro, char milhar) {
    std::string digitos = std::to_string(inteiro);
    std::string out;
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) out += milhar;
        out += digitos[i];
    }
    return out;
}

// escala must be 10 to the power of casas, or the padding length below goes wrong. With 1000 and
// 3, a value of 5 gives 0 and "5", padded to "005", so 0,005.
std::string comCasas(std::int64_t valor, std::int64_t escala, int casas, char decimal, char milhar) {
    const bool negativo = valor < 0;
    // Magnitude without overflow for the smallest value too.
    const std::uint64_t m = negativo ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
    const auto e = static_cast<std::uint64_t>(escala);
    std::string fracao = std::to_string(m % e);
    fracao.insert(0, static_cast<std::size_t>(casas) - fracao.size(), '0');
    return (negativo ? "-" : "") + agrupado(static_cast<std::int64_t>(m / e), milhar) + decimal + fracao;
}

}  // namespace

std::string formataKg(std::int64_t gramas, char decimal, char milhar) {
    return comCasas(gramas, 1000, 3, decimal, milhar);
}

std::string formataPercentual(std::int64_t centesimos, char decimal, char milhar) {
    return comCasas(centesimos, 100, 2, decimal, milhar);
}

}  // namespace korva::cutmix
