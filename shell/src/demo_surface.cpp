/*
 * Opens a product list or one of the four shared search dialogs by name and returns the outcome as
 * lines of text. openDemo compares the name, fills in the product statement and blocks until the
 * window closes. The product list is created and freed within the call, while the search dialogs
 * are the instances held in the shared references, so they must exist and be of the real class
 * beforehand.
 */
#include "korva/shell/demo_surface.h"

#include <stdexcept>

#include <QVBoxLayout>

#include "korva/dataset/query.h"
#include "korva/search/pesquisa_global.h"
#include "korva/search/pesquisa_global2.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/search/pesquisa_global5_report.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/application.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::shell {

namespace {

// The products as the demonstrations show them; ATIVO last, where the
// multi-select dialog looks for its active column.
constexpr const char* kProductsSelect =
    "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.TIPO_CLASSIFICACAO, P.UNIDADE, P.ATIVO "
    "FROM KORVA_VEN.PRODUTO P";

// The first search dialog is the narrowest: the three columns a product is
// picked by, labelled as the cut-mix editor labels them.
constexpr const char* kProductsPick =
    "SELECT P.SEQUENCIAL_PRODUTO \"Sequencial\", P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\" "
    "FROM KORVA_VEN.PRODUTO P";

// A null value gives "value=" with nothing after it, so the line is present even when no value
// came back.
std::string valueLine(const korva::Variant& v) { return "value=" + (v.isNull() ? std::string() : v.toString()); }

}  // namespace

// The constructor gives the inherited table its statement, hides the editing commands and then
// builds the grid bound to that table's data source.
TF_Produtos::TF_Produtos(QWidget* owner) : TF_EntryGrid5(owner) {
    setObjectName(QStringLiteral("F_Produtos"));
    setCaption(QStringLiteral("Produtos"));
    resize(760, 480);
    // Wrapping the product select in an outer one lets clauses at the outer level name result
    // columns, such as "CODIGO_PRODUTO", without the P alias.
    MainTable->setSql(std::vector<std::string>{
        "SELECT * FROM (",
        kProductsSelect,
        ")",
        "/* Clausula WHERE */",
        "/* Clausula ORDER BY */",
        "ORDER BY \"CODIGO_PRODUTO\"",
    });
    // The list only reads: nothing here inserts, alters or deletes.
    B_Novo->setVisible(false);
    // Buttons and menu entries are separate objects, so each command has to be hidden in both
    // places.
    B_Altera->setVisible(false);
    B_Exclui->setVisible(false);
    Novo1->setVisible(false);
    Altera1->setVisible(false);
    Exclui1->setVisible(false);

    auto* area = new QVBoxLayout(clientArea());
    area->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = make<korva::widgets::ClassicGrid>(clientArea(), QStringLiteral("DBGrid1"));
    area->addWidget(DBGrid1);
    DBGrid1->setDataSource(DS_MainTable);
    DBGrid1->setReadOnly(true);
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {
        {"SEQUENCIAL_PRODUTO", "Sequencial", 80},    {"CODIGO_PRODUTO", "Código", 90}, {"DESCRICAO", "Descrição", 300},
        {"TIPO_CLASSIFICACAO", "Classificação", 90}, {"UNIDADE", "Unidade", 60},       {"ATIVO", "Ativo", 50}};
    // Each column object is named after the grid and its field, for example "DBGrid1ATIVO".
    // Captions are read as UTF-8 because they hold accented letters; the field names are plain
    // ASCII.
    for (const auto& c : columns)
        DBGrid1->addColumn(QStringLiteral("DBGrid1") + QString::fromLatin1(c.field), QString::fromLatin1(c.field),
                           QString::fromUtf8(c.caption), c.width);
    DBGrid1->OnTitleClick = [this](korva::widgets::GridColumn& column) { CliqueTitulo(column); };
    Grid = DBGrid1;
}

// These are the names openDemo accepts. The two lists are kept by hand, so a name added here needs
// its branch there.
const std::vector<std::string>& demoNames() {
    static const std::vector<std::string> names = {
        "F_Produtos",        "F_PesquisaGlobal",        "F_PesquisaGlobal2",
        "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_PesquisaGlobal5Report-multi"};
    return names;
}

std::vector<std::string> openDemo(const std::string& name) {
    auto& app = korva::widgets::Application::instance();
    if (name == "F_Produtos") {
        auto* screen = app.createForm<TF_Produtos>();
        // The guard frees the screen on leaving the block, also when showModal throws.
        struct Free {
            TF_Produtos* s;
            ~Free() { s->free(); }
        } free{screen};
        screen->showModal();
        return {};
    }
    if (name == "F_PesquisaGlobal5") {
        auto* dialog = qobject_cast<korva::search::TF_PesquisaGlobal5*>(F_PesquisaGlobal5);
        if (!dialog) throw std::runtime_error("F_PesquisaGlobal5 is not available");
        return {valueLine(dialog->Open(kProductsSelect, 1, 3, 3, korva::search::pgWordSearch))};
    }
    if (name == "F_PesquisaGlobal2") {
        auto* dialog = qobject_cast<korva::search::TF_PesquisaGlobal2*>(F_PesquisaGlobal2);
        if (!dialog) throw std::runtime_error("F_PesquisaGlobal2 is not available");
        return {valueLine(dialog->Open(kProductsSelect, 1, 3, 1, korva::search::pgWordSearch))};
    }
    if (name == "F_PesquisaGlobal") {
        auto* dialog = qobject_cast<korva::search::TF_PesquisaGlobal*>(F_PesquisaGlobal);
        if (!dialog) throw std::runtime_error("F_PesquisaGlobal is not available");
        // The typed word, bound, against the description.
        dialog->Query->query().setSql(std::string(kProductsPick) + " WHERE UPPER(P.DESCRICAO) LIKE :WordSearch");
        dialog->ResultField = 1;
        dialog->WordSearch = true;
        return {valueLine(dialog->Open())};
    }
    if (name == "F_PesquisaGlobal5Report" || name == "F_PesquisaGlobal5Report-multi") {
        auto* dialog = qobject_cast<korva::search::TF_PesquisaGlobal5Report*>(F_PesquisaGlobal5Report);
        if (!dialog) throw std::runtime_error("F_PesquisaGlobal5Report is not available");
        // Both names open the same dialog; the suffix alone switches to multiple selection.
        const bool multi = name.ends_with("-multi");
        // This is a reference into the shared dialog, which outlives the call. The flag is
        // therefore assigned for both variants, so a single-selection run does not inherit true
        // from an earlier "-multi" run.
        auto& p = dialog->parametrosPesquisa;
        // The multi-select statement starts with a constant 0 column called SEL; the product
        // columns after it are the same four in both variants.
        p.Sql = multi ? std::string(
                            "SELECT 0 SEL, P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.ATIVO "
                            "FROM KORVA_VEN.PRODUTO P")
                      : std::string(
                            "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.ATIVO "
                            "FROM KORVA_VEN.PRODUTO P");
        p.ResultField = 1;
        p.DefaultField = 3;
        p.utilizaMultiplasSelecao = multi;
        const auto list = dialog->Open();
        // No list at all is reported apart from an empty one: "list=none" against "list=0". Two
        // chosen items give three lines, "list=2" and then one "item=" line for each.
        if (!list) return {"list=none"};
        std::vector<std::string> lines = {"list=" + std::to_string(list->size())};
        for (const std::string& item : *list) lines.push_back("item=" + item);
        return lines;
    }
    // Reached for any other name, including the empty one that korva_demo_open passes for null;
    // that export turns the exception into -1 and its message.
    throw std::invalid_argument("unknown screen " + name);
}

}  // namespace korva::shell
