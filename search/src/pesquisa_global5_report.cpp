/*
 * Runs a modal search that returns the texts of one result column, for one row or for several
 * ticked rows. The caller fills parametrosPesquisa and calls Open, which wraps the SELECT, opens
 * it once to learn its fields, binds them to a fixed set of grid columns and shows the dialog.
 * Each locate rebuilds the statement from those parameters, the word panel's condition and the
 * active/inactive boxes. Ticks live in the query's SEL field, which Open reads back after OK. The
 * parameters serve one run and are then cleared.
 */
#include "korva/search/pesquisa_global5_report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::search {

namespace {

// Column 0 holds the tick, columns 1 to 9 show data, and column 10 carries the active flag.
constexpr int kGridColumns = 11;
constexpr const char* kAtivoMessage = "Informe uma das situações, \"Ativo\" ou \"Inativo\" !";

QString upper(const std::string& s) { return QString::fromStdString(s).toUpper(); }

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : TF_PesquisaCampo(owner, QStringLiteral("F_PesquisaGlobal5Report"), QSize(526, 380)) {
    // Ticks are edits posted to this query's SEL field, whether they come from the grid, from
    // setAllSel or from a double click.
    Query->query().cachedUpdates = true;
    Query->query().updateObject = &UPD_Query;  // no statements: ticks stay in memory
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

void TF_PesquisaGlobal5Report::buildComponents() {
    const auto extra =
        criaFaixa(65, {{"B_Localiza", "&Localizar", "Localiza um registro"}, {"B_Tabela", "&Tabela", nullptr}});
    // The buttons come back in the order of the list above.
    B_Localiza = extra[0];
    B_Tabela = extra[1];
    B_Tabela->setVisible(false);
    B_Localiza->setEnabled(false);
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };

    criaPainelPalavra(kOperadores, 54);
    // Enter goes through Localizar1Click, so the focus also moves on to the grid.
    enterRuns(Word_Search, [this] { Localizar1Click(); });
    connect(Word_Search, &QLineEdit::textChanged, this, widgets::guard([this] { Word_SearchChange(); }));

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
    // The columns are made without fields, as the SELECT is unknown until Open binds them by
    // position. Only the tick column can be edited.
    for (int i = 0; i < kGridColumns; ++i) {
        const QString name = i == 0                  ? QStringLiteral("grdColunSelecionado")
                             : i == kGridColumns - 1 ? QStringLiteral("grdAtivo")
                                                     : QStringLiteral("cxGrid1DBTableView1Column%1").arg(i);
        widgets::GridColumn* c = cxGrid1DBTableView1->addColumn(name, QString(), QString(), i == 0 ? 41 : 80);
        c->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        c->readOnly = i != 0;
    }
    grdColunSelecionado = cxGrid1DBTableView1->columns().front();
    // The same 1 and 0 that setAllSel writes and Open looks for.
    grdColunSelecionado->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    grdColunSelecionado->alignment = Qt::AlignCenter;
    grdAtivo = cxGrid1DBTableView1->columns().back();
    // Stays hidden, but is still bound to the active field so that OnCellColors can read each
    // row's value through it.
    grdAtivo->setVisible(false);
    cxGrid1DBTableView1->postImmediately = true;
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->OnDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    cxGrid1DBTableView1->OnCellColors = [this](int row, const widgets::GridColumn&, QColor&, QColor& text) {
        if (pnlAtivo->isHidden() || cxGrid1DBTableView1->currentIndex().row() == row)
            return;  // black, or the selection's own colours
        // A value other than 1, such as 0, turns the row's text red.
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
        // The buttons show only their icon, so the hint has to say what they do.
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

    empilha({Panel_ToolBar, Panel1, pnlAtivo, cxGrid1DBTableView1, pnlMultiplasSelecao}, cxGrid1DBTableView1);
    criaMenus({"Pesquisar1", "&Localizar", [this] { Pesquisar1Click(); }}, {this, cxGrid1DBTableView1},
              {"Localizar1", "Localizar", [this] { Localizar1Click(); }}, Word_Search);

    setTabOrder({Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, chkAtivos,
                 chkInativos, cxGrid1DBTableView1});
}

void TF_PesquisaGlobal5Report::FormCreate() { LimpaParametros(); }

void TF_PesquisaGlobal5Report::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Makes the caller's SELECT a derived table T, so later conditions can name its output columns
// whatever joins or aliases it has inside. That SELECT must be valid as a subquery, for example
// without a closing semicolon.
std::vector<std::string> TF_PesquisaGlobal5Report::MontaSQLBase() const {
    return {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", kClausulaWhere, kClausulaOrderBy};
}

// Gives nullopt when the dialog is cancelled or something fails before OK. After OK it gives a
// list, which is empty when no row qualifies.
std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    widgets::ensureBuilt(this);
    dataset::Query& q = Query->query();
    FechaAoSair closeOnExit{q};
    std::vector<std::string> result;
    // Tells the handlers below on which side of OK an exception came: before it the answer is
    // nullopt, after it the texts gathered so far.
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
        // The field names are known only once the query is open, so a wrong guess can be dropped
        // no earlier than here.
        if (guessed && !q.findField(ativo)) ativo.clear();
        parametrosPesquisa.nomeCampoAtivo = ativo;
        // 3.
        pnlAtivo->setVisible(!ativo.empty());
        // Drops the name left by an earlier run; the loop below sets it again if the column is
        // found.
        activeField_.clear();
        // 5.
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        PopupMenu1->item(QStringLiteral("Pesquisar1"))->setEnabled(true);
        // 6-7.
        listaCampos(q);
        // -1 means that the SELECT has no such column.
        int activePos = -1, selPos = -1;
        const auto& columns = cxGrid1DBTableView1->columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            columns[i]->fieldName.clear();
        }
        for (std::size_t i = 0; i < q.fieldCount(); ++i) {
            const dataset::Field& f = q.field(i);
            const QString name = QString::fromStdString(f.name());
            // Names are compared in upper case, but activeField_ keeps the query's own spelling,
            // because B_LocalizaClick quotes it and a quoted identifier is matched exactly.
            if (!ativo.empty() && name.toUpper() == QString::fromStdString(ativo)) {
                activePos = static_cast<int>(i);
                activeField_ = f.name();
            }
            if (multi && name.toUpper() == QLatin1String("SEL")) selPos = static_cast<int>(i);
            // With multiple selection field 0 falls on the tick column, so the SELECT has to list
            // SEL first. Without it the fields shift by one and field 0 goes to column 1.
            const std::size_t column = multi ? i : i + 1;
            // With 11 grid columns, field 11 fails with multiple selection and field 10 without
            // it. The throw happens before OK, so the caller receives nullopt.
            if (column >= columns.size()) throw std::runtime_error("A pesquisa mostra no máximo nove colunas.");
            columns[column]->fieldName = name;
            columns[column]->setCaption(name);
            columns[column]->setVisible(true);
        }
        // Binds the active field a second time, to the hidden last column that the row colours
        // read.
        if (!activeField_.empty()) grdAtivo->fieldName = QString::fromStdString(activeField_);
        // 8.
        if (activePos >= 0) ComboBox1->removeItem(activePos);
        // 9.
        const int n = ComboBox1->count();
        // Hides the data columns beyond the n listed fields. For CODIGO, NOME and ATIVO without
        // multiple selection, n is 2: columns 1 and 2 stay, and 3 to 9 are hidden, including the
        // one ATIVO was bound to. This relies on the active field coming last in the SELECT.
        for (int c = multi ? n : n + 1; c <= kGridColumns - 2; ++c)
            columns[static_cast<std::size_t>(c)]->setVisible(false);
        // Set again because the binding loop makes each column it fills visible, and the same goes
        // for grdAtivo below.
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
        selecionaPadroes(p.DefaultField, p.DefaultOperator);
        Tag = 1;
        // 14.
        const int resultField = p.ResultField;
        // FormCloseQuery clears the parameters when the dialog closes without OK, so this return
        // does not.
        if (showModal() != widgets::mrOk) return std::nullopt;
        collecting = true;
        // Takes a position counted from 0 and gives an empty text for a null value. A position
        // outside the fields throws, with the column counted from 1 in the message.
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
                // A single row is the answer even without a tick. Here ResultField is used
                // unshifted, because SEL takes position 0: a ResultField of 1 means position 1,
                // the first field after SEL.
                if (q.recordCount() == 1) {
                    result.push_back(text(resultField));
                } else if (selPos >= 0) {
                    // Collects the ticked rows in the query's order; with no tick the list stays
                    // empty.
                    for (q.first(); !q.eof(); q.next())
                        if (q.field(static_cast<std::size_t>(selPos)).asInteger() == 1)
                            result.push_back(text(resultField));
                }
            } else if (q.currentIndex() >= 0) {
                // There is no SEL field to skip in this mode, so a ResultField of 1 is position 0.
                result.push_back(text(resultField - 1));
            }
        }
        LimpaParametros();
        return result;
    } catch (const korva::Abort&) {
        // Ends as the handler below does: the texts gathered so far once OK was given, otherwise
        // nullopt.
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
                           // The dialog may have been closed between the show and this timer, and
                           // then there is nothing to locate.
                           if (isVisible()) B_LocalizaClick();
                       }));
}

// After OK the parameters are left in place, and Open clears them when it has collected the
// result.
void TF_PesquisaGlobal5Report::FormCloseQuery(bool& canClose) {
    if (modalResult() != widgets::mrOk) LimpaParametros();
    canClose = true;
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    widgets::ensureBuilt(this);
    // isHidden is true only for a panel hidden explicitly, so the test does not depend on the
    // window being on screen. The panel shows only when Open found or was given an active column.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        widgets::MessageDlg(QString::fromUtf8(kAtivoMessage), widgets::MsgKind::Information, widgets::MsgButton::OK);
        return;
    }
    // Starts again from MontaSQLBase and not from the query's current SQL, so the filters of an
    // earlier locate do not pile up.
    std::vector<std::string> lines = withCondition(MontaSQLBase(), condicao());
    if (!pnlAtivo->isHidden()) {
        const std::string field = quoteIdentifier(activeField_);
        // With only the first box ticked and a field named ATIVO, this adds AND "ATIVO" = 1. With
        // both boxes ticked nothing is filtered and the added line is empty; neither ticked has
        // already returned above.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            lines.push_back(" AND " + field + " = 1 ");
        else if (!chkAtivos->isChecked() && chkInativos->isChecked())
            lines.push_back(" AND " + field + " = 0 ");
        else
            lines.push_back("");
    }
    executa(std::move(lines), *cxGrid1DBTableView1, [this] { decideUmaLinha(); });
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::Localizar1Click() {
    widgets::ensureBuilt(this);
    B_LocalizaClick();
    cxGrid1DBTableView1->setFocus();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() {
    widgets::ensureBuilt(this);
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// Unticking the last ticked box also lands in the locate, which then shows the message and leaves
// the list as it is.
void TF_PesquisaGlobal5Report::chkAtivosClick() { B_LocalizaClick(); }
void TF_PesquisaGlobal5Report::chkInativosClick() { B_LocalizaClick(); }

// With multiple selection the row is ticked before OK, because Open collects ticked rows. Rows
// ticked earlier are returned along with it. On a closed or empty query the double click does
// nothing and the dialog stays open.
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

// A mode of 1 ticks the rows, 0 unticks them and any other value inverts them. It does nothing
// when the query is closed, has no SEL field or has no rows.
void TF_PesquisaGlobal5Report::setAllSel(int mode) {
    dataset::Query& q = Query->query();
    dataset::Field* sel = q.active() ? q.findField("SEL") : nullptr;
    if (!sel || q.isEmpty()) return;
    q.checkBrowseMode();
    // The loop leaves the cursor past the last row, so the user's position is kept here and
    // restored at the end.
    const std::int64_t current = q.recNo();
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        // Null counts as unticked: inverting rows that hold 1, 0 and null gives 0, 1 and 1.
        const std::int64_t was = sel->isNull() ? 0 : sel->asInteger();
        sel->setValue(mode == 1 ? 1 : mode == 0 ? 0 : (was != 0 ? 0 : 1));
        q.post();
    }
    q.setRecNo(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { setAllSel(1); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { setAllSel(0); }
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { setAllSel(-1); }

TF_PesquisaGlobal5Report* createF_PesquisaGlobal5Report() {
    return widgets::Application::instance().createForm<TF_PesquisaGlobal5Report>();
}

}  // namespace korva::search
