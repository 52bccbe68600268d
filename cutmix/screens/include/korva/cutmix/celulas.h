#pragma once
// Weights, percentages and money as the cut-mix windows show them in their
// plain tables, with the session's separators, and the tables' cells.

#include <cstdint>

#include <QString>
#include <QTableWidgetItem>

namespace korva::cutmix {

// Grams as kg with three decimals ("1.234,567").
QString textoKg(std::int64_t gramas);
// Hundredths (a percentage, or cents) with two decimals ("33,34").
QString textoDuasCasas(std::int64_t centesimos);
// A difference with its direction: "+0,50", "-1,25", "0,00".
QString comSinal(const QString& texto, std::int64_t valor);
// The session's decimal separator, as weights and amounts are typed.
char separadorDecimal();

// A table cell, right-aligned for numbers; only EDITAVEL ones take typing.
QTableWidgetItem* celula(const QString& texto, bool direita, bool editavel = false);

}  // namespace korva::cutmix
