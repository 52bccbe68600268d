#pragma once
// The head the cut-mix windows share: the mix named in bold navy above
// everything (the yield simulation and tree, the cuts' value, the cutting
// test, the comparison), and the entry-weight field of the yield simulation
// and tree, so that the windows read alike.

#include <cstdint>
#include <string>

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace korva::cutmix {

// "ID - DESCRIPTION  (weighing mode's caption)".
QString tituloDoMix(std::int64_t id, const std::string& descricao, const std::string& formaPesagem);

// The label lblMix on PARENT showing TEXTO in bold navy.
QLabel* rotuloDoMix(QWidget* parent, const QString& texto);

// The field edtPesoEntrada on PARENT: right-aligned, 1 kg in the session's
// marks as its hint, the buddy of ROTULO (whose accelerator reaches it).
QLineEdit* campoPesoEntrada(QWidget* parent, QLabel* rotulo);

}  // namespace korva::cutmix
