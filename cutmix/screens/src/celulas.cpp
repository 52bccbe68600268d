/*
 * Turns weights and percentages kept as whole numbers into display text with the application's
 * separators, and builds table cells from such text.
 */
#include "korva/cutmix/celulas.h"

#include "korva/cutmix/rendimento.h"
#include "korva/widgets/number_format.h"

namespace korva::cutmix {

namespace {
char milhar() { return korva::widgets::formatSettings().thousandSeparator.toLatin1(); }
}  // namespace

char separadorDecimal() { return korva::widgets::formatSettings().decimalSeparator.toLatin1(); }

QString textoKg(std::int64_t gramas) { return QString::fromStdString(formataKg(gramas, separadorDecimal(), milhar())); }

// Takes hundredths, so 3333 stands for 33.33.
QString textoDuasCasas(std::int64_t centesimos) {
    return QString::fromStdString(formataPercentual(centesimos, separadorDecimal(), milhar()));
}

// Zero and negative values leave texto as it came.
QString comSinal(const QString& texto, std::int64_t valor) { return valor > 0 ? QStringLiteral("+") + texto : texto; }

QTableWidgetItem* celula(const QString& texto, bool direita, bool editavel) {
    auto* item = new QTableWidgetItem(texto);
    item->setTextAlignment(direita ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    // Built up from nothing, so the item loses Qt's default drag, drop and check flags.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editavel) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

}  // namespace korva::cutmix
