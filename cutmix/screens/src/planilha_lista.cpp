/*
 * Shows the result of checking a cut mix spreadsheet, asks for consent to write it, and hooks
 * export and import onto the mix list. instalaPlanilha adds the buttons and menu entries; their
 * clicks run exporta and importa. Export collects the listed mix keys and hands them to
 * exportaMixes and gravaArquivo. Import reads the file once, then loops: check it, show the window
 * through Executa, check again after consent, and call importaMixes only if that second check
 * finds no problem. The window itself writes nothing to the database; its answer is the gravar_
 * flag.
 */
#include "korva/cutmix/planilha_lista.h"
#include "korva/cutmix/lingua.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "korva/cutmix/grade.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/planilha_mix.h"
#include "korva/dataset/query.h"
#include "korva/framework/browse_hooks.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::dataset::Query;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// One function object for the whole process, created empty on first use. setRespostaArquivo fills
// it, and while it holds a function escolheArquivoPlanilha takes the file name from there and
// opens no dialog.
RespostaArquivo& resposta() {
    static RespostaArquivo r;
    return r;
}

// An empty result set whose rows are added in its cache: the grid, the
// listing and the copy read the problems as any other list.
const char* const kProblemas =
    "SELECT 0 LINHA, RPAD(' ', 100) COLUNA, RPAD(' ', 400) PROBLEMA, RPAD(' ', 400) CORRECAO FROM DUAL WHERE 1 = 0";

// The grid's column titles, also the header of the copied text.
const Texts kTitulos[4] = {
    {QStringLiteral("Linha"), QStringLiteral("Línea"), QStringLiteral("Line")},
    {QStringLiteral("Coluna"), QStringLiteral("Columna"), QStringLiteral("Column")},
    {QStringLiteral("Problema"), QStringLiteral("Problema"), QStringLiteral("Problem")},
    {QStringLiteral("Como corrigir"), QStringLiteral("Cómo corregir"), QStringLiteral("How to fix")},
};

}  // namespace

// --- the dry run's window ----------------------------------------------------------------

TF_ImportaMixes::TF_ImportaMixes(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_ImportaMixes"));
    setCaption(QStringLiteral("Importar mixes de corte"));
    // Wide enough for most problem and fix texts on one line; the columns
    // keep the widths at which the listing prints all four.
    resize(1180, 440);

    consulta_ = new korva::widgets::QueryComponent(this, "Data_Base");
    consulta_->setObjectName(QStringLiteral("Q_Problemas"));
    Q_Problemas = &consulta_->query();
    Q_Problemas->setSql(std::string(kProblemas));
    // Rows posted by Executa stay in the query's cache. They have to, since the statement selects
    // constants from DUAL and there is no table to write them to.
    Q_Problemas->cachedUpdates = true;
    DS_Problemas = new korva::widgets::DataSource(this);
    DS_Problemas->setObjectName(QStringLiteral("DS_Problemas"));
    DS_Problemas->setDataSet(consulta_);

    lblArquivo = make<QLabel>(this, QStringLiteral("lblArquivo"));
    lblResumo = make<QLabel>(this, QStringLiteral("lblResumo"));
    QFont negrito = lblResumo->font();
    negrito.setBold(true);
    lblResumo->setFont(negrito);
    lblResumo->setWordWrap(true);

    grd_Problemas = make<Grade>(this, QStringLiteral("grd_Problemas"));
    view_Problemas = make<korva::widgets::GridView>(grd_Problemas, QStringLiteral("view_Problemas"));
    grd_Problemas->setView(view_Problemas);
    view_Problemas->setDataSource(DS_Problemas);
    view_Problemas->setReadOnly(true);
    view_Problemas->setColumnsFillWidth(true);
    view_Problemas->setGridStyle(korva::widgets::GridStyle::windowsStandard());
    // The four widths add up to 870 (50 + 120 + 380 + 320), less than the 1180 of the window;
    // setColumnsFillWidth is what lets the columns use the rest. Change a width with both numbers
    // in mind.
    view_Problemas->addColumn(QStringLiteral("view_ProblemasLINHA"), QStringLiteral("LINHA"), QStringLiteral("Linha"),
                              50);
    view_Problemas->addColumn(QStringLiteral("view_ProblemasCOLUNA"), QStringLiteral("COLUNA"),
                              QStringLiteral("Coluna"), 120);
    view_Problemas->addColumn(QStringLiteral("view_ProblemasPROBLEMA"), QStringLiteral("PROBLEMA"),
                              QStringLiteral("Problema"), 380);
    view_Problemas->addColumn(QStringLiteral("view_ProblemasCORRECAO"), QStringLiteral("CORRECAO"),
                              QStringLiteral("Como corrigir"), 320);

    // The object name matters: the translation table below is keyed by the same names, so a
    // renamed button needs its entry renamed too. Auto-default is turned off because in a Qt
    // dialog an auto-default button can be pressed by Enter from elsewhere in the window, and one
    // of these starts a write.
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = make<QPushButton>(this, QString::fromLatin1(nome), QString::fromUtf8(texto));
        b->setAutoDefault(false);
        return b;
    };
    B_Grava = botao("B_Grava", "&Gravar");
    B_Imprime = botao("B_Imprime", "&Imprimir");
    B_Copia = botao("B_Copia", "&Copiar");
    B_Fechar = botao("B_Fechar", "&Fechar");
    // The only place that sets gravar_ to true. Closing the window by B_Fechar or in some other
    // way leaves the false that Executa put there, so consent needs this click.
    connect(B_Grava, &QPushButton::clicked, this, korva::widgets::guard([this] {
                gravar_ = true;
                setModalResult(korva::widgets::mrOk);
            }));
    connect(B_Imprime, &QPushButton::clicked, this, korva::widgets::guard([this] { B_ImprimeClick(); }));
    connect(B_Copia, &QPushButton::clicked, this, korva::widgets::guard([this] { B_CopiaClick(); }));
    connect(B_Fechar, &QPushButton::clicked, this,
            korva::widgets::guard([this] { setModalResult(korva::widgets::mrCancel); }));
    // The menu calls the same two handlers as the buttons. Executa enables and disables only the
    // buttons, so the handlers test for an empty list of problems themselves.
    auto* menu = make<korva::widgets::PopupMenu>(this, QStringLiteral("PopupMenu1"));
    menu->addItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P),
                  [this] { B_ImprimeClick(); });
    menu->addItem(QStringLiteral("Copia1"), QStringLiteral("&Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C),
                  [this] { B_CopiaClick(); });
    menu->attachTo(view_Problemas);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(B_Imprime);
    botoes->addWidget(B_Copia);
    botoes->addStretch();
    botoes->addWidget(B_Grava);
    botoes->addWidget(B_Fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblArquivo);
    layout->addWidget(lblResumo);
    layout->addWidget(grd_Problemas, 1);
    layout->addLayout(botoes);

    siLang_F_ImportaMixes = new korva::widgets::TranslationTable(this);
    siLang_F_ImportaMixes->setObjectName(QStringLiteral("siLang_F_ImportaMixes"));
    auto& t = *siLang_F_ImportaMixes;
    auto q = [](const char* s) { return QString::fromUtf8(s); };
    t.setCaption(QStringLiteral("F_ImportaMixes"),
                 {q("Importar mixes de corte"), q("Importar mixes de corte"), q("Import cut mixes")});
    t.setCaption(QStringLiteral("B_Grava"), {q("&Gravar"), q("&Grabar"), q("&Write")});
    t.setCaption(QStringLiteral("B_Imprime"), {q("&Imprimir"), q("&Imprimir"), q("&Print")});
    t.setCaption(QStringLiteral("Imprime1"), {q("&Imprimir"), q("&Imprimir"), q("&Print")});
    t.setCaption(QStringLiteral("B_Copia"), {q("&Copiar"), q("&Copiar"), q("&Copy")});
    t.setCaption(QStringLiteral("Copia1"), {q("&Copiar"), q("&Copiar"), q("&Copy")});
    t.setCaption(QStringLiteral("B_Fechar"), {q("&Fechar"), q("&Cerrar"), q("&Close")});
    // Paired by position with kTitulos: entry 0 gets the title "Linha", entry 3 "Como corrigir". A
    // reordered or added column has to change in both arrays, in the loop bound and in
    // textoProblemas.
    static const char* const colunas[] = {"view_ProblemasLINHA", "view_ProblemasCOLUNA", "view_ProblemasPROBLEMA",
                                          "view_ProblemasCORRECAO"};
    for (int c = 0; c < 4; ++c) t.setCaption(QString::fromLatin1(colunas[c]), kTitulos[c]);
    t.setString(QStringLiteral("IDS_ARQUIVO"), {q("Arquivo: %1"), q("Archivo: %1"), q("File: %1")});
    t.setString(QStringLiteral("IDS_PROBLEMAS"),
                {q("%1 problema(s) no arquivo. Nada será gravado enquanto houver algum."),
                 q("%1 problema(s) en el archivo. No se grabará nada mientras haya alguno."),
                 q("%1 problem(s) in the file. Nothing is written while there is any.")});
    // %1 takes the number of new mixes and %2 the number to change, in the order of the two arg
    // calls in Executa. Each language must keep both markers.
    t.setString(QStringLiteral("IDS_SEM_PROBLEMAS"),
                {q("Nenhum problema: %1 mix(es) novo(s) e %2 a alterar. \"Gravar\" grava tudo numa só transação."),
                 q("Ningún problema: %1 mix(es) nuevo(s) y %2 a modificar. \"Grabar\" graba todo en una sola "
                   "transacción."),
                 q("No problems: %1 new mix(es) and %2 to change. \"Write\" writes them all in one transaction.")});
    t.link(korva::widgets::Application::instance().languages());
}

// The form deletes the query component itself, before the base class destructor runs. Q_Problemas
// points into that component and must not be used afterwards.
TF_ImportaMixes::~TF_ImportaMixes() { delete consulta_; }

// Fills the window from a finished check, shows it modally and returns whether the user chose to
// write. All state is set anew at each call, so nothing of an earlier run shows through. The
// caller does the writing.
bool TF_ImportaMixes::Executa(const QString& arquivo, const Planilha& planilha) {
    gravar_ = false;
    // A copy kept by the form, because the print and copy handlers run while the window is open
    // and read the problems from here.
    problemas_ = planilha.problemas;
    // The grid's texts are built once, in the language active at this moment. textoProblemas asks
    // for the language again, so copied text follows the one active at the time of the copy.
    const int idioma = static_cast<int>(idiomaAtivo());
    // Closing first drops the rows of an earlier call; the statement itself returns none, so the
    // grid starts empty.
    Q_Problemas->close();
    Q_Problemas->open();
    for (const Problema& p : problemas_) {
        Q_Problemas->append();
        Q_Problemas->fieldByName("LINHA").setValue(static_cast<std::int64_t>(p.linha));
        Q_Problemas->fieldByName("COLUNA").setValue(p.coluna);
        Q_Problemas->fieldByName("PROBLEMA").setValue(textoProblema(p, idioma));
        Q_Problemas->fieldByName("CORRECAO").setValue(correcaoProblema(p, idioma));
        Q_Problemas->post();
    }
    // Appending leaves the cursor on the last problem; the user should start at the first.
    Q_Problemas->first();
    lblArquivo->setText(siLang_F_ImportaMixes->string(QStringLiteral("IDS_ARQUIVO")).arg(arquivo));
    if (problemas_.empty()) {
        int novos = 0;
        // A mix without an id is a new one. With five mixes of which two have no id, novos is 2
        // and the text reports 2 new and 5 - 2 = 3 to change. Those 3 may still turn out unchanged
        // when importaMixes compares them with the stored values.
        for (const MixPlanilha& m : planilha.mixes) novos += m.id ? 0 : 1;
        lblResumo->setText(siLang_F_ImportaMixes->string(QStringLiteral("IDS_SEM_PROBLEMAS"))
                               .arg(novos)
                               .arg(static_cast<int>(planilha.mixes.size()) - novos));
        lblResumo->setStyleSheet(QString());
    } else {
        lblResumo->setText(
            siLang_F_ImportaMixes->string(QStringLiteral("IDS_PROBLEMAS")).arg(static_cast<int>(problemas_.size())));
        lblResumo->setStyleSheet(QStringLiteral("color: #b00000"));
    }
    // Having no problems is not enough: a file that yields no mixes leaves nothing to write, so
    // the button stays disabled then as well.
    B_Grava->setEnabled(problemas_.empty() && !planilha.mixes.empty());
    B_Imprime->setEnabled(!problemas_.empty());
    B_Copia->setEnabled(!problemas_.empty());
    (problemas_.empty() ? static_cast<QWidget*>(B_Grava) : view_Problemas)->setFocus();
    showModal();
    // The rows exist only for display. They are thrown out of the cache before the query closes,
    // so no pending insert is left behind.
    Q_Problemas->cancelUpdates();
    Q_Problemas->close();
    return gravar_;
}

// Builds the clipboard text from problemas_, not from the grid, so sorting or column changes there
// have no effect on it. Cells are parted by tabs and rows by line ends, which spreadsheets paste
// as separate cells. The first row is "Linha", "Coluna", "Problema" and "Como corrigir" in the
// active language.
QString TF_ImportaMixes::textoProblemas() const {
    const int idioma = static_cast<int>(idiomaAtivo());
    QString texto;
    for (int c = 0; c < 4; ++c) texto += emLingua(kTitulos[c]) + (c == 3 ? QStringLiteral("\n") : QStringLiteral("\t"));
    for (const Problema& p : problemas_)
        texto += QStringList{QString::number(p.linha), QString::fromStdString(p.coluna),
                             QString::fromStdString(textoProblema(p, idioma)),
                             QString::fromStdString(correcaoProblema(p, idioma))}
                     .join(QStringLiteral("\t")) +
                 QStringLiteral("\n");
    return texto;
}

void TF_ImportaMixes::B_ImprimeClick() {
    // Reached from the menu and its shortcut even when B_Imprime is disabled, so the empty case is
    // stopped here.
    if (problemas_.empty()) return;
    // The printer is a hook that may be unset; the click then does nothing.
    if (auto& imprime = korva::framework::listingPrinter())
        imprime({korva::framework::ListingGrid::Kind::TableView, view_Problemas, true}, windowTitle());
}

void TF_ImportaMixes::B_CopiaClick() {
    if (problemas_.empty()) return;
    korva::widgets::setClipboardText(textoProblemas());
}

// --- file dialogs -------------------------------------------------------------------------

void setRespostaArquivo(RespostaArquivo r) { resposta() = std::move(r); }

// Returns the chosen path, or nullopt when the user cancels, which both callers take as "stop
// without a message". salvar selects between naming a file to write and picking one to read.
std::optional<QString> escolheArquivoPlanilha(QWidget* parent, bool salvar) {
    // A supplied answer returns before the transaction check and the dialog, so neither of them
    // runs.
    if (resposta()) return resposta()(salvar);
    // Comes before the dialog, which can wait on the user for any length of time.
    korva::widgets::checkNoTransactionOpen(QStringLiteral("ArquivoPlanilha"));
    QFileDialog dialogo(parent,
                        emLingua(salvar ? Texts{QStringLiteral("Exportar mixes"), QStringLiteral("Exportar mixes"),
                                                QStringLiteral("Export mixes")}
                                        : Texts{QStringLiteral("Importar mixes"), QStringLiteral("Importar mixes"),
                                                QStringLiteral("Import mixes")}),
                        QDir::currentPath());
    dialogo.setObjectName(QStringLiteral("ArquivoPlanilha"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening must not.
    dialogo.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setNameFilters({QStringLiteral("CSV (*.csv)"),
                            emLingua({QStringLiteral("Todos os arquivos (*)"), QStringLiteral("Todos los archivos (*)"),
                                      QStringLiteral("All files (*)")})});
    // Added by Qt when the typed name has no suffix: "mixes" becomes "mixes.csv", while
    // "mixes.txt" is kept.
    dialogo.setDefaultSuffix(QStringLiteral("csv"));
    if (salvar) dialogo.selectFile(QStringLiteral("mixes.csv"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
    return dialogo.selectedFiles().constFirst();
}

// --- on the list ---------------------------------------------------------------------------

namespace {

// Exports exactly what the list holds, so a search on the list also narrows the export. An
// inactive or empty list ends in a message before a file name is asked for.
void exporta(TF_MixCorte& form) {
    Query& lista = *form.MainTable;
    if (!lista.active() || lista.isEmpty()) {
        MessageDlg(emLingua({QStringLiteral("A lista não tem mixes para exportar."),
                             QStringLiteral("La lista no tiene mixes para exportar."),
                             QStringLiteral("The list has no mixes to export.")}),
                   MsgKind::Information, MsgButton::OK);
        return;
    }
    const auto arquivo = escolheArquivoPlanilha(&form, true);
    if (!arquivo) return;
    // The mixes the list shows, in its order.
    std::vector<std::int64_t> ids;
    // Relies on the mix key being the first column of the list's statement. Rows are read by
    // index, without stepping the list's cursor.
    for (std::size_t i = 0; lista.rowExists(i); ++i) ids.push_back(lista.row(i).values.at(0).toInt());
    {
        korva::widgets::WaitCursor espera;
        // exportaMixes has finished the whole text before gravaArquivo starts, so a failed read
        // from the database leaves the target file untouched. The block around it ends the wait
        // cursor before the message appears.
        gravaArquivo(arquivo->toStdString(), exportaMixes(ids));
    }
    MessageDlg(emLingua({QStringLiteral("%1 mix(es) exportado(s) para %2."),
                         QStringLiteral("%1 mix(es) exportado(s) a %2."), QStringLiteral("%1 mix(es) exported to %2.")})
                   .arg(ids.size())
                   .arg(*arquivo),
               MsgKind::Information, MsgButton::OK);
}

// Runs the import from choosing the file to reporting the counts. It leaves without writing if a
// right is missing, no file is chosen or the window is closed without consent. An exception passes
// through to the caller.
void importa(TF_MixCorte& form, korva::widgets::ToolButton* botao) {
    if (!botao->isEnabled()) return;
    // Both rights are required up front, because a single file may hold new mixes next to existing
    // ones.
    if (form.NoInsert() || form.NoUpdate()) {
        MessageDlg(emLingua({QStringLiteral("Importar mixes pede o direito de incluir e de alterar mixes."),
                             QStringLiteral("Importar mixes requiere el derecho de incluir y de modificar mixes."),
                             QStringLiteral("Importing mixes needs the rights to add and to change mixes.")}),
                   MsgKind::Information, MsgButton::OK);
        return;
    }
    const auto arquivo = escolheArquivoPlanilha(&form, false);
    if (!arquivo) return;
    // Read once, outside the loop. Every later check works on these same bytes, even if the file
    // changes on disk while the window is open.
    const std::string conteudo = leArquivo(arquivo->toStdString());
    // A turn ends in one of three ways: no consent returns, a clean second check writes and
    // returns, and new problems start another turn, which shows them in a new window. Suppose a
    // mix named in the file is deleted while the window is open: the second check finds it and the
    // user sees the window again with that problem.
    for (;;) {
        Planilha planilha;
        {
            korva::widgets::WaitCursor espera;
            planilha = verificaPlanilha(conteudo, cadastroDaPlanta());
        }
        auto* janela = new TF_ImportaMixes(&form);
        bool gravar = false;
        try {
            gravar = janela->Executa(*arquivo, planilha);
        } catch (...) {
            // Both ways out release the window: here before the exception goes on, and below after
            // a normal close.
            janela->free();
            throw;
        }
        janela->free();
        if (!gravar) return;
        // Checked again now: another workstation may have changed the plant
        // while the window was open. Nothing new: written at once.
        korva::widgets::WaitCursor espera;
        // Takes a new cadastroDaPlanta on purpose. The lookups remember their answers, so reusing
        // the earlier one would repeat the old state of the plant.
        const Planilha agora = verificaPlanilha(conteudo, cadastroDaPlanta());
        if (!agora.problemas.empty()) continue;
        // Writes the result of the second check, not the one shown, since that is the one that
        // matches the plant now.
        const ResumoImportacao r = importaMixes(agora.mixes);
        form.B_LocalizaClick(botao);
        MessageDlg(emLingua({QStringLiteral("Importação gravada: %1 mix(es) criado(s), %2 alterado(s), %3 sem "
                                            "alteração."),
                             QStringLiteral("Importación grabada: %1 mix(es) creado(s), %2 modificado(s), %3 sin "
                                            "cambios."),
                             QStringLiteral("Import written: %1 mix(es) created, %2 changed, %3 unchanged.")})
                       .arg(r.criados)
                       .arg(r.alterados)
                       .arg(r.iguais),
                   MsgKind::Information, MsgButton::OK);
        return;
    }
}

// Keeps Importar enabled exactly while New is (the insert right, set when
// the list is shown); the right to change mixes is asked on the click.
class EstadoImporta : public QObject {
public:
    // The form is the parent, so this object is destroyed with it and form_ stays valid for as
    // long as the filter lives.
    EstadoImporta(TF_MixCorte& form, korva::widgets::ToolButton* botao, QAction* item)
        : QObject(&form), form_(form), botao_(botao), item_(item) {
        form.B_Novo->installEventFilter(this);
        // Needed once by hand: the filter hears only of later changes, not of the state B_Novo
        // already has.
        atualiza();
    }
    void atualiza() {
        const bool pode = form_.B_Novo->isEnabled();
        botao_->setEnabled(pode);
        item_->setEnabled(pode);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends EnabledChange after the state has changed, so atualiza already reads the new
        // value.
        if (event->type() == QEvent::EnabledChange) atualiza();
        // The event is only watched; passing it on lets B_Novo handle it as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    TF_MixCorte& form_;
    korva::widgets::ToolButton* botao_;
    QAction* item_;
};

}  // namespace

// Called with a form whose toolbar, popup menu, translation table and B_Novo already exist, since
// it uses all of them. A second call on the same form would add everything twice.
void instalaPlanilha(TF_MixCorte& form) {
    auto* barra = qobject_cast<QHBoxLayout*>(form.ToolBar1->layout());
    auto botao = [&](const char* nome, const char* texto, const char* dica, QStyle::StandardPixmap glifo) {
        auto* b = new korva::widgets::ToolButton(QString::fromUtf8(texto), form.ToolBar1);
        b->setObjectName(QString::fromLatin1(nome));
        b->setHint(QString::fromUtf8(dica));
        b->setGlyph(korva::widgets::standardGlyph(glifo));
        // Each button goes directly to the right of B_Print. Importar is made first and Exportar
        // then pushes it along, so the bar reads Print, Exportar, Importar. With another kind of
        // layout barra is null and the buttons are not placed in it.
        if (barra) barra->insertWidget(barra->indexOf(form.B_Print) + 1, b);
        return b;
    };
    auto* importar = botao("B_Importa", "I&mportar", "Lê mixes de uma planilha (CSV), conferindo tudo antes de gravar",
                           QStyle::SP_DialogOpenButton);
    auto* exportar =
        botao("B_Exporta", "E&xportar", "Grava os mixes da lista numa planilha (CSV)", QStyle::SP_DialogSaveButton);
    exportar->OnClick = [&form] { exporta(form); };
    importar->OnClick = [&form, importar] { importa(form, importar); };

    // The entry clicks the toolbar button, so menu, shortcut and button share one path. addItem
    // puts the action into the menu; it is then taken out and put back just before form.N2. Two
    // calls in a row therefore keep their order, Exportar above Importar.
    auto item = [&](const char* nome, const char* texto, QKeySequence atalho, korva::widgets::ToolButton* b) {
        QAction* a =
            form.PopupMenu1->addItem(QString::fromLatin1(nome), QString::fromUtf8(texto), atalho, [b] { b->click(); });
        form.PopupMenu1->removeAction(a);
        form.PopupMenu1->insertAction(form.N2, a);
        return a;
    };
    item("Exporta1", "E&xportar", QKeySequence(Qt::CTRL | Qt::Key_E), exportar);
    QAction* itemImporta = item("Importa1", "I&mportar", QKeySequence(Qt::CTRL | Qt::Key_I), importar);

    auto& t = *form.siLang_F_EntryGrid5;
    for (const char* nome : {"B_Exporta", "Exporta1"}) t.setCaption(nome, {"E&xportar", "E&xportar", "E&xport"});
    for (const char* nome : {"B_Importa", "Importa1"}) t.setCaption(nome, {"I&mportar", "I&mportar", "I&mport"});
    t.setHint(QStringLiteral("B_Exporta"),
              {"Grava os mixes da lista numa planilha (CSV)", "Graba los mixes de la lista en una planilla (CSV)",
               "Writes the listed mixes to a spreadsheet file (CSV)"});
    t.setHint(QStringLiteral("B_Importa"),
              {"Lê mixes de uma planilha (CSV), conferindo tudo antes de gravar",
               "Lee mixes de una planilla (CSV), verificando todo antes de grabar",
               "Reads mixes from a spreadsheet file (CSV), checking everything before writing"});
    // The entries above joined a table the form already had, so the current language is applied
    // again to reach the new buttons and menu items.
    t.apply(t.language());
    // Not stored, because the form owns it as its parent. It comes last, as it needs both the
    // button and the menu action.
    new EstadoImporta(form, importar, itemImporta);
}

}  // namespace korva::cutmix
