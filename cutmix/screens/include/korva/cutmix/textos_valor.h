#pragma once
// The texts of the cuts' value as both windows that show it say them (the
// value window of the yield simulation and the yield tree): the columns, the
// summary and the refusals, in the three languages, written once.

#include "korva/widgets/translation.h"

namespace korva::cutmix::textosValor {

using korva::widgets::Texts;

inline const Texts kValorKg{QStringLiteral("Valor de Venda /kg"), QStringLiteral("Valor de Venta /kg"),
                            QStringLiteral("Sales Value /kg")};
inline const Texts kValor{QStringLiteral("Valor"), QStringLiteral("Valor"), QStringLiteral("Value")};
inline const Texts kCustoPeso{QStringLiteral("Custo por Peso"), QStringLiteral("Costo por Peso"),
                              QStringLiteral("Cost by Weight")};
inline const Texts kCustoValor{QStringLiteral("Custo por Valor"), QStringLiteral("Costo por Valor"),
                               QStringLiteral("Cost by Value")};
inline const Texts kCustoValorKg{QStringLiteral("Custo /kg por Valor"), QStringLiteral("Costo /kg por Valor"),
                                 QStringLiteral("Cost /kg by Value")};
// %1 the entry's cost, %2 the cuts' value, %3 the value yield.
inline const Texts kResumo{
    QStringLiteral("Custo da entrada: %1   Valor dos cortes: %2   Rendimento em valor: %3%"),
    QStringLiteral("Costo de la entrada: %1   Valor de los cortes: %2   Rendimiento en valor: %3%"),
    QStringLiteral("Entry cost: %1   Value of the cuts: %2   Value yield: %3%")};
inline const Texts kSemValor{QStringLiteral(" (nenhum corte tem valor de venda: o custo não se reparte por valor)"),
                             QStringLiteral(" (ningún corte tiene valor de venta: el costo no se reparte por valor)"),
                             QStringLiteral(" (no cut has a sales value: the cost is not split by value)")};
// %1 the field or the product, %2 what was typed.
inline const Texts kInvalido{
    QStringLiteral("%1: \"%2\" não é um valor. Informe o valor por kg com até duas casas decimais."),
    QStringLiteral("%1: \"%2\" no es un valor. Informe el valor por kg con hasta dos decimales."),
    QStringLiteral("%1: \"%2\" is not an amount. Type the value per kg with up to two decimals.")};
inline const Texts kLeitura{
    QStringLiteral("Você não tem permissão para alterar este mix; os valores não foram guardados."),
    QStringLiteral("No tiene permiso para modificar este mix; los valores no fueron guardados."),
    QStringLiteral("You may not change this mix; the values were not kept.")};
inline const Texts kSemTabela{
    QStringLiteral("Esta planta não guarda os valores dos cortes. Para guardá-los, o administrador roda "
                   "korva-sql --upgrade."),
    QStringLiteral("Esta planta no guarda los valores de los cortes. Para guardarlos, el administrador "
                   "ejecuta korva-sql --upgrade."),
    QStringLiteral("This plant keeps no cut values. To keep them, the administrator runs korva-sql --upgrade.")};
inline const Texts kGuardar{QStringLiteral("&Guardar Valores"), QStringLiteral("&Guardar Valores"),
                            QStringLiteral("&Keep Values")};
inline const Texts kCustoEntradaKg{QStringLiteral("Custo da Entrada /kg"), QStringLiteral("Costo de la Entrada /kg"),
                                   QStringLiteral("Entry Cost /kg")};

// The translation table's strings of the texts above that a window says.
inline void registraTextos(korva::widgets::TranslationTable& t) {
    t.setString(QStringLiteral("IDS_VC_RESUMO"), kResumo);
    t.setString(QStringLiteral("IDS_VC_SEM_VALOR"), kSemValor);
    t.setString(QStringLiteral("IDS_VC_INVALIDO"), kInvalido);
    t.setString(QStringLiteral("IDS_VC_LEITURA"), kLeitura);
    t.setString(QStringLiteral("IDS_VC_SEM_TABELA"), kSemTabela);
}

}  // namespace korva::cutmix::textosValor
