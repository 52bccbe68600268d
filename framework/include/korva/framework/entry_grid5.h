#pragma once
// TF_EntryGrid5: the base of every list screen. A tool bar (New, Alter,
// Delete, Locate, Filter, Print, Exit) and its popup menu over a grid that
// the screen adds and binds to DS_MainTable. Showing reads the user's rights
// for the screen, opens MainTable and enables the buttons; a title click
// re-sorts the list; Filter and Print hand over to the filter builder and the
// listing generator.
//
// A screen supplies: MainTable's SQL and UPD_MainTable's three statements, a
// grid on DS_MainTable, a B_Novo->OnClick that opens its record editor, and
// overrides of B_AlteraClick / B_ExcluiClick that call these first. Before
// printing it sets one of Grid, cxGridTV, cxGridBandTV.

#include <memory>

#include <QChar>
#include <QPointer>
#include <QStringList>

#include "korva/dataset/update_sql.h"
#include "korva/framework/browse_hooks.h"
#include "korva/widgets/form.h"

class QAction;

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class Bevel;
class ClassicGrid;
class DataSource;
class GridColumn;
class GridView;
class Panel;
class PopupMenu;
class QueryComponent;
class ToolBar;
class ToolButton;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::framework {

class TF_EntryGrid5 : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr);
    ~TF_EntryGrid5() override;

    // --- components ---
    korva::widgets::Panel* Template_Panel1;
    korva::widgets::Panel* Panel_ToolBar;
    korva::widgets::Bevel* Bevel_Panel;
    korva::widgets::Panel* Panel_TopToolBar;
    korva::widgets::ToolBar* ToolBar1;
    QWidget *Template_Separator1, *Template_Separator2, *Template_Separator3;
    korva::widgets::ToolButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro, *B_Print,
        *B_Sair;
    korva::widgets::PopupMenu* PopupMenu1;
    QAction *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;

    korva::dataset::Query* MainTable;  // on "Data_Base", cached updates, through UPD_MainTable
    korva::dataset::UpdateSQL UPD_MainTable;
    korva::widgets::DataSource* DS_MainTable;   // what the screen's grid binds to
    korva::dataset::Query* Q_Criterio_Filtro2;  // the accepted filter criteria (never a row from the database)
    korva::dataset::UpdateSQL Upd_Criterio;
    korva::widgets::TranslationTable* siLang_F_EntryGrid5;

    // Where the screen puts its grid (it gives it a layout).
    QWidget* clientArea() const { return client_; }

    // --- public fields ---
    QPointer<QObject> Report;                          // kept for screens; the framework neither sets nor reads it
    korva::widgets::ClassicGrid* Grid = nullptr;       // the grid to print: a classic grid
    korva::widgets::GridView* cxGridTV = nullptr;      // ... or a table view
    korva::widgets::GridView* cxGridBandTV = nullptr;  // ... or a banded view
    QStringList ReportFields;
    QString Log_Korva;

    // The filter builder and the listing generator (from the process-wide
    // ones installed at start-up; a screen may replace them).
    FilterDialogFactory CreateFilterDialog;
    ListingPrinter PrintListing;

    bool NoInsert() const { return NO_Insert; }
    bool NoUpdate() const { return NO_Update; }
    bool NoDelete() const { return NO_Delete; }

    // Enables New, Alter, Delete and Print (and their menu items) from the
    // rights and whether the list has a current record.
    void Ativa_Desativa_Botoes();

    // --- handlers; a screen that extends one calls the base first ---
    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormClose(QObject* sender, korva::widgets::CloseAction& action);
    virtual void FormDestroy(QObject* sender);
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_AlteraClick(QObject* sender);
    virtual void B_ExcluiClick(QObject* sender);
    virtual void B_LocalizaClick(QObject* sender);
    virtual void B_FiltroClick(QObject* sender);
    virtual void B_PrintClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    virtual void Novo1Click(QObject* sender);
    virtual void Altera1Click(QObject* sender);
    virtual void Exclui1Click(QObject* sender);
    virtual void Filtro1Click(QObject* sender);
    virtual void Imprime1Click(QObject* sender);
    virtual void Sair1Click(QObject* sender);
    virtual void MainTableAfterOpen(korva::dataset::Query& dataSet);
    virtual void MainTableAfterPost(korva::dataset::Query& dataSet);
    virtual void MainTableAfterDelete(korva::dataset::Query& dataSet);
    // Title-click sorting: bind to a classic grid's OnTitleClick, or to a
    // table view's (the view must be a component of this form).
    virtual void CliqueTitulo(korva::widgets::GridColumn& column);
    virtual void CliqueTituloCxGrid(korva::widgets::GridView& pGrid, korva::widgets::GridColumn& column);

private:
    void buildToolbar();
    void buildMenu();
    void buildData();
    void buildTranslations();

    QWidget* client_;
    korva::widgets::QueryComponent* mainTable_;
    korva::widgets::QueryComponent* criteria_;
    bool NO_Insert = true;
    bool NO_Update = true;
    bool NO_Delete = true;
};

}  // namespace korva::framework
