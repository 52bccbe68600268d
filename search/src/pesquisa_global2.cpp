#include "korva/search/pesquisa_global2.h"
#include "faixa_ok_cancela.h"

#include <stdexcept>

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "grid_columns.h"
#include "korva/dataset/query.h"
#include "korva/search/filter_text.h"
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

LiteralKind literalKindOf(dataset::FieldType type) {
    if (type == dataset::FieldType::DateTime) return LiteralKind::Date;
    return dataset::isNumeric(type) ? LiteralKind::Number : LiteralKind::Text;
}

std::size_t lastLineWith(const std::vector<std::string>& lines, const char* marker) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(marker) != std::string::npos) found = i;
    return found;
}

}  // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(705, 440);
    Query = make<widgets::QueryComponent>(nullptr, QStringLiteral("Query"));
    DataSource1 = make<widgets::DataSource>(nullptr, QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);
    Query->query().AfterOpen = [this](dataset::Query& q) {
        fieldKinds_.clear();
        for (std::size_t i = 0; i < q.fieldCount(); ++i)
            fieldKinds_.emplace_back(q.field(i).name(), literalKindOf(q.field(i).type()));
        // Before the grid exists its columns follow when it is made.
        if (DBGrid1) followFields(*DBGrid1, q);
    };
    OnShow = [this] { FormShow(); };
    // Made at start-up for a search that may never run in the session.
    widgets::deferBuild(this, [this] { buildComponents(); });
}

void TF_PesquisaGlobal2::buildComponents() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const auto faixa = detail::criaFaixaOkCancela(*this);
    Panel_ToolBar = faixa.Panel_ToolBar;
    ToolBar1 = faixa.ToolBar1;
    B_OK = faixa.B_OK;
    B_Cancela = faixa.B_Cancela;
    detail::fechaFaixa(faixa, {}, 76);
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };

    Panel1 = make<widgets::Panel>(nullptr, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51 + 8);
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto* first = new QHBoxLayout;
    ComboBox1 = make<QComboBox>(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(14);
    ComboBox2 = make<QComboBox>(Panel1, QStringLiteral("ComboBox2"));
    for (const char* op : kOperadores2) ComboBox2->addItem(QString::fromUtf8(op));
    Word_Search = make<QLineEdit>(Panel1, QStringLiteral("Word_Search"));
    Word_Search->installEventFilter(this);
    first->addWidget(ComboBox1);
    first->addWidget(ComboBox2);
    first->addWidget(Word_Search, 1);
    auto* second = new QHBoxLayout;
    RadioMaiuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = make<QRadioButton>(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    B_Pesquisa = make<widgets::Button>(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    second->addWidget(RadioMaiuscula);
    second->addWidget(RadioMinuscula);
    second->addWidget(RadioIdentico);
    second->addStretch();
    second->addWidget(B_Pesquisa);
    rows->addLayout(first);
    rows->addLayout(second);

    DBGrid1 = make<widgets::ClassicGrid>(nullptr, QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->installEventFilter(this);
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->OnTitleClick = [this](widgets::GridColumn& c) { DBGrid1TitleClick(c); };
    DBGrid1->setDataSource(DataSource1);
    if (Query->query().active()) followFields(*DBGrid1, Query->query());

    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu1"));
    PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3),
                        [this] { Pesquisar1Click(); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                        [this] { OK1Click(); });
    PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                        [this] { Cancela1Click(); });
    PopupMenu1->attachTo(this);
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu2"));
    PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return),
                        [this] { Localizar1Click(); });
    PopupMenu2->attachTo(Panel1);

    setTabOrder(
        {Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, B_Pesquisa, DBGrid1});
}

korva::Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                        pgStyle Style) {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    q.close();
    q.setSql(std::vector<std::string>{"SELECT * FROM (", SQL, ")", kClausulaWhere, kClausulaOrderBy});
    struct CloseOnExit {
        dataset::Query& q;
        ~CloseOnExit() { q.close(); }
    } closeOnExit{q};
    q.open();
    if (ResultField < 1 || static_cast<std::size_t>(ResultField) > q.fieldCount())
        throw std::invalid_argument("A pesquisa não tem a coluna " + std::to_string(ResultField) +
                                    " para devolver: o SELECT tem " + std::to_string(q.fieldCount()) + " colunas.");
    const bool words = Style == pgWordSearch;
    B_Pesquisa->setVisible(words);
    Panel1->setVisible(words);
    PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(words);
    if (words) {
        ComboBox1->clear();
        for (const std::string& name : q.fieldNames()) ComboBox1->addItem(QString::fromStdString(name));
        ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ComboBox1->count() ? DefaultField - 1 : -1);
        ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1
                                                                                                 : -1);
    }
    korva::Variant result;
    if (showModal() == widgets::mrOk && q.active() && q.currentIndex() >= 0 && !q.isEmpty())
        result = q.field(static_cast<std::size_t>(ResultField - 1)).value();
    return result;
}

void TF_PesquisaGlobal2::B_OKClick() { setModalResult(widgets::mrOk); }
void TF_PesquisaGlobal2::B_CancelaClick() { setModalResult(widgets::mrCancel); }

void TF_PesquisaGlobal2::B_PesquisaClick() {
    widgets::ensureBuilt(this);
    widgets::WaitCursor wait;
    dataset::Query& q = Query->query();
    q.close();
    const std::string column = ComboBox1->currentText().toStdString();
    const CaseMode mode = RadioMaiuscula->isChecked()   ? CaseMode::Upper
                          : RadioMinuscula->isChecked() ? CaseMode::Lower
                                                        : CaseMode::Same;
    LiteralKind kind = LiteralKind::Text;
    for (const auto& [name, k] : fieldKinds_)
        if (name == column) kind = k;
    // The new condition stays in the text even when the database refuses it.
    q.setSql(withCondition(q.sql(), locateCondition(column, Word_Search->text().toStdString(), mode,
                                                    ComboBox2->currentText().toStdString(), kind)));
    q.open();
}

void TF_PesquisaGlobal2::Pesquisar1Click() { B_PesquisaClick(); }
void TF_PesquisaGlobal2::Localizar1Click() {
    widgets::ensureBuilt(this);
    B_PesquisaClick();
    DBGrid1->setFocus();
}
void TF_PesquisaGlobal2::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal2::Cancela1Click() { B_CancelaClick(); }
void TF_PesquisaGlobal2::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(widgets::GridColumn& column) {
    widgets::WaitCursor wait;
    dataset::Query& q = Query->query();
    q.close();
    std::vector<std::string> lines = q.sql();
    const std::size_t o = lastLineWith(lines, kClausulaOrderBy);
    lines.resize(o);
    lines.push_back(kClausulaOrderBy);
    lines.push_back("ORDER BY " + quoteIdentifier(column.fieldName.toStdString()));
    q.setSql(lines);
    q.open();
}

void TF_PesquisaGlobal2::FormShow() {
    widgets::ensureBuilt(this);
    if (Word_Search->isVisibleTo(this) && Panel1->isVisibleTo(this)) Word_Search->setFocus();
}

bool TF_PesquisaGlobal2::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the grid confirms (its menu normally takes the key first).
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            widgets::runGuarded([this] { B_OKClick(); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

TF_PesquisaGlobal2* createF_PesquisaGlobal2() {
    return widgets::Application::instance().createForm<TF_PesquisaGlobal2>();
}

}  // namespace korva::search
