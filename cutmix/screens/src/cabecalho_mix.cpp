/*
 * Builds the header pieces for a mix: a one-line title text, a bold navy label to show it, and a
 * right-aligned weight field tied to its label. The widgets are created under the given parent,
 * which then owns and deletes them.
 */
#include "korva/cutmix/cabecalho_mix.h"

#include <QLabel>
#include <QLineEdit>

#include "korva/cutmix/celulas.h"
#include "korva/cutmix/ficha_mix.h"

namespace korva::cutmix {

QString tituloDoMix(std::int64_t id, const std::string& descricao, const std::string& formaPesagem) {
    return QString::number(id) + QStringLiteral(" - ") + QString::fromStdString(descricao) + QStringLiteral("  (") +
           QString::fromStdString(legendaFormaPesagem(formaPesagem)) + QStringLiteral(")");
}

QLabel* rotuloDoMix(QWidget* parent, const QString& texto) {
    auto* rotulo = new QLabel(texto, parent);
    rotulo->setObjectName(QStringLiteral("lblMix"));
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    rotulo->setStyleSheet(QStringLiteral("color: navy;"));
    return rotulo;
}

QLineEdit* campoPesoEntrada(QWidget* parent, QLabel* rotulo) {
    auto* campo = new QLineEdit(parent);
    campo->setObjectName(QStringLiteral("edtPesoEntrada"));
    campo->setAlignment(Qt::AlignRight);
    campo->setMaximumWidth(160);
    campo->setPlaceholderText(textoKg(1000));
    // rotulo must not be null; with campo as its buddy, the label's mnemonic moves the focus to
    // the field.
    rotulo->setBuddy(campo);
    return campo;
}

}  // namespace korva::cutmix
