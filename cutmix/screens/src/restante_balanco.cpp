/*
 * Shows in the grid's footer how far the derived products' shares are from 100, and puts the
 * difference onto the current row on request. mixAtual reads the open query into a Mix, atualiza
 * turns its remainder into the label, and Balancear1Click passes it to balanceia and stores the
 * result. Signals from the data source, the weighing mode and the grid header, together with the
 * footer's own events, lead back to atualiza, which recomputes everything and keeps no total
 * between calls. A balance that is refused or fails ends in an exception, with the row put back.
 */
#include "korva/cutmix/restante_balanco.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>

#include "korva/cutmix/acao_livre.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/framework/editing.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/number_format.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::dataset::Query;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// A remainder other than nothing is the one thing on the row the user must see.
const QColor kVermelho(192, 0, 0);

// Takes hundredths and shows them with two decimals, so 2000 is written as twenty.
QString centesimosComoTexto(std::int64_t centesimos) {
    return korva::widgets::formatFloat(QStringLiteral(",0.00"), static_cast<double>(centesimos) / 100.0);
}

// Texts go in the order Portuguese, Spanish, English. The %1 and %2 marks are filled by
// textoRestante and recusa, so each translation must keep the marks of its id.
void traduzRestante(korva::widgets::TranslationTable& t) {
    t.setCaption(QStringLiteral("Balancear1"),
                 {QStringLiteral("&Balancear nesta linha"), QStringLiteral("&Balancear en esta línea"),
                  QStringLiteral("&Balance on this row")});
    t.setString(QStringLiteral("IDS_FALTA"),
                {QStringLiteral("Falta: %1"), QStringLiteral("Falta: %1"), QStringLiteral("Missing: %1")});
    t.setString(QStringLiteral("IDS_EXCESSO"),
                {QStringLiteral("Excede: %1"), QStringLiteral("Excede: %1"), QStringLiteral("Excess: %1")});
    t.setString(QStringLiteral("IDS_BAL_LEITURA"),
                {QStringLiteral("Você não tem permissão para alterar este mix; o restante não foi lançado."),
                 QStringLiteral("No tiene permiso para modificar este mix; el resto no fue aplicado."),
                 QStringLiteral("You may not change this mix; the remainder was not applied.")});
    t.setString(QStringLiteral("IDS_BAL_BALANCA"),
                {QStringLiteral("Só há percentuais a balancear nas formas de pesagem \"Virtual na Saída\" e "
                                "\"Totalmente Virtual\"."),
                 QStringLiteral("Solo hay porcentajes para balancear en las formas de pesaje \"Virtual na Saída\" y "
                                "\"Totalmente Virtual\"."),
                 QStringLiteral("Only the weighing modes \"Virtual na Saída\" and \"Totalmente Virtual\" have "
                                "percentages to balance.")});
    t.setString(QStringLiteral("IDS_BAL_SEM_LINHA"),
                {QStringLiteral("Escolha em \"Produtos Derivados\" a linha que recebe o restante."),
                 QStringLiteral("Elija en \"Produtos Derivados\" la línea que recibe el resto."),
                 QStringLiteral("Choose the row of \"Produtos Derivados\" that takes the remainder.")});
    t.setString(QStringLiteral("IDS_BAL_NEGATIVO"),
                {QStringLiteral("Não é possível balancear nesta linha: o percentual dela ficaria %1, abaixo de 0. "
                                "Os outros produtos derivados já somam %2."),
                 QStringLiteral("No es posible balancear en esta línea: su porcentaje quedaría en %1, debajo de 0. "
                                "Los otros productos derivados ya suman %2."),
                 QStringLiteral("Cannot balance on this row: its percentage would be %1, below 0. "
                                "The other derived products already total %2.")});
    t.setString(QStringLiteral("IDS_BAL_ACIMA"),
                {QStringLiteral("Não é possível balancear nesta linha: o percentual dela ficaria %1, acima de 100."),
                 QStringLiteral("No es posible balancear en esta línea: su porcentaje quedaría en %1, encima de 100."),
                 QStringLiteral("Cannot balance on this row: its percentage would be %1, above 100.")});
}

}  // namespace

RestanteBalanco::RestanteBalanco(TF_MixCorteDetalhe& editor) : QObject(&editor), editor_(editor) {
    setObjectName(QStringLiteral("RestanteBalanco"));
    derivados_ = editor.DS_Derivados;
    korva::widgets::GridView* grade = editor.view_Derivados;
    // The footer row the grid draws its sum in, made by its footer summary.
    rodape_ = grade->findChild<QWidget*>(QStringLiteral("Footer"), Qt::FindDirectChildrenOnly);
    // The label is a child of the footer, so without a footer there is nowhere to put it and the
    // editor's set-up stops here.
    if (!rodape_) throw std::logic_error("view_Derivados has no footer for the remainder");
    lblRestante = new QLabel(rodape_);
    lblRestante->setObjectName(QStringLiteral("lblRestante"));
    lblRestante->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblRestante->hide();

    Balancear1 = new AcaoLivre(editor.PopupMenu2, QStringLiteral("Balancear1"),
                               QStringLiteral("&Balancear nesta linha"), QKeySequence(Qt::CTRL | Qt::Key_B));
    editor.PopupMenu2->addAction(Balancear1);
    connect(Balancear1, &QAction::triggered, this, korva::widgets::guard([this] { Balancear1Click(); }));
    // The grids' menu hears Ctrl+B only while a grid has the focus; Enter
    // after a share takes it on to the master panel, and the key must still
    // balance (or say why not) from there.
    auto anterior = editor.OnKeyDown;
    editor.OnKeyDown = [this, anterior](int& key, Qt::KeyboardModifiers mods) {
        // The keypad flag is masked out so that it does not spoil the comparison, while Shift or
        // Alt still does. Zeroing the key and returning keeps the earlier handler from acting on
        // it too.
        if (key == Qt::Key_B && (mods & ~Qt::KeypadModifier) == Qt::ControlModifier && Balancear1->isEnabled()) {
            key = 0;
            Balancear1->trigger();
            return;
        }
        // Other keys go on to the handler that was installed before, which this one replaced.
        if (anterior) anterior(key, mods);
    };

    // The new texts join the editor's own table, so its current language is applied once more for
    // Balancear1 to get its caption.
    traduzRestante(*editor.siLang_F_DetailGrid5);
    editor.siLang_F_DetailGrid5->apply(editor.siLang_F_DetailGrid5->language());

    // The label follows whatever can change the total, the mode or the
    // footer's columns.
    auto segue = [this] { atualiza(); };
    connect(editor.DS_Derivados, &korva::widgets::DataSource::rowsChanged, this, segue);
    connect(editor.DS_Derivados, &korva::widgets::DataSource::fieldChanged, this, segue);
    connect(editor.DS_Derivados, &korva::widgets::DataSource::stateChanged, this, segue);
    // The weighing mode may have no data source, and connecting from a null sender would fail.
    if (editor.RGFormaPesagem->dataSource())
        connect(editor.RGFormaPesagem->dataSource(), &korva::widgets::DataSource::fieldChanged, this, segue);
    connect(grade->horizontalHeader(), &QHeaderView::sectionResized, this, segue);
    connect(grade->horizontalHeader(), &QHeaderView::geometriesChanged, this, segue);
    // The label is placed by hand and takes its height from the footer, so a footer that is
    // resized or shown has to place it again.
    rodape_->installEventFilter(this);
}

// Just watches: the event always goes on to the base class. The update runs guarded because Qt
// does not support exceptions leaving an event handler.
bool RestanteBalanco::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rodape_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        korva::widgets::runGuarded([this] { atualiza(); });
    return QObject::eventFilter(watched, event);
}

QString RestanteBalanco::texto(const char* id) const {
    return editor_.siLang_F_DetailGrid5->string(QString::fromLatin1(id));
}

// The sign picks the word and the amount is shown without it: a remainder of -250 reads as an
// excess of 2.50, and 250 as the same amount missing.
QString RestanteBalanco::textoRestante(std::int64_t restante) const {
    return texto(restante < 0 ? "IDS_EXCESSO" : "IDS_FALTA")
        .arg(centesimosComoTexto(restante < 0 ? -restante : restante));
}

// Fills just the weighing mode, the shares and the current row. Palletising, label and pallet
// model keep their defaults, so the result serves the sum and balanceia but not the rules that
// look at those fields. A closed query gives a mix with no rows.
Mix RestanteBalanco::mixAtual() const {
    Mix mix;
    mix.indiceFormaPesagem = editor_.RGFormaPesagem->itemIndex();
    Query& q = *editor_.Q_Derivados;
    if (!q.active()) return mix;
    // Looked up once by name, since the loop reads the raw values of each row by position.
    const std::size_t percentual = q.fieldByName("PERCENTUAL_PESO_ENTRADA").index();
    for (std::size_t i = 0; q.rowExists(i); ++i) {
        Derivado d;
        d.percentual = q.row(i).values.at(percentual);
        mix.derivados.push_back(std::move(d));
    }
    // The remainder goes onto a row the user is looking at.
    const bool paginaDerivados = editor_.PageControl1->currentWidget() == editor_.tsProdutosDerivados;
    // The index may be negative when there is no current row. mix.atual then stays unset and
    // balanceia answers SemLinha, as it also does while another page is in front.
    if (paginaDerivados && q.currentIndex() >= 0 && static_cast<std::size_t>(q.currentIndex()) < mix.derivados.size())
        mix.atual = static_cast<std::size_t>(q.currentIndex());
    return mix;
}

void RestanteBalanco::atualiza() {
    korva::widgets::GridView* grade = editor_.view_Derivados;
    korva::widgets::GridColumn* coluna = editor_.view_DerivadosPERCENTUAL_PESO_ENTRADA;
    // Events can arrive while the source has no data set; the label is then left as it is.
    if (!derivados_ || !derivados_->dataSet()) return;
    // The remainder belongs to the percentage column, so it disappears when that column is hidden
    // or the query is closed.
    const bool mostra = coluna->visible() && editor_.Q_Derivados->active();
    if (!mostra) {
        lblRestante->hide();
        return;
    }
    const std::int64_t restante = restantePara100(mixAtual());
    lblRestante->setText(textoRestante(restante));
    QPalette cores = lblRestante->palette();
    // Both a shortage and an excess turn the label red and bold; at exactly zero it goes back to
    // the footer's own colour and weight.
    cores.setColor(QPalette::WindowText, restante != 0 ? kVermelho : grade->gridStyle().footerText);
    lblRestante->setPalette(cores);
    QFont fonte = lblRestante->font();
    fonte.setBold(restante != 0);
    lblRestante->setFont(fonte);
    // Right after the sum's cell, over the columns that have no summary.
    const int i = coluna->index();
    QHeaderView* cabecalho = grade->horizontalHeader();
    // The viewport position already has the horizontal scroll taken off, so it can be used
    // directly as a footer coordinate. The 6 pixels keep the label clear of the sum.
    const int inicio = cabecalho->sectionViewportPosition(i) + cabecalho->sectionSize(i) + 6;
    // At least 40 pixels wide, and as wide as the text needs beyond that, so a longer amount or
    // language is not cut.
    lblRestante->setGeometry(inicio, 0, std::max(lblRestante->sizeHint().width(), 40), rodape_->height());
    lblRestante->show();
}

// Does not return: it shows the reason and then throws Abort, so the caller's code after it runs
// just for an accepted balance. The same Mix that was judged must be passed, as the message takes
// its figures from it.
void RestanteBalanco::recusa(const Balanco& b, const Mix& mix) const {
    QString mensagem;
    switch (b.recusa) {
        case RecusaBalanco::SomenteLeitura: mensagem = texto("IDS_BAL_LEITURA"); break;
        case RecusaBalanco::ModoBalanca: mensagem = texto("IDS_BAL_BALANCA"); break;
        case RecusaBalanco::SemLinha: mensagem = texto("IDS_BAL_SEM_LINHA"); break;
        // With 1000 on this row and 11000 on the others, the remainder is -2000. The new share
        // would be -1000, shown as -10.00, and the others' total, the sum less this row, is shown
        // as 110.00.
        case RecusaBalanco::FicaNegativo:
            mensagem =
                texto("IDS_BAL_NEGATIVO")
                    .arg(centesimosComoTexto(b.novoPercentual))
                    .arg(centesimosComoTexto(somaPercentuais(mix) - centesimos(mix.derivadoAtual()->percentual)));
            break;
        case RecusaBalanco::PassaDeCem:
            mensagem = texto("IDS_BAL_ACIMA").arg(centesimosComoTexto(b.novoPercentual));
            break;
        case RecusaBalanco::Nenhuma: break;
    }
    MessageDlg(mensagem, MsgKind::Warning, MsgButton::OK);
    throw korva::Abort();
}

// Commits the open cell, judges a snapshot of the rows, and then writes the new share through the
// query's usual edit and post. The row is copied beforehand so that a refusal at any step can be
// undone.
void RestanteBalanco::Balancear1Click() {
    // A value still open in a cell counts, as it does on saving.
    editor_.view_Derivados->commitOpenEditor();
    // Taken after the commit above; an earlier snapshot would miss the value just typed and
    // balance against the old one.
    const Mix mix = mixAtual();
    const Balanco b = balanceia(mix, !editor_.somenteLeitura());
    if (b.recusa != RecusaBalanco::Nenhuma) recusa(b, mix);
    Query& q = *editor_.Q_Derivados;
    // Must be read before edit() below, since the recovery differs for a row that was already
    // being edited.
    const bool jaEditando = korva::framework::isEditing(q);
    // The row as the user left it, unsaved edits included.
    std::vector<korva::Variant> antes;
    // Copies each field and not just the share, because the user may have other unsaved changes on
    // the row.
    for (std::size_t i = 0; i < q.fieldCount(); ++i) antes.push_back(q.field(i).value());
    try {
        if (!jaEditando) q.edit();
        // Hundredths go back to percent: 3334 is stored as 33.34.
        q.fieldByName("PERCENTUAL_PESO_ENTRADA").setValue(static_cast<double>(b.novoPercentual) / 100.0);
        // The row's own store: its rules, then the at-once apply.
        q.post();
    } catch (...) {
        // A refused balance leaves the row as it was before it: stored and
        // untouched, or still being edited with the user's own values. A
        // refused apply has put the stored values back; the user's edit
        // is put on them again.
        korva::framework::bestEffort([&] {
            // This method opened the edit, so cancelling it is enough. If the query has already
            // left editing, there is nothing to cancel.
            if (!jaEditando) {
                if (korva::framework::isEditing(q)) q.cancel();
                return;
            }
            // The failed post may have closed the edit, and setting values needs it open again.
            if (!korva::framework::isEditing(q)) q.edit();
            // Writes back just the fields that differ, so unchanged ones are not set again for
            // nothing.
            for (std::size_t i = 0; i < antes.size(); ++i)
                if (!(q.field(i).value() == antes[i])) q.field(i).setValue(antes[i]);
        });
        // The original exception goes on, so the failure is still reported and atualiza below is
        // skipped.
        throw;
    }
    atualiza();
}

// The editor becomes the QObject parent and deletes the result; callers must not delete it
// themselves.
RestanteBalanco* instalaRestanteBalanco(TF_MixCorteDetalhe& editor) { return new RestanteBalanco(editor); }

}  // namespace korva::cutmix
