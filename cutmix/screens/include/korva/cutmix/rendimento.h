#pragma once
// The yield of a cut mix, apart from any window: an entry weight spread over
// the derived products by their percentages, in whole grams, so that the
// expected weights add up to the entry weight exactly. Weights are grams and
// percentages hundredths (10000 is 100,00%), both whole numbers: no rounding
// of doubles decides which product gets a gram.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::cutmix {

// Refusals of the simulation, by their Portuguese text; the yield window
// shows them in the session's language.
inline constexpr const char* kMsgSimulacaoBalanca =
    "Na pesagem \"Balança\" os produtos derivados são pesados na balança: o Mix de Corte não tem percentuais "
    "para simular o rendimento.";
inline constexpr const char* kMsgSimulacaoSemPesagem =
    "O Mix de Corte não tem forma de pesagem selecionada: não é possível simular o rendimento.";
inline constexpr const char* kMsgSimulacaoSemDerivados =
    "O Mix de Corte não tem produtos derivados: não há rendimento para simular.";
inline constexpr const char* kMsgSimulacaoSoma =
    "Atenção! A soma dos percentuais precisa ser 100% para simular o rendimento.";
inline constexpr const char* kMsgSimulacaoNegativo =
    "Atenção! Há produto derivado com percentual negativo: não é possível simular o rendimento.";
inline constexpr const char* kMsgPesoInvalido =
    "Informe o peso de entrada em kg, com até três casas decimais (por exemplo 1.250,500).";

// The largest entry weight the window takes: 999.999.999,999 kg.
inline constexpr std::int64_t kPesoMaximoGramas = 999'999'999'999;

// Whether the mix can be simulated at all (weighing mode, derived rows and
// their percentages): the refusal's message, or nullptr.
const char* recusaSimulacao(const std::string& formaPesagem, const std::vector<std::int64_t>& centesimos);

struct Simulacao {
    const char* recusa = nullptr;      // the message when refused
    std::vector<std::int64_t> gramas;  // one per derived row, in the rows' order
};

// Spreads PESO_GRAMAS by the percentages (hundredths, in the grid's order):
// each row gets the whole grams of its exact share, and the grams left over
// go one each to the rows with the largest fractions left, ties to the row
// listed first (the largest-remainder rule). The weights add up to
// PESO_GRAMAS exactly; a row at 0% gets nothing. Refused as
// recusaSimulacao says, and for a negative weight. Any weight that fits in
// 64 bits is exact: no product of weight and percentage is formed whole.
Simulacao simulaRendimento(const std::string& formaPesagem, std::int64_t pesoGramas,
                           const std::vector<std::int64_t>& centesimos);

// A weight in kg as a user types it, in grams: a number with at most three
// decimals, read with DECIMAL (the session's decimal mark) as plainNumber
// (korva/widgets/number_text.h) reads it: "1,000" is 1 kg where the comma is
// the decimal mark and a thousand kg where the point is; "1.000" is 1 kg in
// either. Nullopt when it is not such a weight, is negative or is above
// kPesoMaximoGramas.
std::optional<std::int64_t> pesoEmGramas(std::string_view texto, char decimal = ',');

// Grams as kg with three decimals and grouped thousands: "1.234,567".
std::string formataKg(std::int64_t gramas, char decimal = ',', char milhar = '.');
// Hundredths as a percentage with two decimals: "33,34".
std::string formataPercentual(std::int64_t centesimos, char decimal = ',', char milhar = '.');

}  // namespace korva::cutmix
