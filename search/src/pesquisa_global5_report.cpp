#include "korva/search/pesquisa_global5_report.h"
#include "faixa_ok_cancela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/search/filter_text.h"
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

constexpr int kGridColumns = 11;
constexpr const char* kAtivoMessage = "Informe uma das situações, \"Ativo\" ou \"Inativo\" !";

LiteralKind literalKindOf(dataset::FieldType type) {
    if (type == dataset::FieldType::DateTime) return LiteralKind::Date;
    return dataset::isNumeric(type) ? LiteralKind::Number : LiteralKind::Text;
}

QString upper(const std::string& s) { return QString::fromStdString(s).toUpper(); }

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(526, 380);

    Query = make<widgets::QueryComponent>(nullptr, QStringLiteral("Query"));
    Query->query().cachedUpdates = true;
    Query->query().updateObject = &UPD_Query;  // no statements: ticks stay in memory
    DataSource1 = make<widgets::DataSource>(nullptr, QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // Made at start-up for a search that may never run in the session.
    widgets::deferBuild(this, [this] { buildComponents(); });
}

void TF_PesquisaGlobal5Report::buildComponents() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const auto faixa = detail::criaFaixaOkCancela(*this);
    Panel_ToolBar = faixa.Panel_ToolBar;
    ToolBar1 = faixa.ToolBar1;
    B_OK = faixa.B_OK;
    B_Cancela = faixa.B_Cancela;
    B_Localiza = ToolBar1->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"));
    B_Tabela = ToolBar1->addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    detail::fechaFaixa(faixa, {B_Localiza, B_Tabela}, 65);
    B_Tabela->setVisible(false);
    B_Localiza->setEnabled(false);
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };

    Panel1 = make<widgets::Panel>(nullptr, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(6, 4, 6, 4);
    ComboBox1 = make<QComboBox>(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(14);
    ComboBox2 = make<QComboBox>(Panel1, QStringLiteral("ComboBox2"));
    for (const char* op : kOperadores) ComboBox2->addItem(QString::fromUtf8(op));
    Word_Search = make<QLineEdit>(Panel1, QStringLiteral("Word_Search"));
    Word_Search->installEventFilter(this);
    connect(Word_Search, &QLineEdit::textChanged, this, widgets::guard([this] { Word_SearchChange(); }));
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    RadioMaiuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = make<QRadioButton>(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = make<QRadioButton>(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    for (auto* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) cases->addWidget(r);
    row->addWidget(ComboBox1);
    row->addWidget(ComboBox2);
    row->addWidget(Word_Search, 1);
    row->addLayout(cases);

    pnlAtivo = make<widgets::Panel>(nullptr, QStringLiteral("pnlAtivo"));
    pnlAtivo->setFixedHeight(24);
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(6, 0, 6, 0);
    chkAtivos = make<QCheckBox>(pnlAtivo, QStringLiteral("chkAtivos"), QStringLiteral("Ativos"));
    chkInativos = make<QCheckBox>(pnlAtivo, QStringLiteral("chkInativos"), QStringLiteral("Inativos"));
    chkAtivos->setChecked(true);
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    ativo->addStretch();
    // Only the user's clicks (and a script's) run the locate; the reset at
    // show sets the boxes quietly and then locates once.
    connect(chkAtivos, &QCheckBox::clicked, this, widgets::guard([this] { chkAtivosClick(); }));
    connect(chkInativos, &QCheckBox::clicked, this, widgets::guard([this] { chkInativosClick(); }));

    cxGrid1DBTableView1 = make<widgets::GridView>(nullptr, QStringLiteral("cxGrid1DBTableView1"));
    for (int i = 0; i < kGridColumns; ++i) {
        const QString name = i == 0                  ? QStringLiteral("grdColunSelecionado")
                             : i == kGridColumns - 1 ? QStringLiteral("grdAtivo")
                                                     : QStringLiteral("cxGrid1DBTableView1Column%1").arg(i);
        widgets::GridColumn* c = cxGrid1DBTableView1->addColumn(name, QString(), QString(), i == 0 ? 41 : 80);
        c->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        c->readOnly = i != 0;
    }
    grdColunSelecionado = cxGrid1DBTableView1->columns().front();
    grdColunSelecionado->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    grdColunSelecionado->alignment = Qt::AlignCenter;
    grdAtivo = cxGrid1DBTableView1->columns().back();
    grdAtivo->setVisible(false);
    cxGrid1DBTableView1->postImmediately = true;
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->OnDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    cxGrid1DBTableView1->OnCellColors = [this](int row, const widgets::GridColumn&, QColor&, QColor& text) {
        if (pnlAtivo->isHidden() || cxGrid1DBTableView1->currentIndex().row() == row)
            return;  // black, or the selection's own colours
        text = cxGrid1DBTableView1->cellText(row, grdAtivo) == QLatin1String("1") ? Qt::black : Qt::red;
    };

    pnlMultiplasSelecao = make<widgets::Panel>(nullptr, QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto* sel = new QHBoxLayout(pnlMultiplasSelecao);
    sel->setContentsMargins(2, 0, 2, 0);
    sel->setSpacing(0);
    auto pictureButton = [&](const char* name, const char* hint, QStyle::StandardPixmap icon) {
        auto* b = make<widgets::ToolButton>(pnlMultiplasSelecao, QString::fromLatin1(name));
        b->setHint(QString::fromUtf8(hint));
        b->setGlyph(widgets::standardGlyph(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedSize(28, 27);
        sel->addWidget(b);
        return b;
    };
    b_SelecionarTodos = pictureButton("b_SelecionarTodos", "Selecionar Todos", QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = pictureButton("b_DesmarcarTodos", "Desmarcar Todos", QStyle::SP_DialogResetButton);
    b_InverterSelecao = pictureButton("b_InverterSelecao", "Inverter Seleção", QStyle::SP_BrowserReload);
    sel->addStretch();
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };

    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(pnlAtivo);
    layout->addWidget(cxGrid1DBTableView1, 1);
    layout->addWidget(pnlMultiplasSelecao);

    PopupMenu1 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu1"));
    PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3),
                        [this] { Pesquisar1Click(); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                        [this] { OK1Click(); });
    PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                        [this] { Cancela1Click(); });
    PopupMenu1->attachTo(this);
    PopupMenu1->attachTo(cxGrid1DBTableView1);
    PopupMenu2 = make<widgets::PopupMenu>(nullptr, QStringLiteral("PopupMenu2"));
    PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return),
                        [this] { Localizar1Click(); });
    PopupMenu2->attachTo(Word_Search);

    setTabOrder({Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, chkAtivos,
                 chkInativos, cxGrid1DBTableView1});
}

void TF_PesquisaGlobal5Report::FormCreate() { LimpaParametros(); }

void TF_PesquisaGlobal5Report::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

std::vector<std::string> TF_PesquisaGlobal5Report::MontaSQLBase() const {
    return {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", kClausulaWhere, kClausulaOrderBy};
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    struct CloseOnExit {
        dataset::Query& q;
        ~CloseOnExit() { q.close(); }
    } closeOnExit{q};
    std::vector<std::string> result;
    bool collecting = false;
    try {
        const TParametrosPesquisa& p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        // 1.
        pnlMultiplasSelecao->setVisible(multi);
        grdColunSelecionado->setVisible(multi);
        // 2. An active column the caller did not name is guessed from the
        // text, and kept only when the SELECT really has such a column.
        const bool guessed = p.nomeCampoAtivo.empty() && upper(p.Sql).contains(QLatin1String("ATIVO"));
        std::string ativo = guessed ? std::string("ATIVO") : upper(p.nomeCampoAtivo).toStdString();
        // 4. MontaSQLBase.
        q.close();
        q.setSql(MontaSQLBase());
        q.open();
        if (guessed && !q.findField(ativo)) ativo.clear();
        parametrosPesquisa.nomeCampoAtivo = ativo;
        // 3.
        pnlAtivo->setVisible(!ativo.empty());
        activeField_.clear();
        // 5.
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(true);
        // 6-7.
        ComboBox1->clear();
        fieldKinds_.clear();
        int activePos = -1, selPos = -1;
        const auto& columns = cxGrid1DBTableView1->columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            columns[i]->fieldName.clear();
        }
        for (std::size_t i = 0; i < q.fieldCount(); ++i) {
            const dataset::Field& f = q.field(i);
            const QString name = QString::fromStdString(f.name());
            ComboBox1->addItem(name);
            fieldKinds_.emplace_back(f.name(), literalKindOf(f.type()));
            if (!ativo.empty() && name.toUpper() == QString::fromStdString(ativo)) {
                activePos = static_cast<int>(i);
                activeField_ = f.name();
            }
            if (multi && name.toUpper() == QLatin1String("SEL")) selPos = static_cast<int>(i);
            const std::size_t column = multi ? i : i + 1;
            if (column >= columns.size()) throw std::runtime_error("A pesquisa mostra no máximo nove colunas.");
            columns[column]->fieldName = name;
            columns[column]->setCaption(name);
            columns[column]->setVisible(true);
        }
        if (!activeField_.empty()) grdAtivo->fieldName = QString::fromStdString(activeField_);
        // 8.
        if (activePos >= 0) ComboBox1->removeItem(activePos);
        // 9.
        const int n = ComboBox1->count();
        for (int c = multi ? n : n + 1; c <= kGridColumns - 2; ++c)
            columns[static_cast<std::size_t>(c)]->setVisible(false);
        grdColunSelecionado->setVisible(multi);
        grdAtivo->setVisible(false);
        // 10.
        if (multi) grdColunSelecionado->setCaption(QString());
        // 11.
        cxGrid1DBTableView1->setColumnsFillWidth(n <= 3);
        if (n > 3) cxGrid1DBTableView1->resizeColumnsToContents();
        // The grid rebinds its columns to the fields named now.
        cxGrid1DBTableView1->setDataSource(nullptr);
        cxGrid1DBTableView1->setDataSource(DataSource1);
        // 12.
        if (selPos >= 0) ComboBox1->removeItem(selPos);
        // 13.
        ComboBox1->setCurrentIndex(p.DefaultField >= 1 && p.DefaultField <= ComboBox1->count() ? p.DefaultField - 1
                                                                                               : -1);
        ComboBox2->setCurrentIndex(
            p.DefaultOperator >= 1 && p.DefaultOperator <= ComboBox2->count() ? p.DefaultOperator - 1 : -1);
        Tag = 1;
        // 14.
        const int resultField = p.ResultField;
        if (showModal() != widgets::mrOk) return std::nullopt;
        collecting = true;
        auto text = [&](int position) {
            if (position < 0 || static_cast<std::size_t>(position) >= q.fieldCount())
                throw std::runtime_error("A pesquisa não tem a coluna " + std::to_string(position + 1));
            const korva::Variant v = q.field(static_cast<std::size_t>(position)).value();
            return v.isNull() ? std::string() : v.toString();
        };
        if (q.active()) {
            q.checkBrowseMode();
            if (multi) {
                q.first();
                if (q.recordCount() == 1) {
                    result.push_back(text(resultField));
                } else if (selPos >= 0) {
                    for (q.first(); !q.eof(); q.next())
                        if (q.field(static_cast<std::size_t>(selPos)).asInteger() == 1)
                            result.push_back(text(resultField));
                }
            } else if (q.currentIndex() >= 0) {
                result.push_back(text(resultField - 1));
            }
        }
        LimpaParametros();
        return result;
    } catch (const korva::Abort&) {
        LimpaParametros();
        if (collecting) return result;
        return std::nullopt;
    } catch (const std::exception&) {
        LimpaParametros();
        if (collecting) return result;
        return std::nullopt;
    }
}

void TF_PesquisaGlobal5Report::FormShow() {
    widgets::ensureBuilt(this);
    Word_Search->setFocus();
    Word_Search->selectAll();
    {
        // Quietly: one locate below, and never the "neither box" message
        // before the list has appeared.
        const QSignalBlocker a(chkAtivos), b(chkInativos);
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    // The first locate runs as soon as the window's loop does: when it finds
    // one row it confirms it, and a window can close only once its loop runs.
    QTimer::singleShot(0, this, widgets::guard([this] {
                           if (isVisible()) B_LocalizaClick();
                       }));
}

void TF_PesquisaGlobal5Report::FormCloseQuery(bool& canClose) {
    if (modalResult() != widgets::mrOk) LimpaParametros();
    canClose = true;
}

void TF_PesquisaGlobal5Report::B_OKClick() { setModalResult(widgets::mrOk); }
void TF_PesquisaGlobal5Report::B_CancelaClick() { setModalResult(widgets::mrCancel); }

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    widgets::ensureBuilt(this);
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        widgets::MessageDlg(QString::fromUtf8(kAtivoMessage), widgets::MsgKind::Information, widgets::MsgButton::OK);
        return;
    }
    dataset::Query& q = Query->query();
    {
        widgets::WaitCursor wait;
        q.close();
        const std::string column = ComboBox1->currentText().toStdString();
        CaseMode mode = RadioMaiuscula->isChecked()   ? CaseMode::Upper
                        : RadioMinuscula->isChecked() ? CaseMode::Lower
                                                      : CaseMode::Same;
        LiteralKind kind = LiteralKind::Text;
        for (const auto& [name, k] : fieldKinds_)
            if (name == column) kind = k;
        std::vector<std::string> lines =
            withCondition(MontaSQLBase(), locateCondition(column, Word_Search->text().toStdString(), mode,
                                                          ComboBox2->currentText().toStdString(), kind));
        if (!pnlAtivo->isHidden()) {
            const std::string field = quoteIdentifier(activeField_);
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                lines.push_back(" AND " + field + " = 1 ");
            else if (!chkAtivos->isChecked() && chkInativos->isChecked())
                lines.push_back(" AND " + field + " = 0 ");
            else
                lines.push_back("");
        }
        q.setSql(lines);
        q.open();
    }
    if (!q.rowExists(0)) return;
    if (q.rowExists(1)) {
        q.first();
        throw korva::Abort();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() { B_LocalizaClick(); }
void TF_PesquisaGlobal5Report::OK1Click() { B_OKClick(); }
void TF_PesquisaGlobal5Report::Cancela1Click() { B_CancelaClick(); }

void TF_PesquisaGlobal5Report::Localizar1Click() {
    widgets::ensureBuilt(this);
    B_LocalizaClick();
    cxGrid1DBTableView1->setFocus();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() {
    widgets::ensureBuilt(this);
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }
void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    if (!q.active() || q.isEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        if (dataset::Field* sel = q.findField("SEL")) {
            q.edit();
            sel->setValue(1);
            q.post();
        }
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::setAllSel(int mode) {
    dataset::Query& q = Query->query();
    dataset::Field* sel = q.active() ? q.findField("SEL") : nullptr;
    if (!sel || q.isEmpty()) return;
    q.checkBrowseMode();
    const std::int64_t current = q.recNo();
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        const std::int64_t was = sel->isNull() ? 0 : sel->asInteger();
        sel->setValue(mode == 1 ? 1 : mode == 0 ? 0 : (was != 0 ? 0 : 1));
        q.post();
    }
    q.setRecNo(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { setAllSel(1); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { setAllSel(0); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { setAllSel(-1); }

bool TF_PesquisaGlobal5Report::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            widgets::runGuarded([this] { Localizar1Click(); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

TF_PesquisaGlobal5Report* createF_PesquisaGlobal5Report() {
    return widgets::Application::instance().createForm<TF_PesquisaGlobal5Report>();
}

}  // namespace korva::search
