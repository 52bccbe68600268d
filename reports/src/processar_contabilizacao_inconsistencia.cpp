/*
 * Shows the accounting inconsistencies in a read-only grid and prints the same rows as a report.
 * The constructor builds the toolbar, the query and its data source, then the grid and the report
 * on top of them, and opens the query last. FormCreate works out the company and period texts,
 * which stay in members until RelatorioBeforePrint copies them into the header labels. Grid and
 * report share one query, so a change to its columns affects both.
 */
#include "korva/reports/processar_contabilizacao_inconsistencia.h"

#include <QBoxLayout>

#include "korva/report/preview.h"
#include "korva/session/helpers.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::reports {

using korva::report::Element;
using korva::report::ElementKind;
using korva::report::HAlign;
using korva::report::mm;

namespace {

// A date of the server's clock as the module writes dates.
QString dataTexto(korva::DateTime t) {
    int y, mo, d, h, mi, s;
    t.toParts(y, mo, d, h, mi, s);
    // Each arg call fills the lowest marker left, so day, month and year must come in this order.
    // Zero padding turns 5 March 2024 into 05/03/2024.
    return QStringLiteral("%1/%2/%3")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(mo, 2, 10, QLatin1Char('0'))
        .arg(y, 4, 10, QLatin1Char('0'));
}

// Builds an element from millimetre positions. The height follows the font: points become pixels
// at 96 per inch, plus a fifth for line spacing, so 9 points give 12 and then 14.4.
Element texto(const QString& name, ElementKind kind, double leftMm, double topMm, double widthMm, double points,
              const QString& text = {}) {
    Element e;
    e.name = name;
    e.kind = kind;
    e.left = mm(leftMm);
    e.top = mm(topMm);
    e.width = mm(widthMm);
    e.font.points = points;
    e.height = points * 96.0 / 72.0 * 1.2;
    e.text = text;
    // A width of zero means the element sizes itself to its text, which the labels here rely on.
    if (widthMm <= 0) e.autoSize = true;
    return e;
}

Element linha(const QString& name, double topMm) {
    Element e;
    e.name = name;
    e.kind = ElementKind::HLine;
    e.top = mm(topMm);
    e.lineWidth = 0.75;
    return e;
}

}  // namespace

// The order matters: montaGrade needs the data source and montaRelatorio needs the query, so both
// are created before either call.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(885, 560);

    // "&Imprime" after a divider, right of "&Sair".
    auto* bar = qobject_cast<QBoxLayout*>(ToolBar1->layout());
    QWidget* divisor = ToolBar1->addSeparator(QStringLiteral("Template_Separator2"), 8);
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"), true);
    B_Imprime->setGlyph(korva::widgets::printerGlyph());
    // If the toolbar's layout is not a box layout, the divider and button simply stay where they
    // were added.
    if (bar) {
        // Both widgets were added after B_Sair, so removing them does not shift this position.
        // With B_Sair at index 2, the divider goes to 3 and the button to 4.
        const int depois = bar->indexOf(B_Sair) + 1;
        bar->removeWidget(divisor);
        bar->removeWidget(B_Imprime);
        bar->insertWidget(depois, divisor);
        bar->insertWidget(depois + 1, B_Imprime);
    }
    B_Imprime->OnClick = [this] { B_ImprimeClick(B_Imprime); };

    // Besides all columns, the query returns the first 250 characters of the error text as
    // DESCRICAO. The grid shows that short form, while the report prints the whole DESCRICAO_ERRO.
    Q_Inconsistencia = make<korva::widgets::QueryComponent>(nullptr, QStringLiteral("Q_Inconsistencia"));
    (*Q_Inconsistencia)
        ->setSql(std::vector<std::string>{
            "select i.*,",
            "       substr(i.descricao_erro, 1, 250) descricao",
            "  from korva_fis.inconsistencia_contabilizacao i",
            "order by i.data,",
            "         i.especie",
        });
    DS_Inconsistencia = make<korva::widgets::DataSource>(nullptr, QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->setDataSet(Q_Inconsistencia);
    montaGrade();
    montaRelatorio();
    // Active from the start, as the form was designed.
    (*Q_Inconsistencia)->open();
}

// The rows object and the report are both members, so the report lets go of its pointer before
// either is destroyed.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() { Relatorio.rows = nullptr; }

// Nests the grid in cxGrid1 and that in the client area, both without margins, so the grid follows
// the window's size. It must run after DS_Inconsistencia is created.
void TF_ProcessarContabilizacaoInconsistencia::montaGrade() {
    using korva::widgets::GridColumn;
    cxGrid1 = make<QWidget>(clientArea(), QStringLiteral("cxGrid1"));
    auto* area = new QVBoxLayout(clientArea());
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(cxGrid1);
    auto* dentro = new QVBoxLayout(cxGrid1);
    dentro->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = make<korva::widgets::GridView>(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    dentro->addWidget(cxGrid1DBTableView1);
    // Focus given to the container passes on to the grid, so the keyboard works on the rows.
    cxGrid1->setFocusProxy(cxGrid1DBTableView1);
    cxGrid1DBTableView1->setDataSource(DS_Inconsistencia);
    cxGrid1DBTableView1->setReadOnly(true);
    cxGrid1DBTableView1->setGridStyle(korva::widgets::GridStyle::windowsStandard());
    const QString v = QStringLiteral("cxGrid1DBTableView1");
    // Kept in a member because the footer count below is attached to this column.
    cxGrid1DBTableView1CODIGO_EMPRESA = cxGrid1DBTableView1->addColumn(
        v + "CODIGO_EMPRESA", QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 76);
    cxGrid1DBTableView1->addColumn(v + "DATA", QStringLiteral("DATA"), QStringLiteral("Data"), 74);
    cxGrid1DBTableView1->addColumn(v + "CHAVE", QStringLiteral("CHAVE"), QStringLiteral("Chave"), 69);
    cxGrid1DBTableView1->addColumn(v + "ESPECIE", QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 126);
    cxGrid1DBTableView1->addColumn(v + "DOCUMENTO", QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 146);
    // The description takes what the others leave of the window.
    cxGrid1DBTableView1->addColumn(v + "DESCRICAO", QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"),
                                   885 - 76 - 74 - 69 - 126 - 146 - 24);
    cxGrid1DBTableView1->addFooterCount(cxGrid1DBTableView1CODIGO_EMPRESA, QStringLiteral("Total:,0"));
}

// Lays out the header, detail and footer bands in millimetres, then attaches the rows and the
// print hook. Headings and fields are placed by separate tables, so moving a column means changing
// both.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    Relatorio.title = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio.page.widthMm = 210.079;
    Relatorio.page.heightMm = 296.863;
    Relatorio.page.landscape = false;
    // The chained assignment gives the left, top and right margins the same 6.35; only the bottom
    // differs.
    Relatorio.page.leftMm = Relatorio.page.topMm = Relatorio.page.rightMm = 6.35;
    Relatorio.page.bottomMm = 19.05;

    auto& cab = Relatorio.pageHeader;
    cab.name = QStringLiteral("ppHeaderBand1");
    cab.height = mm(38.1);
    Element titulo = texto(QStringLiteral("ppLabel1"), ElementKind::Label, 0, 8.5, 0, 14,
                           QStringLiteral("Relação Inconsistências Contabilização"));
    titulo.font.bold = true;
    // Aligned to the band's right edge, so no left position is given above.
    titulo.alignToBand = true;
    titulo.align = HAlign::Right;
    cab.add(std::move(titulo));
    cab.add(linha(QStringLiteral("ppLine1"), 18.3));
    // Takes the element by value and returns the changed copy, so it can wrap a texto call
    // directly.
    auto italico = [](Element e) {
        e.font.italic = true;
        return e;
    };
    cab.add(texto(QStringLiteral("ppLabel2"), ElementKind::Label, 0.8, 20.6, 0, 9, QStringLiteral("Empresa:")));
    // Added without text; the pointer is kept so that RelatorioBeforePrint can fill it in. The
    // period label below works the same way.
    pplbEmpresa = &cab.add(italico(texto(QStringLiteral("pplbEmpresa"), ElementKind::Label, 16.0, 20.6, 0, 9)));
    cab.add(texto(QStringLiteral("ppLabel3"), ElementKind::Label, 0.8, 25.4, 0, 9, QStringLiteral("Período:")));
    pplbPeriodo = &cab.add(italico(texto(QStringLiteral("pplbPeriodo"), ElementKind::Label, 16.0, 25.4, 0, 9)));
    cab.add(linha(QStringLiteral("ppLine2"), 32.8));
    const struct {
        const char* nome;
        const char* texto;
        double left;
    } titulos[] = {{"ppLabel4", "Empresa", 0.8},  {"ppLabel5", "Data", 13.2},      {"ppLabel6", "Chave", 40.2},
                   {"ppLabel7", "Espécie", 49.5}, {"ppLabel8", "Documento", 86.5}, {"ppLabel9", "Descrição", 108.0}};
    // The captions contain accents and are read as UTF-8, while the element names are plain ASCII.
    for (const auto& t : titulos)
        cab.add(texto(QString::fromLatin1(t.nome), ElementKind::Label, t.left, 33.5, 0, 8, QString::fromUtf8(t.texto)));
    cab.add(linha(QStringLiteral("ppLine3"), 37.3));

    auto& det = Relatorio.detail;
    det.name = QStringLiteral("ppDetailBand1");
    det.height = mm(3.7);
    // Each field must end before the next begins: CHAVE runs from 31.0 to 48.5 and ESPECIE starts
    // at 49.2. CHAVE is right-aligned, which is why its heading sits at 40.2, over the end of the
    // field.
    const struct {
        const char* campo;
        double left, width;
        bool direita;
    } campos[] = {{"CODIGO_EMPRESA", 0.5, 11.1, true},
                  {"DATA", 13.2, 16.9, false},
                  {"CHAVE", 31.0, 17.5, true},
                  {"ESPECIE", 49.2, 36.0, false},
                  {"DOCUMENTO", 86.5, 20.6, false}};
    for (const auto& c : campos) {
        Element e = texto(QStringLiteral("ppDBText_%1").arg(QLatin1String(c.campo)), ElementKind::DataText, c.left, 0,
                          c.width, 8);
        e.field = QString::fromLatin1(c.campo);
        e.align = c.direita ? HAlign::Right : HAlign::Left;
        det.add(std::move(e));
    }
    // Starts after DOCUMENTO ends at 107.1 and reaches 193.5, inside the 197.379 left between the
    // side margins.
    Element memo = texto(QStringLiteral("ppDBMemo1"), ElementKind::Memo, 108.0, 0, 85.5, 8);
    memo.field = QStringLiteral("DESCRICAO_ERRO");
    det.add(std::move(memo));

    auto& rod = Relatorio.pageFooter;
    rod.name = QStringLiteral("ppFooterBand1");
    rod.height = mm(5.0);
    rod.add(linha(QStringLiteral("ppLine4"), 0));
    rod.add(texto(QStringLiteral("ppLabel10"), ElementKind::Label, 0.5, 0.8, 0, 9,
                  QStringLiteral("Korva - Sistemas Corporativos - RB")));
    rod.add(texto(QStringLiteral("ppLabel11"), ElementKind::Label, 80.0, 0.8, 0, 9, QStringLiteral("Emissão:")));
    Element data = texto(QStringLiteral("ppSystemVariable1"), ElementKind::SysDateTime, 94.0, 0.8, 0, 9);
    // The element holds date and time; this format prints only the date.
    data.dateFormat = QStringLiteral("dd/MM/yyyy");
    rod.add(std::move(data));
    rod.add(texto(QStringLiteral("ppLabel12"), ElementKind::Label, 165.0, 0.8, 0, 9, QStringLiteral("Pag.:")));
    Element pagina = texto(QStringLiteral("ppSystemVariable2"), ElementKind::SysPageNumber, 0, 0.8, 0, 9);
    pagina.alignToBand = true;
    pagina.align = HAlign::Right;
    rod.add(std::move(pagina));

    // Reads the form's own query, so the report prints the rows the grid shows. Q_Relatorio must
    // live as long as Relatorio points to it.
    Q_Relatorio = std::make_unique<korva::report::QueryRows>(Q_Inconsistencia->query());
    Relatorio.rows = Q_Relatorio.get();
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };
}

// Runs the base step first, then prepares the header texts. The dates come from the server's
// clock, so a wrong clock on the workstation does not reach the report.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* sender) {
    TF_Single_Form5::FormCreate(sender);
    sEmpresaContabil =
        QString::fromStdString(korva::session::RetornaNomeEmpresa(korva::session::RetornaEmpresa().toDouble()));
    const QString de = dataTexto(korva::session::DataHoraServidor());
    const QString ate = dataTexto(korva::session::DataHoraServidor());
    sPeriodoContabil = de + QStringLiteral(" a ") + ate;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* sender) { TF_Single_Form5::FormShow(sender); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    korva::report::previewReport(Relatorio, this);
}

// Runs before each print, so the labels carry the current texts; the pointers were set by
// montaRelatorio.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->text = sEmpresaContabil;
    pplbPeriodo->text = sPeriodoContabil;
}

}  // namespace korva::reports
