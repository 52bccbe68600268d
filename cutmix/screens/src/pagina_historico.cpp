/*
 * Adds a page to the mix editor's tabs that shows the recorded changes of one mix, or a notice
 * when the database keeps no history. The constructor builds the notice, the grid and the texts
 * but reads no data. atualiza does the reading: it asks whether history is kept, shows either the
 * grid or the notice, and runs the query for the mix it is given. It has to be called again
 * whenever another mix is shown, since nothing here follows the editor's current record.
 */
#include "korva/cutmix/pagina_historico.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "korva/cutmix/grade.h"
#include "korva/cutmix/historico.h"
#include "korva/cutmix/historico_sql.h"
#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::widgets::Texts;

// The page is created without a parent; addTab further down hands it to the tab widget, which owns
// it from then on. The grid style comes from the caller.
PaginaHistorico::PaginaHistorico(QWidget& form, QTabWidget& pages, const korva::widgets::GridStyle& style) {
    setObjectName(QStringLiteral("tsHistorico"));
    consulta_ = new korva::widgets::QueryComponent(this, "data_base");
    consulta_->setObjectName(QStringLiteral("Q_Historico"));
    // Points into consulta_, so it must not be used after that component is gone.
    Q_Historico = &consulta_->query();
    // The SQL waits for its id_mix_corte parameter, which atualiza sets just before opening.
    Q_Historico->setSql(H2_HistoricoDoMix());
    DS_Historico = new korva::widgets::DataSource(this);
    DS_Historico->setObjectName(QStringLiteral("DS_Historico"));
    DS_Historico->setDataSet(consulta_);

    auto* layout = new QVBoxLayout(this);
    // No margin around the layout lets the grid reach the edges of the page; the notice gets its
    // own margin of 8 instead.
    layout->setContentsMargins(0, 0, 0, 0);
    lblSemHistorico = new QLabel(this);
    lblSemHistorico->setObjectName(QStringLiteral("lblSemHistorico"));
    // The same Portuguese text stands in the translation table below under lblSemHistorico. A
    // change of wording has to be made in both.
    lblSemHistorico->setText(
        QStringLiteral("Esta planta não mantém histórico dos mixes de corte. Para mantê-lo, o "
                       "suporte atualiza a base de dados com korva-sql --upgrade."));
    lblSemHistorico->setWordWrap(true);
    lblSemHistorico->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSemHistorico->setMargin(8);
    // Hidden until atualiza knows whether history is kept. Notice and grid share the layout, and
    // after each call exactly one of them is set visible.
    lblSemHistorico->hide();
    grd_Historico = new Grade(this);
    grd_Historico->setObjectName(QStringLiteral("grd_Historico"));
    view_Historico = new korva::widgets::GridView(grd_Historico);
    view_Historico->setObjectName(QStringLiteral("view_Historico"));
    grd_Historico->setView(view_Historico);
    view_Historico->setDataSource(DS_Historico);
    // What happened stays as it happened, whoever looks.
    view_Historico->setReadOnly(true);
    view_Historico->setColumnsFillWidth(true);
    view_Historico->setGridStyle(style);
    view_Historico->addColumn(QStringLiteral("view_HistoricoDATA_HORA"), QStringLiteral("DATA_HORA"),
                              QStringLiteral("Quando"), 132);
    view_Historico->addColumn(QStringLiteral("view_HistoricoUSUARIO"), QStringLiteral("USUARIO"),
                              QStringLiteral("Usuário"), 58);
    view_Historico->addColumn(QStringLiteral("view_HistoricoALTERACAO"), QStringLiteral("ALTERACAO"),
                              QStringLiteral("O que"), 150);
    view_Historico->addColumn(QStringLiteral("view_HistoricoPRODUTO"), QStringLiteral("PRODUTO"),
                              QStringLiteral("Produto"), 175);
    view_Historico->addColumn(QStringLiteral("view_HistoricoVALOR_ANTERIOR"), QStringLiteral("VALOR_ANTERIOR"),
                              QStringLiteral("Anterior"), 105);
    view_Historico->addColumn(QStringLiteral("view_HistoricoVALOR_NOVO"), QStringLiteral("VALOR_NOVO"),
                              QStringLiteral("Novo"), 105);
    layout->addWidget(lblSemHistorico);
    // The stretch of 1 gives the spare height to the grid.
    layout->addWidget(grd_Historico, 1);
    // The ampersand makes the next letter the tab's Alt key, so each translation of this caption
    // carries its own.
    pages.addTab(this, QStringLiteral("&Histórico"));

    // The page's own texts beside the editor's table, in the same languages.
    siLang_Historico = new korva::widgets::TranslationTable(&form);
    siLang_Historico->setObjectName(QStringLiteral("siLang_Historico"));
    // The keys are the object names set above, including the page's own tsHistorico for the tab
    // caption; a renamed object needs its key renamed as well.
    auto& t = *siLang_Historico;
    t.setCaption(QStringLiteral("tsHistorico"),
                 {QStringLiteral("&Histórico"), QStringLiteral("&Historial"), QStringLiteral("&History")});
    t.setCaption(QStringLiteral("view_HistoricoDATA_HORA"),
                 {QStringLiteral("Quando"), QStringLiteral("Cuándo"), QStringLiteral("When")});
    t.setCaption(QStringLiteral("view_HistoricoUSUARIO"),
                 {QStringLiteral("Usuário"), QStringLiteral("Usuario"), QStringLiteral("User")});
    t.setCaption(QStringLiteral("view_HistoricoALTERACAO"),
                 {QStringLiteral("O que"), QStringLiteral("Qué"), QStringLiteral("What")});
    t.setCaption(QStringLiteral("view_HistoricoPRODUTO"),
                 {QStringLiteral("Produto"), QStringLiteral("Producto"), QStringLiteral("Product")});
    t.setCaption(QStringLiteral("view_HistoricoVALOR_ANTERIOR"),
                 {QStringLiteral("Anterior"), QStringLiteral("Anterior"), QStringLiteral("Old value")});
    t.setCaption(QStringLiteral("view_HistoricoVALOR_NOVO"),
                 {QStringLiteral("Novo"), QStringLiteral("Nuevo"), QStringLiteral("New value")});
    t.setCaption(QStringLiteral("lblSemHistorico"),
                 {QStringLiteral("Esta planta não mantém histórico dos mixes de corte. Para mantê-lo, o suporte "
                                 "atualiza a base de dados com korva-sql --upgrade."),
                  QStringLiteral("Esta planta no mantiene historial de las mezclas de corte. Para mantenerlo, el "
                                 "soporte actualiza la base de datos con korva-sql --upgrade."),
                  QStringLiteral("No history kept for this plant. To keep it, support upgrades the database "
                                 "with korva-sql --upgrade.")});
    t.link(korva::widgets::Application::instance().languages());
}

// Reloads the page for one mix. The query is closed first, so rows of the previous mix do not
// remain, even when the method returns early.
void PaginaHistorico::atualiza(const korva::Variant& idMix) {
    Q_Historico->close();
    // Asked on each call and not once in the constructor, against the database the query itself
    // uses.
    mantido_ = historicoMantido(Q_Historico->database());
    lblSemHistorico->setVisible(!mantido_);
    grd_Historico->setVisible(mantido_);
    // Without history the query stays closed and only the notice is seen.
    if (!mantido_) return;
    // The Variant is passed on without conversion to a number, and before open, which runs the
    // select with it.
    Q_Historico->paramByName("id_mix_corte").value = idMix;
    Q_Historico->open();
}

}  // namespace korva::cutmix
