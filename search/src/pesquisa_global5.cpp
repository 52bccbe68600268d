#include "korva/search/pesquisa_global5.h"
#include "faixa_ok_cancela.h"

#include <algorithm>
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
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

constexpr const char* kWhereMarker = "/* Clausula WHERE */";
constexpr const char* kOrderMarker = "/* Clausula ORDER BY */";

// Index of the last line holding MARKER; 0 when none does.
std::size_t lastLineWith(const std::vector<std::string>& lines, const char* marker) {
    std::size_t found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(marker) != std::string::npos) found = i;
    return found;
}

bool isRowId(const QString& name) { return name.toUpper() == QLatin1String("ROWID"); }

LiteralKind literalKindOf(dataset::FieldType type) {
    if (type == dataset::FieldType::DateTime) return LiteralKind::Date;
    return dataset::isNumeric(type) ? LiteralKind::Number : LiteralKind::Text;
}

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(540, 438);
    move(209, 128);

    Query = make<widgets::QueryComponent>(nullptr, QStringLiteral("Query"));
    DataSource1 = make<widgets::DataSource>(nullptr, QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);
    // A query's events are not Qt handlers; the action that opened it
    // carries any failure to its own guard. Before the grid exists its
    // columns follow when it is made.
    Query->query().AfterOpen = [this](dataset::Query&) {
        if (DBGrid1) QueryAfterOpen();
    };

    OnShow = [this] { FormShow(); };
    // Made at start-up for a search that may never run in the session.
    widgets::deferBuild(this, [this] { buildComponents(); });
}

void TF_PesquisaGlobal5::buildComponents() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    buildWordPanel();
    buildGrid();
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    buildMenus();
    DBGrid1->setDataSource(DataSource1);
    if (Query->query().active()) QueryAfterOpen();
    setTabOrder({Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, DBGrid1});
}

void TF_PesquisaGlobal5::buildToolBar() {
    const auto faixa = detail::criaFaixaOkCancela(*this);
    Panel_ToolBar = faixa.Panel_ToolBar;
    ToolBar1 = faixa.ToolBar1;
    B_OK = faixa.B_OK;
    B_Cancela = faixa.B_Cancela;
    B_Localiza = ToolBar1->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"));
    detail::fechaFaixa(faixa, {B_Localiza}, 65);
    B_Localiza->setEnabled(false);
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
}

void TF_PesquisaGlobal5::buildWordPanel() {
    Panel1 = make<widgets::Panel>(nullptr, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 4, 6, 4);

    ComboBox1 = make<QComboBox>(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumContentsLength(14);
    ComboBox2 = make<QComboBox>(Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    for (const char* op : kOperadores) ComboBox2->addItem(QString::fromUtf8(op));
    ComboBox2->setCurrentIndex(-1);
    Word_Search = make<QLineEdit>(Panel1, QStringLiteral("Word_Search"));
    Word_Search->installEventFilter(this);
    connect(Word_Search, &QLineEdit::textChanged, this, widgets::guard([this] { Word_SearchChange(); }));

    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    RadioMaiuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = make<QRadioButton>(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);

    row->addWidget(ComboBox1);
    row->addWidget(ComboBox2);
    row->addWidget(Word_Search, 1);
    row->addLayout(cases);
}

void TF_PesquisaGlobal5::buildGrid() {
    DBGrid1 = make<widgets::ClassicGrid>(nullptr, QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setTabKeyNavigation(true);
    // Columns as wide as what they show; the descriptions take the rest.
    DBGrid1->setColumnsFitContent(true);
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->OnTitleClick = [this](widgets::GridColumn& c) { DBGrid1TitleClick(c); };
}

void TF_PesquisaGlobal5::buildMenus() {
    PopupMenu1 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu1"));
    PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3),
                        [this] { Pesquisar1Click(); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                        [this] { OK1Click(); });
    PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                        [this] { Cancela1Click(); });
    PopupMenu1->attachTo(this);
    PopupMenu1->attachTo(DBGrid1);

    PopupMenu2 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu2"));
    PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return),
                        [this] { Localizar1Click(); });
    PopupMenu2->attachTo(Word_Search);
}

korva::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                        pgStyle Style, const std::string& OrderField) {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    q.close();
    q.setSql(std::vector<std::string>{"SELECT * FROM (", SQL, ")", kWhereMarker, kOrderMarker});
    if (const std::string order = trimBlanks(OrderField); !order.empty())
        q.addSqlLine("ORDER BY " + quoteIdentifier(order));
    // The query is open only while the dialog shows; every way out closes it.
    struct CloseOnExit {
        dataset::Query& q;
        ~CloseOnExit() { q.close(); }
    } closeOnExit{q};
    q.open();
    if (ResultField < 1 || static_cast<std::size_t>(ResultField) > q.fieldCount())
        throw std::invalid_argument("A pesquisa não tem a coluna " + std::to_string(ResultField) +
                                    " para devolver: o SELECT tem " + std::to_string(q.fieldCount()) + " colunas.");

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(true);
        ComboBox1->clear();
        for (const std::string& name : q.fieldNames()) ComboBox1->addItem(QString::fromStdString(name));
        ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ComboBox1->count() ? DefaultField - 1 : -1);
        // ROWID stays in the query (positions count it) but is never offered.
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (!isRowId(ComboBox1->itemText(i))) continue;
            const bool wasSelected = ComboBox1->currentIndex() == i;
            ComboBox1->removeItem(i);
            if (wasSelected) ComboBox1->setCurrentIndex(-1);
            break;
        }
        ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1
                                                                                                 : -1);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(false);
        Tag = 0;
    }

    korva::Variant result;
    if (showModal() == widgets::mrOk && q.active() && q.currentIndex() >= 0 &&
        static_cast<std::size_t>(ResultField) <= q.fieldCount())
        result = q.field(static_cast<std::size_t>(ResultField - 1)).value();
    return result;
}

void TF_PesquisaGlobal5::B_OKClick() { setModalResult(widgets::mrOk); }

void TF_PesquisaGlobal5::B_CancelaClick() { setModalResult(widgets::mrCancel); }

void TF_PesquisaGlobal5::B_LocalizaClick() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    // The grid waits until the decision is made: bound during the opening,
    // it would read a page of rows before we look at two.
    DBGrid1->setDataSource(nullptr);
    struct Rebind {
        TF_PesquisaGlobal5& f;
        ~Rebind() { f.DBGrid1->setDataSource(f.DataSource1); }
    } rebind{*this};
    {
        widgets::WaitCursor wait;
        q.close();
        const std::size_t w = lastLineWith(q.sql(), kWhereMarker);
        const std::size_t o = lastLineWith(q.sql(), kOrderMarker);
        // The previous condition goes with its marker; the ordering stays.
        for (std::size_t i = w; i < o; ++i) q.deleteSqlLine(w);

        const std::string word = Word_Search->text().toStdString();
        const std::string column = quoteIdentifier(ComboBox1->currentText().toStdString());
        std::string value, expression;
        LiteralKind kind = LiteralKind::Text;
        if (RadioMaiuscula->isChecked()) {
            value = upperAscii(word);
            expression = "Upper(" + column + ")";
        } else if (RadioMinuscula->isChecked()) {
            value = lowerAscii(word);
            expression = "Lower(" + column + ")";
        } else {
            value = word;
            expression = column;
            const auto known = std::find_if(fieldKinds_.begin(), fieldKinds_.end(), [&](const auto& f) {
                return f.first == ComboBox1->currentText().toStdString();
            });
            if (known != fieldKinds_.end()) kind = known->second;
        }
        q.insertSqlLine(w, kWhereMarker);
        q.insertSqlLine(w + 1,
                        "WHERE " + expression + " " + Predicado(ComboBox2->currentText().toStdString(), value, kind));
        q.open();
    }
    // Two rows are enough to tell one from several; the rest is the grid's.
    if (!q.rowExists(0)) return;
    if (q.rowExists(1)) {
        q.first();
        throw korva::Abort();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5::OK1Click() { B_OKClick(); }

void TF_PesquisaGlobal5::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal5::Localizar1Click() {
    widgets::ensureBuilt(this);
    B_LocalizaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(widgets::GridColumn& column) {
    widgets::WaitCursor wait;
    dataset::Query& q = Query->query();
    q.close();
    const std::size_t o = lastLineWith(q.sql(), kOrderMarker);
    while (q.sql().size() > o) q.deleteSqlLine(o);
    q.addSqlLine(kOrderMarker);
    q.addSqlLine("ORDER BY " + quoteIdentifier(column.fieldName.toStdString()));
    q.open();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    widgets::ensureBuilt(this);
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::FormShow() {
    widgets::ensureBuilt(this);
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    fieldKinds_.clear();
    const QFontMetrics metrics(DBGrid1->font());
    const auto& columns = DBGrid1->columns();
    for (std::size_t i = 0; i < std::max(q.fieldCount(), columns.size()); ++i) {
        if (i >= q.fieldCount()) {
            // Columns of a wider earlier SELECT wait hidden for a later one.
            columns[i]->fieldName.clear();
            columns[i]->setVisible(false);
            continue;
        }
        const dataset::Field& f = q.field(i);
        fieldKinds_.emplace_back(f.name(), literalKindOf(f.type()));
        const QString name = QString::fromStdString(f.name());
        const int width = metrics.horizontalAdvance(name) + 16;
        widgets::GridColumn* c =
            i < columns.size() ? columns[i]
                               : DBGrid1->addColumn(QStringLiteral("DBGrid1Column%1").arg(i + 1), name, name, width);
        if (c->fieldName != name) {
            c->fieldName = name;
            c->setWidth(width);
        }
        c->setCaption(name);
        c->setVisible(!isRowId(name));
    }
}

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    // The word field's own Enter: its menu normally takes the key first, so
    // one press runs one locate.
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            widgets::runGuarded([this] { B_LocalizaClick(); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

TF_PesquisaGlobal5* createF_PesquisaGlobal5() {
    return widgets::Application::instance().createForm<TF_PesquisaGlobal5>();
}

}  // namespace korva::search
