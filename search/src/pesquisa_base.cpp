/*
 * Holds what the search dialogs share: the button strip, menus, grid, Enter handling and the
 * search for a word in one column. abre runs a whole search: it wraps the given SELECT between
 * marker lines, opens it, shows the dialog and returns one field of the chosen row. While it
 * shows, executa reopens Query with a new condition and ordenaPor with a new order, both relying
 * on those markers. The controls must have been built before abre is called.
 */
#include "korva/search/pesquisa_base.h"
#include "faixa_ok_cancela.h"

#include <stdexcept>

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "korva/dataset/abort.h"
#include "korva/search/predicado.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

// Dates and numbers get their own literals; other types are compared as text.
LiteralKind literalKindOf(dataset::FieldType type) {
    if (type == dataset::FieldType::DateTime) return LiteralKind::Date;
    return dataset::isNumeric(type) ? LiteralKind::Number : LiteralKind::Text;
}

}  // namespace

// --- every search dialog --------------------------------------------------------

bool TF_PesquisaBase::isRowId(const QString& name) { return name.toUpper() == QLatin1String("ROWID"); }

TF_PesquisaBase::TF_PesquisaBase(QWidget* owner, const QString& name, QSize size) : Form(owner) {
    setObjectName(name);
    setCaption(QStringLiteral("Pesquisa "));
    resize(size);
    Query = make<widgets::QueryComponent>(nullptr, QStringLiteral("Query"));
    DataSource1 = make<widgets::DataSource>(nullptr, QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);
    // Made at start-up for a search that may never run in the session.
    widgets::deferBuild(this, [this] { buildComponents(); });
}

void TF_PesquisaBase::B_OKClick() { setModalResult(widgets::mrOk); }
void TF_PesquisaBase::B_CancelaClick() { setModalResult(widgets::mrCancel); }
// The menu items call the button handlers, so Return and Escape end the dialog exactly as the
// buttons do.
void TF_PesquisaBase::OK1Click() { B_OKClick(); }
void TF_PesquisaBase::Cancela1Click() { B_CancelaClick(); }

// Returns the extra buttons in the order given and without a click handler, which the caller has
// to set. OK and Cancela are connected here.
std::vector<widgets::ToolButton*> TF_PesquisaBase::criaFaixa(int width, std::initializer_list<Botao> extra) {
    const auto faixa = detail::criaFaixaOkCancela(*this);
    Panel_ToolBar = faixa.Panel_ToolBar;
    ToolBar1 = faixa.ToolBar1;
    B_OK = faixa.B_OK;
    B_Cancela = faixa.B_Cancela;
    std::vector<widgets::ToolButton*> made;
    for (const Botao& b : extra)
        made.push_back(ToolBar1->addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption),
                                           b.hint ? QString::fromUtf8(b.hint) : QString()));
    detail::fechaFaixa(faixa, {}, width);
    for (auto* b : made) b->setFixedWidth(width);
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    return made;
}

// Return is in both menus: it accepts the row on the controls of menu1On and runs the word's
// action on menu2On, so menu2On must not be among the first. For abre, search.name has to be
// Pesquisar1, the name by which it looks up the item.
void TF_PesquisaBase::criaMenus(ItemMenu search, std::initializer_list<QWidget*> menu1On, ItemMenu word,
                                QWidget* menu2On) {
    PopupMenu1 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu1"));
    PopupMenu1->addItem(QString::fromLatin1(search.name), QString::fromUtf8(search.caption), QKeySequence(Qt::Key_F3),
                        std::move(search.onClick));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                        [this] { OK1Click(); });
    PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                        [this] { Cancela1Click(); });
    for (QWidget* w : menu1On) PopupMenu1->attachTo(w);
    PopupMenu2 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu2"));
    PopupMenu2->addItem(QString::fromLatin1(word.name), QString::fromUtf8(word.caption), QKeySequence(Qt::Key_Return),
                        std::move(word.onClick));
    PopupMenu2->attachTo(menu2On);
}

widgets::ClassicGrid* TF_PesquisaBase::criaDBGrid1(std::function<void()> onDblClick,
                                                   std::function<void(widgets::GridColumn&)> onTitleClick) {
    auto* grid = make<widgets::ClassicGrid>(nullptr, QStringLiteral("DBGrid1"));
    grid->setReadOnly(true);
    grid->setTabKeyNavigation(true);
    // Columns as wide as what they show; the descriptions take the rest.
    grid->setColumnsFitContent(true);
    grid->OnDblClick = std::move(onDblClick);
    grid->OnTitleClick = std::move(onTitleClick);
    grid->setDataSource(DataSource1);
    return grid;
}

// Needs the query's fields, so call it after an opening. The loop runs to the larger count: 2
// fields and 4 columns reuse two and hide two, while 5 fields and 4 columns add one.
void TF_PesquisaBase::mostraColunas(widgets::GridView& grid, bool hideRowId) {
    dataset::Query& q = Query->query();
    const QFontMetrics metrics(grid.font());
    const auto& columns = grid.columns();
    for (std::size_t i = 0; i < std::max(q.fieldCount(), columns.size()); ++i) {
        if (i >= q.fieldCount()) {
            // Columns of a wider earlier SELECT wait hidden for a later one.
            columns[i]->fieldName.clear();
            columns[i]->setVisible(false);
            continue;
        }
        const QString name = QString::fromStdString(q.field(i).name());
        const int width = metrics.horizontalAdvance(name) + 16;
        widgets::GridColumn* c =
            i < columns.size()
                ? columns[i]
                : grid.addColumn(grid.objectName() + QStringLiteral("Column%1").arg(i + 1), name, name, width);
        // The width is reset only when the column changes to another field, so reopening the same
        // SELECT keeps the width it has.
        if (c->fieldName != name) {
            c->fieldName = name;
            c->setWidth(width);
        }
        c->setCaption(name);
        // ROWID is hidden rather than left out, so column and field indexes stay equal.
        c->setVisible(!(hideRowId && isRowId(name)));
    }
}

// Stacks the controls from top to bottom; only the one passed as stretch takes the spare height.
void TF_PesquisaBase::empilha(std::initializer_list<QWidget*> controls, QWidget* stretch) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : controls) layout->addWidget(w, w == stretch ? 1 : 0);
}

// If a control is registered twice, only its first action runs, because eventFilter returns at the
// first match.
void TF_PesquisaBase::enterRuns(QWidget* control, std::function<void()> action) {
    control->installEventFilter(this);
    enterActions_.emplace_back(control, std::move(action));
}

bool TF_PesquisaBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            for (const auto& [control, action] : enterActions_)
                if (control == watched) {
                    // Exceptions must not pass through Qt's event handling, and an action may end
                    // in the Abort of decideUmaLinha, hence the guard. Returning true keeps Enter
                    // from going on to the control.
                    widgets::runGuarded(action);
                    return true;
                }
    }
    return Form::eventFilter(watched, event);
}

// --- the word search on one column -------------------------------------------------

void TF_PesquisaCampo::criaPainelPalavra(const char* const (&operators)[9], int height, widgets::Button* secondRow) {
    Panel1 = make<widgets::Panel>(nullptr, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(height);
    ComboBox1 = make<QComboBox>(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumContentsLength(14);
    ComboBox2 = make<QComboBox>(Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    for (const char* op : operators) ComboBox2->addItem(QString::fromUtf8(op));
    // No operator is chosen until selecionaPadroes sets one.
    ComboBox2->setCurrentIndex(-1);
    Word_Search = make<QLineEdit>(Panel1, QStringLiteral("Word_Search"));
    RadioMaiuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = make<QRadioButton>(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);

    auto* lists = new QHBoxLayout;
    lists->addWidget(ComboBox1);
    lists->addWidget(ComboBox2);
    lists->addWidget(Word_Search, 1);
    if (!secondRow) {
        auto* cases = new QVBoxLayout;
        cases->setSpacing(0);
        for (auto* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) cases->addWidget(r);
        lists->setContentsMargins(6, 4, 6, 4);
        lists->addLayout(cases);
        Panel1->setLayout(lists);
        return;
    }
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto* second = new QHBoxLayout;
    for (auto* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) second->addWidget(r);
    second->addStretch();
    // Qt makes Panel1 the parent of this button along with the layout, so hiding Panel1 in abre
    // hides it too.
    second->addWidget(secondRow);
    rows->addLayout(lists);
    rows->addLayout(second);
}

// Needs an open query. Names and kinds are rebuilt together, because condicao looks up the kind by
// the name shown in ComboBox1.
void TF_PesquisaCampo::listaCampos(dataset::Query& q) {
    ComboBox1->clear();
    fieldKinds_.clear();
    for (std::size_t i = 0; i < q.fieldCount(); ++i) {
        const dataset::Field& f = q.field(i);
        ComboBox1->addItem(QString::fromStdString(f.name()));
        fieldKinds_.emplace_back(f.name(), literalKindOf(f.type()));
    }
}

// Both numbers count from 1: 3 selects index 2, while 0 or a number beyond the list leaves nothing
// selected.
void TF_PesquisaCampo::selecionaPadroes(int field, int op) {
    ComboBox1->setCurrentIndex(field >= 1 && field <= ComboBox1->count() ? field - 1 : -1);
    ComboBox2->setCurrentIndex(op >= 1 && op <= ComboBox2->count() ? op - 1 : -1);
}

// Reads the choices as they stand in the panel. The literal kind counts only for Idêntico;
// locateCondition compares as text for the other two cases.
std::string TF_PesquisaCampo::condicao() const {
    const std::string column = ComboBox1->currentText().toStdString();
    const CaseMode mode = RadioMaiuscula->isChecked()   ? CaseMode::Upper
                          : RadioMinuscula->isChecked() ? CaseMode::Lower
                                                        : CaseMode::Same;
    // An exact comparison writes the word as the column's kind of literal.
    LiteralKind kind = LiteralKind::Text;
    for (const auto& [name, k] : fieldKinds_)
        if (name == column) kind = k;
    return locateCondition(column, Word_Search->text().toStdString(), mode, ComboBox2->currentText().toStdString(),
                           kind);
}

// Reopens Query with the new lines while the grid is detached, then lets thenDecide look at the
// result; an empty function skips that step.
void TF_PesquisaCampo::executa(std::vector<std::string> lines, widgets::GridView& grid,
                               const std::function<void()>& thenDecide) {
    dataset::Query& q = Query->query();
    // Bound during the opening, the grid would read a page of rows before
    // the decision looks at two.
    grid.setDataSource(nullptr);
    // Binds the grid again on each way out, also when the opening or thenDecide throws.
    struct Rebind {
        widgets::GridView& grid;
        widgets::DataSource* source;
        ~Rebind() { grid.setDataSource(source); }
    } rebind{grid, DataSource1};
    {
        // The inner block ends the wait cursor before thenDecide, which may close the dialog.
        widgets::WaitCursor wait;
        q.close();
        q.setSql(std::move(lines));
        q.open();
    }
    if (thenDecide) thenDecide();
}

// No row leaves the dialog open, exactly one accepts it, and two or more return to the first row
// and leave by Abort, so the steps after the search do not run.
void TF_PesquisaCampo::decideUmaLinha() {
    dataset::Query& q = Query->query();
    // Two rows are enough to tell one from several; the rest is the grid's.
    if (!q.rowExists(0)) return;
    if (q.rowExists(1)) {
        q.first();
        throw korva::Abort();
    }
    B_OKClick();
}

void TF_PesquisaCampo::ordenaPor(const widgets::GridColumn& column) {
    widgets::WaitCursor wait;
    dataset::Query& q = Query->query();
    q.close();
    std::vector<std::string> lines = q.sql();
    // Cuts the text from the ORDER BY marker on. The marker must be present, as abre ensures:
    // without it the index is 0 and the SELECT itself would go. From five lines with the marker at
    // index 4, four stay and two are added.
    lines.resize(lastLineWith(lines, kClausulaOrderBy));
    lines.push_back(kClausulaOrderBy);
    lines.push_back("ORDER BY " + quoteIdentifier(column.fieldName.toStdString()));
    q.setSql(lines);
    q.open();
}

korva::Variant TF_PesquisaCampo::abre(const std::string& sql, const std::string& order, int resultField,
                                      int defaultField, int defaultOperator, pgStyle style, QWidget& search,
                                      widgets::GridView& grid) {
    dataset::Query& q = Query->query();
    q.close();
    // The given SELECT becomes a subquery, so the condition can name its result columns whatever
    // it contains. The two markers let withCondition and ordenaPor replace their own part only.
    q.setSql(std::vector<std::string>{"SELECT * FROM (", sql, ")", kClausulaWhere, kClausulaOrderBy});
    // Stands after the ORDER BY marker, so a new condition leaves it in place.
    if (!order.empty()) q.addSqlLine(order);
    // The query is open only while the dialog shows; every way out closes it.
    FechaAoSair closeOnExit{q};
    q.open();
    // Checked after the opening, when the number of fields is known; closeOnExit closes the query
    // if this throws.
    if (resultField < 1 || static_cast<std::size_t>(resultField) > q.fieldCount())
        throw std::invalid_argument("A pesquisa não tem a coluna " + std::to_string(resultField) +
                                    " para devolver: o SELECT tem " + std::to_string(q.fieldCount()) + " colunas.");
    const bool words = style == pgWordSearch;
    search.setVisible(words);
    Panel1->setVisible(words);
    PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(words);
    if (words) {
        // The lists are filled before the defaults are chosen, and both come before condicao reads
        // them below.
        listaCampos(q);
        selecionaPadroes(defaultField, defaultOperator);
        listasProntas();
        // The word the field still holds, selected for typing over it, is
        // the list's filter: the list never shows other rows under it. A
        // word this SELECT refuses is reported and leaves the grid empty,
        // as a refused locate does.
        if (!Word_Search->text().isEmpty())
            widgets::runGuarded([&] { executa(withCondition(q.sql(), condicao()), grid); });
    }
    korva::Variant result;
    // A refused search can leave the query closed and an unmatched word leaves it empty; both,
    // like Cancela, return an empty Variant. The field is read before closeOnExit closes the
    // query, and resultField 1 means field 0.
    if (showModal() == widgets::mrOk && q.active() && q.currentIndex() >= 0 && !q.isEmpty())
        result = q.field(static_cast<std::size_t>(resultField - 1)).value();
    return result;
}

}  // namespace korva::search
