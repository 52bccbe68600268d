/*
 * Lets the user narrow a query by rows of criteria and reopens it with the resulting text. Filtro
 * is the main path: it offers the query's columns, saves its parameter values, shows the dialog,
 * reads the criteria from a cached query, has applyFilter build the new text and tries it on
 * QryTeste before the caller's query is changed. The operator of the current criterion decides
 * which of the two value edits accepts typing. The browse framework gets the form through a
 * factory set by installFilterBuilder, and OK tells it afterwards whether the filter was applied.
 */
#include "korva/search/filtro_global2.h"
#include "faixa_ok_cancela.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/framework/browse_hooks.h"
#include "korva/framework/entry_grid5.h"
#include "korva/search/predicado.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

// Memo columns count as text like String ones; a type without a case here, numbers included,
// becomes Other.
FilterFieldKind kindOf(dataset::FieldType type) {
    switch (type) {
        case dataset::FieldType::String:
        case dataset::FieldType::Memo: return FilterFieldKind::Text;
        case dataset::FieldType::DateTime: return FilterFieldKind::DateTime;
        default: return FilterFieldKind::Other;
    }
}

// Works on its own copy and sets only the weight; the colour comes from paintNavy.
QFont navyBold(QFont f) {
    f.setBold(true);
    return f;
}

// Three palette roles are set because Qt draws edits with Text, buttons and closed combo boxes
// with ButtonText, and labels with WindowText.
void paintNavy(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    w->setPalette(p);
    w->setFont(navyBold(w->font()));
}

// Saves the values of a query's parameters, by position, for the time of
// one Filtro, and forgets them on every way out.
struct SavedParams {
    // A reference, so the destructor empties the form's own vector; that vector must outlive this
    // object.
    std::vector<korva::Variant>& values;
    ~SavedParams() { values.clear(); }
};

// Stops at the shorter of the two lists: three saved values and two parameters set positions 0 and
// 1 and drop the third. Matching is by position, so both texts must name their parameters in the
// same order.
void putParams(dataset::Query& q, const std::vector<korva::Variant>& values) {
    for (std::size_t i = 0; i < values.size() && i < q.params().size(); ++i) q.params()[i].value = values[i];
}

}  // namespace

// The criteria grid and the operator list outlive this part of the form while
// Qt deletes the children; their handlers must not reach it then.
TF_FiltroGlobal2::~TF_FiltroGlobal2() {
    DBCtrlGrid1->OnRowChanged = nullptr;
    DBComboBox2->OnChange = nullptr;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setCaption(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPointSize(8);
    setFont(base);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const auto faixa = detail::criaFaixaOkCancela(*this);
    Panel_ToolBar = faixa.Panel_ToolBar;
    ToolBar1 = faixa.ToolBar1;
    B_OK = faixa.B_OK;
    B_Cancela = faixa.B_Cancela;
    detail::fechaFaixa(faixa, {}, 76);
    B_OK->OnClick = [this] { B_OK1Click(); };
    B_Cancela->OnClick = [this] { B_Cancela1Click(); };
    // Tab reaches the buttons but a mouse click does not take the focus, so the edit being typed
    // in may not have written its text to the row yet. Filtro calls updateRecord for that reason.
    B_OK->setFocusPolicy(Qt::TabFocus);
    B_Cancela->setFocusPolicy(Qt::TabFocus);

    // Headings over the editors' columns.
    Panel2 = make<widgets::Panel>(nullptr, QStringLiteral("Panel2"));
    Panel2->setFixedHeight(35);
    Label1 = make<QLabel>(Panel2, QStringLiteral("Label1"), QStringLiteral("Critério de Seleção"));
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSize(10);
    Label1->setFont(title);
    Label1->setGeometry(8, 1, 200, 16);
    // Each x lies 4 pixels right of the editor it heads: 56 over 52, 250 over 246, 357 over 353.
    // Move both together.
    const struct {
        const char* name;
        const char* text;
        int x;
    } headings[] = {{"Label2", "Campo", 56}, {"Label3", "Operador", 250}, {"Label4", "Valor", 357}};
    for (const auto& h : headings) {
        auto* l = make<QLabel>(Panel2, QString::fromLatin1(h.name), QString::fromUtf8(h.text));
        l->setFont(navyBold(l->font()));
        l->setGeometry(h.x, 18, 100, 15);
    }
    DBNavigator1 = make<widgets::DBNavigator>(Panel2, QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(540, 4, 52, 27);

    // The criteria: never written anywhere, edited in the cache only.
    Q_Criterio = make<widgets::QueryComponent>(nullptr, QStringLiteral("Q_Criterio"));
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    dataset::Query& c = Q_Criterio->query();
    // The condition 1 = 0 returns no rows, so opening gives an empty set whose column widths come
    // from the rpad lengths. Oracle folds the unquoted aliases to upper case, the spelling used by
    // the bindings and by fieldByName.
    c.setSql(std::vector<std::string>{"select  rpad(' ',2) conector,", "rpad(' ',30) campo,", "rpad(' ',15) operador,",
                                      "rpad(' ',40) valor1,", "rpad(' ',40) valor2", "from dual", "where 1 = 0"});
    // These statements hold nothing but an SQL comment and name no table. The rows live in the
    // cache, where criteriaRows reads them.
    Upd_Criterio.insertSQL = {"/* inserido para permitir inserir */"};
    Upd_Criterio.modifySQL = {"/* inserido para permitir alterar */"};
    Upd_Criterio.deleteSQL = {"/* inserido para permitir excluir */"};
    c.cachedUpdates = true;
    c.updateObject = &Upd_Criterio;
    c.AfterInsert = [this](dataset::Query&) { Q_CriterioAfterInsert(); };
    DS_Criterio = make<widgets::DataSource>(nullptr, QStringLiteral("DS_Criterio"));
    DS_Criterio->setDataSet(Q_Criterio);
    QryTeste = make<widgets::QueryComponent>(nullptr, QStringLiteral("QryTeste"));
    QryTeste->setObjectName(QStringLiteral("QryTeste"));

    DBCtrlGrid1 = make<widgets::ControlGrid>(nullptr, QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setRowCount(8);
    DBCtrlGrid1->setPanelSize(QSize(583, 29));
    // The editors stand 2 pixels apart: 2 + 48 = 50 and the next starts at 52, and so on up to 469
    // + 112 = 581, 2 short of the panel's 583. Widening one means moving those to its right.
    QWidget* row = DBCtrlGrid1->panel();
    DBComboBox3 = make<widgets::DBComboBox>(row, QStringLiteral("DBComboBox3"));
    DBComboBox3->addItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox3->setGeometry(2, 3, 48, 22);
    DBComboBox1 = make<widgets::DBComboBox>(row, QStringLiteral("DBComboBox1"));
    DBComboBox1->setGeometry(52, 3, 192, 22);
    DBComboBox2 = make<widgets::DBComboBox>(row, QStringLiteral("DBComboBox2"));
    for (const char* op : kOperadoresFiltro) DBComboBox2->addItem(QString::fromUtf8(op));
    DBComboBox2->setGeometry(246, 3, 105, 22);
    DBEdit1 = make<widgets::DBEdit>(row, QStringLiteral("DBEdit1"));
    // The typing limit must not exceed the widths of valor1 and valor2 in the SELECT above.
    DBEdit1->setMaxLength(static_cast<int>(kValorWidth));
    DBEdit1->setGeometry(353, 3, 114, 22);
    DBEdit2 = make<widgets::DBEdit>(row, QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(static_cast<int>(kValorWidth));
    DBEdit2->setGeometry(469, 3, 112, 22);
    DBEdit2->setCursor(Qt::ForbiddenCursor);
    for (QWidget* e : std::initializer_list<QWidget*>{DBComboBox3, DBComboBox1, DBComboBox2, DBEdit1, DBEdit2}) {
        paintNavy(e);
        DBCtrlGrid1->addEditor(e);
    }
    DBComboBox3->bind(DS_Criterio, QStringLiteral("CONECTOR"));
    DBComboBox1->bind(DS_Criterio, QStringLiteral("CAMPO"));
    DBComboBox2->bind(DS_Criterio, QStringLiteral("OPERADOR"));
    DBEdit1->bind(DS_Criterio, QStringLiteral("VALOR1"));
    DBEdit2->bind(DS_Criterio, QStringLiteral("VALOR2"));
    DBCtrlGrid1->setDataSource(DS_Criterio);
    DBNavigator1->setGrid(DBCtrlGrid1);
    DBComboBox2->OnChange = [this] { DBComboBox2Change(); };
    // Moving to another row can change the operator without DBComboBox2Change running, so the
    // value edits are set again here.
    DBCtrlGrid1->OnRowChanged = [this] { followOperator(); };
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);

    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel2);
    layout->addWidget(DBCtrlGrid1, 1);
    // Eight rows of 29 pixels make 232; with the 35 of Panel2 that is 267, leaving 42 of the 309
    // for the tool bar and any frame. A change to the row count or row height needs a new total
    // here.
    setFixedSize(602, 309);
    setTabOrder({DBComboBox3, DBComboBox1, DBComboBox2, DBEdit1, DBEdit2, B_OK, B_Cancela});
}

// Changes MTable only after the trial has succeeded. Cancelling, or a criterion that is refused,
// returns normally with OK false; an invalid date leaves by Abort instead.
void TF_FiltroGlobal2::Filtro(dataset::Query& MTable) {
    // 1. The columns offered: the query's own field names (hidden ones too).
    std::vector<FilterField> fields;
    DBComboBox1->clear();
    for (std::size_t i = 0; i < MTable.fieldCount(); ++i) {
        const dataset::Field& f = MTable.field(i);
        // Goes in for each column, even one whose name is too long for the list below, so fields
        // matches the query's own order and count.
        fields.push_back({f.name(), kindOf(f.type())});
        // A name wider than the column cannot be stored in a criterion.
        if (f.name().size() <= kCampoWidth) DBComboBox1->addItem(QString::fromStdString(f.name()));
    }
    // The first name that fitted the list, or empty when none did; Q_CriterioAfterInsert gives it
    // to new rows.
    CampoDefault = DBComboBox1->count() > 0 ? DBComboBox1->itemText(0).toStdString() : std::string();

    // 2. The parameters' values, by position.
    SavedParams saved{ParametersValues};
    // Appends, and so relies on the vector being empty on entry, which SavedParams ensures at the
    // end of each call.
    for (std::size_t i = 0; i < MTable.params().size(); ++i) ParametersValues.push_back(MTable.params()[i].value);

    // 3-4.
    dataset::Query& criteria = Q_Criterio->query();
    // Opened only when closed, so criteria already there, such as rows a caller added through the
    // handle's Q_Criterio, are shown again.
    if (!criteria.active()) criteria.open();
    criteria.first();
    OK = false;
    // Sets the value edits for the first row before the dialog appears, without waiting for a
    // change of row or operator.
    followOperator();
    if (showModal() != widgets::mrOk) return;

    // 5-8. What the value edits still hold goes into the row first.
    DBEdit1->updateRecord();
    DBEdit2->updateRecord();
    if (criteria.active()) criteria.checkBrowseMode();
    const std::vector<Criterio> rows = criteriaRows();
    criteria.first();
    FilteredText text;
    try {
        text = applyFilter(MTable.sql(), rows, fields);
    } catch (const InvalidDate&) {
        widgets::MessageDlg(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"), widgets::MsgKind::Error,
                            widgets::MsgButton::OK);
        throw korva::Abort();
    } catch (const InvalidCriterion&) {
        widgets::MessageDlg(QStringLiteral("Erro no Critério de Seleção!"), widgets::MsgKind::Error,
                            widgets::MsgButton::OK);
        return;
    }

    // 9-11.
    dataset::Query& trial = QryTeste->query();
    // The trial has its own query because TestaCriterio appends a line to it; MTable takes its
    // text from the same result and does not get that line.
    trial.setSql(text.lines);
    if (!TestaCriterio(trial)) {
        widgets::MessageDlg(QStringLiteral("Erro no Critério de Seleção!"), widgets::MsgKind::Error,
                            widgets::MsgButton::OK);
        return;
    }
    // The values go back after the new text is set and before the opening that needs them. OK
    // turns true last, so an opening that throws leaves it false.
    MTable.setSql(text.all());
    putParams(MTable, ParametersValues);
    MTable.open();
    OK = true;
}

// Appends the trial condition to the query's text, so the caller must set that text anew before
// each call. A std::exception from the opening becomes false, with no message; the caller shows
// one.
bool TF_FiltroGlobal2::TestaCriterio(dataset::Query& query) {
    query.addSqlLine(trialCondition(!Q_Criterio->query().isEmpty()));
    putParams(query, ParametersValues);
    try {
        query.open();
    } catch (const std::exception&) {
        return false;
    }
    const bool opened = query.active();
    query.close();
    return opened;
}

// Collects the rows in grid order, and an empty vector when there are none. It leaves the cursor
// past the last row, which is why Filtro calls first again.
std::vector<Criterio> TF_FiltroGlobal2::criteriaRows() {
    dataset::Query& c = Q_Criterio->query();
    std::vector<Criterio> rows;
    auto text = [&](const char* name) { return c.fieldByName(name).asString(); };
    for (c.first(); !c.eof(); c.next())
        rows.push_back({text("CONECTOR"), text("CAMPO"), text("OPERADOR"), text("VALOR1"), text("VALOR2")});
    return rows;
}

// Only ends the modal loop; Filtro builds and tries the text once showModal has returned.
void TF_FiltroGlobal2::B_OK1Click() { setModalResult(widgets::mrOk); }

void TF_FiltroGlobal2::B_Cancela1Click() { setModalResult(widgets::mrCancel); }

void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
    dataset::Query& c = Q_Criterio->query();
    c.fieldByName("CONECTOR").setAsString("E");
    c.fieldByName("OPERADOR").setAsString("IGUAL");
    // A new row shows no column yet: it gets the query's first field.
    if (trimBlanks(c.fieldByName("CAMPO").asString()).empty()) c.fieldByName("CAMPO").setAsString(CampoDefault);
    followOperator();
}

// Goes by the text shown in DBComboBox2, not by the field. NULO compares with no value, so the
// first edit is locked for it.
void TF_FiltroGlobal2::DBEdit1Click() {
    const bool nulo = DBComboBox2->currentText() == QLatin1String("NULO");
    DBEdit1->setReadOnly(nulo);
    DBEdit1->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

// Only ENTRE takes a second value, the upper end of its range; other operators lock this edit.
void TF_FiltroGlobal2::DBEdit2Click() {
    const bool entre = DBComboBox2->currentText() == QLatin1String("ENTRE");
    DBEdit2->setReadOnly(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// Empties the values the new operator does not use, so none stays behind in a locked edit. Going
// from ENTRE to IGUAL clears VALOR2; choosing NULO clears both, since it also differs from ENTRE.
void TF_FiltroGlobal2::DBComboBox2Change() {
    dataset::Query& c = Q_Criterio->query();
    const QString op = DBComboBox2->currentText();
    if (op == QLatin1String("NULO")) c.fieldByName("VALOR1").clear();
    if (op != QLatin1String("ENTRE")) c.fieldByName("VALOR2").clear();
    followOperator();
}

// Sets both edits from one operator: NULO locks both, IGUAL opens the first only, ENTRE opens
// both.
void TF_FiltroGlobal2::followOperator() {
    DBEdit1Click();
    DBEdit2Click();
}

// Sets the edit's state before the edit itself handles the press or the focus; FocusIn covers
// arrival by Tab. The event is then passed on, so typing and clicking work as usual.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::FocusIn) {
        if (watched == DBEdit1)
            DBEdit1Click();
        else if (watched == DBEdit2)
            DBEdit2Click();
    }
    return Form::eventFilter(watched, event);
}

namespace {

// The browse form's handle on one use of the dialog: destroying it
// releases the dialog.
class FilterDialogHandle : public framework::FilterDialog {
public:
    explicit FilterDialogHandle(TF_FiltroGlobal2* form) : form_(form) {}
    ~FilterDialogHandle() override {
        if (form_) form_->free();
    }
    // This and Filtro need the form to be alive; OK answers false once it is gone.
    dataset::Query& Q_Criterio() override { return form_->Q_Criterio->query(); }
    void Filtro(dataset::Query& mainTable) override { form_->Filtro(mainTable); }
    bool OK() const override { return form_ && form_->OK; }

private:
    // The form is a child of the browse form, which may delete it first. The pointer then turns
    // null and the destructor does not release it twice.
    QPointer<TF_FiltroGlobal2> form_;
};

}  // namespace

// Must run before a browse form asks for a filter dialog. Each call of the factory makes a new
// form, so criteria last only as long as one handle.
void installFilterBuilder() {
    framework::filterDialogFactory() = [](framework::TF_EntryGrid5& owner) -> std::unique_ptr<framework::FilterDialog> {
        auto* form = new TF_FiltroGlobal2(&owner);
        form->doCreate();
        return std::make_unique<FilterDialogHandle>(form);
    };
}

}  // namespace korva::search
