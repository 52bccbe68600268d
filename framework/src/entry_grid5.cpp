/*
 * Runs a browse screen: a cached list query shown in a grid, with a toolbar, a popup menu, a
 * filter dialog, a listing and sorting by column title. The constructor only builds and wires;
 * FormShow opens the criteria query, reads the user's rights and then opens the list. Opening,
 * posting and deleting all lead to Ativa_Desativa_Botoes, which derives the button and menu states
 * from the rights and from whether a record exists. Menu items click the matching button, so both
 * take the same path. Filter criteria are kept in a second query between uses of the dialog.
 */
#include "korva/framework/entry_grid5.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/framework/criteria_copy.h"
#include "korva/framework/enter_key.h"
#include "korva/framework/focus.h"
#include "korva/framework/screen_rights.h"
#include "korva/framework/title_sort.h"
#include "korva/framework/toolbar_strip.h"
#include "korva/session/helpers.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/translation.h"

namespace korva::framework {

using korva::dataset::Query;
using korva::widgets::GridColumn;
using korva::widgets::GridView;
using korva::widgets::Panel;
using korva::widgets::PopupMenu;
using korva::widgets::QueryComponent;
using korva::widgets::ToolButton;

namespace {

// The column's own sort order as the last title click left it.
constexpr const char* kSortOrder = "sortOrder";

// A column's QObject parent is its grid; any other parent gives null, which dataSetOf turns into
// an error.
GridView* gridOf(const GridColumn& column) { return qobject_cast<GridView*>(column.parent()); }

// A null grid, a grid without a data source and a source without a query all end in the same
// exception, so callers get a usable reference. The text in "what" only names the culprit in the
// message.
Query& dataSetOf(const GridView* grid, const QString& what) {
    Query* q = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
    if (!q) throw korva::dataset::DatasetError("A grade de " + what.toStdString() + " não está ligada a uma consulta");
    return *q;
}

}  // namespace

// Both hooks start from the process-wide ones and may be empty; B_FiltroClick and B_PrintClick
// test for that. The toolbar must be built before the layout, which places Template_Panel1.
TF_EntryGrid5::TF_EntryGrid5(QWidget* owner)
    : Form(owner), CreateFilterDialog(filterDialogFactory()), PrintListing(listingPrinter()) {
    setObjectName("F_EntryGrid5");
    applyScreenFace(this, QStringLiteral("F_EntryGrid5"));
    buildToolbar();
    buildMenu();
    buildData();

    client_ = new QWidget(this);
    client_->setObjectName("ClientArea");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Template_Panel1);
    layout->addWidget(client_, 1);

    buildTranslations();

    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { FormShow(this); };
    OnClose = [this](korva::widgets::CloseAction& action) { FormClose(this, action); };
    OnDestroy = [this] { FormDestroy(this); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(this, key); };
}

// Left to the base destructor, which deletes the form's children, the query components would
// outlive UPD_MainTable and Upd_Criterio, since members are destroyed before the base.
TF_EntryGrid5::~TF_EntryGrid5() {
    // The queries go before the update objects they point to.
    delete mainTable_;
    delete criteria_;
}

void TF_EntryGrid5::buildToolbar() {
    Template_Panel1 = make<Panel>(nullptr, "Template_Panel1");
    // Four pixels more than the strip inside, which buildToolbarStrip makes 37 high by default.
    Template_Panel1->setFixedHeight(41);
    Template_Panel1->setColor(Qt::white);
    const ToolbarStrip strip = buildToolbarStrip(Template_Panel1);
    Panel_ToolBar = strip.panel;
    Bevel_Panel = strip.bevel;
    Panel_TopToolBar = strip.topMargin;
    ToolBar1 = strip.toolBar;
    auto* stripLayout = new QVBoxLayout(Template_Panel1);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(Panel_ToolBar);

    Template_Separator1 = ToolBar1->addSeparator("Template_Separator1", 5);
    B_Novo = ToolBar1->addButton("B_Novo", "&Novo", "Cria um novo registro", false);
    B_Altera = ToolBar1->addButton("B_Altera", "&Altera", "Altera o registro corrente", true);
    B_Exclui = ToolBar1->addButton("B_Exclui", "&Exclui", "Exclui o registro corrente", true);
    Template_Separator2 = ToolBar1->addSeparator("Template_Separator2", 8);
    B_Localiza = ToolBar1->addButton("B_Localiza", "&Localiza", "Localiza um registro", false);
    B_Pesquisa_Principal = ToolBar1->addButton("B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro", false);
    B_Filtro = ToolBar1->addButton("B_Filtro", "&Filtro", "Filtra os dados", true);
    B_Print = ToolBar1->addButton("B_Print", "&Imprime", "Imprime relatório de conferência", true);
    Template_Separator3 = ToolBar1->addSeparator("Template_Separator3", 8);
    B_Sair = ToolBar1->addButton("B_Sair", "&Sair", "Fechar a janela", true);
    ToolBar1->addStretch();
    B_Pesquisa_Principal->hide();

    B_Novo->setGlyph(korva::widgets::standardGlyph(QStyle::SP_FileIcon));
    B_Altera->setGlyph(korva::widgets::editGlyph());
    B_Exclui->setGlyph(korva::widgets::standardGlyph(QStyle::SP_TrashIcon));
    B_Localiza->setGlyph(korva::widgets::standardGlyph(QStyle::SP_BrowserReload));
    B_Filtro->setGlyph(korva::widgets::standardGlyph(QStyle::SP_FileDialogContentsView));
    B_Print->setGlyph(korva::widgets::printerGlyph());
    B_Sair->setGlyph(korva::widgets::standardGlyph(QStyle::SP_DialogCloseButton));

    // B_Novo and B_Pesquisa_Principal get no OnClick here, so clicking them, or choosing Novo1,
    // does nothing until one is assigned.
    B_Altera->OnClick = [this] { B_AlteraClick(B_Altera); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(B_Exclui); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };
    B_Filtro->OnClick = [this] { B_FiltroClick(B_Filtro); };
    B_Print->OnClick = [this] { B_PrintClick(B_Print); };
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
}

void TF_EntryGrid5::buildMenu() {
    PopupMenu1 = make<PopupMenu>(nullptr, "PopupMenu1");
    Novo1 = PopupMenu1->addItem("Novo1", "&Novo", QKeySequence(Qt::Key_Insert), [this] { Novo1Click(Novo1); });
    Altera1 = PopupMenu1->addItem("Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return),
                                  [this] { Altera1Click(Altera1); });
    Exclui1 = PopupMenu1->addItem("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                  [this] { Exclui1Click(Exclui1); });
    N1 = PopupMenu1->addSeparatorItem("N1");
    Filtro1 = PopupMenu1->addItem("Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F),
                                  [this] { Filtro1Click(Filtro1); });
    Imprime1 = PopupMenu1->addItem("Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P),
                                   [this] { Imprime1Click(Imprime1); });
    N2 = PopupMenu1->addSeparatorItem("N2");
    Sair1 = PopupMenu1->addItem("Sair1", "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4), [this] { Sair1Click(Sair1); });
    PopupMenu1->attachTo(this);
}

// Wires the queries without opening them. MainTable and Q_Criterio_Filtro2 point into the
// components created here and are valid only as long as those live.
void TF_EntryGrid5::buildData() {
    mainTable_ = new QueryComponent(this, "Data_Base");
    mainTable_->setObjectName("MainTable");
    MainTable = &mainTable_->query();
    // Changes stay in the cache until someone applies them; the record editor does so inside its
    // transaction.
    MainTable->cachedUpdates = true;
    MainTable->updateObject = &UPD_MainTable;
    MainTable->AfterOpen = [this](Query& q) { MainTableAfterOpen(q); };
    MainTable->AfterPost = [this](Query& q) { MainTableAfterPost(q); };
    MainTable->AfterDelete = [this](Query& q) { MainTableAfterDelete(q); };

    DS_MainTable = make<korva::widgets::DataSource>(nullptr, "DS_MainTable");
    DS_MainTable->setDataSet(mainTable_);

    criteria_ = new QueryComponent(this, "Data_base");
    criteria_->setObjectName("Q_Criterio_Filtro2");
    Q_Criterio_Filtro2 = &criteria_->query();
    // The condition "1 = 0" yields columns but no rows. Each rpad sets a column's width: rpad('
    // ',30) is 30 blanks, so campo holds 30 characters, conector 2 and the two values 40 each.
    Q_Criterio_Filtro2->setSql(std::vector<std::string>{
        "select  rpad(' ',2) conector,",
        "rpad(' ',30) campo,",
        "rpad(' ',15) operador,",
        "rpad(' ',40) valor1,",
        "rpad(' ',40) valor2",
        "from dual",
        "where 1 = 0",
    });
    // Rows live in the cache only: the statements are there so that the
    // cache accepts appends and edits, and it is never applied.
    Upd_Criterio.modifySQL = {"/* inserido para permitir alterar */"};
    Upd_Criterio.insertSQL = {"/* inserido para permitir inserir */"};
    Upd_Criterio.deleteSQL = {"/* inserido para permitir excluir */"};
    Q_Criterio_Filtro2->cachedUpdates = true;
    Q_Criterio_Filtro2->updateObject = &Upd_Criterio;
}

// --- showing and the buttons ------------------------------------------------

void TF_EntryGrid5::FormCreate(QObject*) {}

// The criteria query is opened first because B_FiltroClick copies from it and needs it open.
void TF_EntryGrid5::FormShow(QObject*) {
    Q_Criterio_Filtro2->open();
    // Delivers pending events, such as painting, before the database calls below block the thread.
    QApplication::processEvents();
    // Until the rights are read the user has none: a failed read must not
    // leave New, Alter or Delete usable.
    NO_Insert = NO_Update = NO_Delete = true;
    // The flags change only after all three were read, so a failed read leaves everything denied.
    // If the list fails to open instead, the rights just read stay in force.
    try {
        const ScreenRights rights = readScreenRights();
        NO_Insert = rights.noInsert;
        NO_Update = rights.noUpdate;
        NO_Delete = rights.noDelete;
        MainTable->open();
    } catch (...) {
        // Refreshed before rethrowing, so the buttons match the flags even when the screen shows
        // without data.
        Ativa_Desativa_Botoes();
        throw;
    }
    Ativa_Desativa_Botoes();
}

// NO_Update does not disable Alter: the record editor reads that right itself and opens read-only.
// With one record, insert allowed and delete denied, New, Alter and Print are on and Delete is
// off.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    // Tests active() first, so a closed query counts as having no record and isEmpty() is not
    // asked of it.
    const bool hasRecord = MainTable->active() && !MainTable->isEmpty();
    // A screen that hides a button keeps it as it set it.
    auto set = [](ToolButton* b, bool enabled) {
        // isHidden() is true for a button hidden explicitly, whereas isVisible() would also be
        // false while the form itself is not on screen.
        if (!b->isHidden()) b->setEnabled(enabled);
    };
    set(B_Altera, hasRecord);
    set(B_Print, hasRecord);
    set(B_Exclui, hasRecord && !NO_Delete);
    // Copied from the buttons after they are set, so a hidden button's own state carries over to
    // its menu item and shortcut.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

// Posting the first record or deleting the last one changes whether Alter, Print and Delete make
// sense, hence the refresh after each event.
void TF_EntryGrid5::MainTableAfterOpen(Query&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(Query&) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(Query&) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::B_AlteraClick(QObject*) {}
void TF_EntryGrid5::B_ExcluiClick(QObject*) {}

// Leaving the focused control makes a data-aware edit write its typed text into its field.
void TF_EntryGrid5::B_LocalizaClick(QObject*) { takeFocusAway(this); }

// The dialog starts with the criteria of the last accepted filter and works on MainTable directly.
// They are copied back only after OK, so a cancelled dialog leaves the remembered criteria as they
// were. The dialog is destroyed on return, also when a copy throws.
void TF_EntryGrid5::B_FiltroClick(QObject*) {
    if (!CreateFilterDialog) return;
    std::unique_ptr<FilterDialog> dialog = CreateFilterDialog(*this);
    if (!dialog) return;
    copyCriteria(dialog->Q_Criterio(), *Q_Criterio_Filtro2);
    dialog->Filtro(*MainTable);
    if (dialog->OK()) copyCriteria(*Q_Criterio_Filtro2, dialog->Q_Criterio());
}

// The first grid that is set wins, in the order Grid, cxGridTV, cxGridBandTV. With no grid or no
// printer hook the click does nothing.
void TF_EntryGrid5::B_PrintClick(QObject*) {
    std::optional<ListingGrid> chosen;
    if (Grid)
        chosen = ListingGrid{ListingGrid::Kind::ClassicGrid, Grid};
    else if (cxGridTV)
        chosen = ListingGrid{ListingGrid::Kind::TableView, cxGridTV};
    else if (cxGridBandTV)
        chosen = ListingGrid{ListingGrid::Kind::BandedTableView, cxGridBandTV};
    if (!chosen || !PrintListing) return;
    // Trailing blanks are cut so that exactly one separates text and caption: "Lista de  " with
    // the caption "Clientes" gives "Lista de Clientes".
    QString title = siLang_F_EntryGrid5->string("IDS_0");
    while (title.endsWith(QLatin1Char(' '))) title.chop(1);
    PrintListing(*chosen, title + QLatin1Char(' ') + caption());
}

void TF_EntryGrid5::B_SairClick(QObject*) { closeForm(); }

// Clicking the button rather than calling a handler means an OnClick that a screen assigns also
// serves the menu item and its shortcut.
void TF_EntryGrid5::Novo1Click(QObject*) { B_Novo->click(); }
void TF_EntryGrid5::Altera1Click(QObject*) { B_Altera->click(); }
void TF_EntryGrid5::Exclui1Click(QObject*) { B_Exclui->click(); }
void TF_EntryGrid5::Filtro1Click(QObject*) { B_Filtro->click(); }
void TF_EntryGrid5::Imprime1Click(QObject*) { B_Print->click(); }
void TF_EntryGrid5::Sair1Click(QObject*) { B_Sair->click(); }

// --- sorting ----------------------------------------------------------------

void TF_EntryGrid5::CliqueTitulo(GridColumn& column) {
    // The empty direction writes neither ASC nor DESC, so clicking the same title again gives the
    // same order instead of reversing it.
    Query& q = dataSetOf(gridOf(column), column.caption());
    sortQuery(q, column.fieldName.toStdString(), {}, WhereMarkerRule::WhenAbsent);
}

// Toggles the order through a property on the column: unset gives ASC, ASC gives DESC, and DESC
// gives ASC again.
void TF_EntryGrid5::CliqueTituloCxGrid(GridView& pGrid, GridColumn& column) {
    const bool ascending = column.property(kSortOrder).toString() == QLatin1String("ASC");
    const std::string direction = korva::session::IIF(ascending, "DESC", "ASC").toString();
    // The view is this form's component of that name.
    auto* view = component<GridView>(pGrid.objectName());
    Query& q = dataSetOf(view, view->objectName());
    // Sorting comes before the marks change: if it throws, the columns keep the marks of the last
    // sort that succeeded.
    sortQuery(q, column.fieldName.toStdString(), direction, WhereMarkerRule::WhenAbsent);
    // Clears every column, the clicked one included, before marking it, so only one carries an
    // order. Coming back to a column after sorting by another starts at ASC again.
    for (GridColumn* c : view->columns()) c->setProperty(kSortOrder, QVariant());
    column.setProperty(kSortOrder, QString::fromStdString(direction));
}

// --- keys, closing ----------------------------------------------------------

void TF_EntryGrid5::FormKeyPress(QObject*, QChar& key) { handleEnterKey(*this, key, MemoEnter::NextField); }

// The next FormShow reopens this query from SQL that returns no rows. The list itself stays open
// until FormDestroy.
void TF_EntryGrid5::FormClose(QObject*, korva::widgets::CloseAction&) { Q_Criterio_Filtro2->close(); }

void TF_EntryGrid5::FormDestroy(QObject*) { MainTable->close(); }

}  // namespace korva::framework
