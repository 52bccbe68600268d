/*
 * Shows a modal window that sets the editor's mix beside another mix or beside its own state at a
 * moment of the history, and can write that earlier state back. Choosing either one leads to
 * mostra, which reads the current state afresh, runs comparaMix and fills a cached result set that
 * feeds the grid and the listing. diferencas_, tipos_, passado_ and momentoPassado_ describe the
 * comparison on screen and have to change together. Restoring is possible just when passado_ holds
 * a rebuilt state that differs from the current one.
 */
#include "korva/cutmix/compara_mix_janela.h"

#include <map>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "korva/cutmix/cabecalho_mix.h"
#include "korva/cutmix/compara_mix_sql.h"
#include "korva/cutmix/entrada_editor.h"
#include "korva/cutmix/grade.h"
#include "korva/cutmix/historico_sql.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/framework/browse_hooks.h"
#include "korva/search/pesquisa_global5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::Texts;

namespace {

// An empty result set whose rows are added in its cache: the grid and the
// listing read the differences as any other list.
const char* const kDiferencas =
    "SELECT RPAD(' ', 20) ITEM, RPAD(' ', 160) PRODUTO, RPAD(' ', 30) SITUACAO, RPAD(' ', 60) CAMPO, "
    "RPAD(' ', 400) COMPARADO, RPAD(' ', 400) ATUAL FROM DUAL WHERE 1 = 0";

// A difference's marks: a row only on the left, only on the right, and the
// two values of a changed field.
const QColor kFundoRemovido(255, 221, 221);
const QColor kFundoAdicionado(221, 245, 221);
const QColor kFundoAlterado(255, 243, 191);

// One text in three languages, held as UTF-8 and looked up by id.
struct TextoTraduzido {
    const char* id;
    const char *pt, *es, *en;
};

// The numbered place marks must be the same in the three languages, because QString::arg fills
// them by number and not by position.
const TextoTraduzido kTextos[] = {
    {"IDS_CM_MIX", "Mix", "Mix", "Mix"},
    {"IDS_CM_ORIGEM", "Origem", "Origen", "Origin"},
    {"IDS_CM_DERIVADO", "Derivado", "Derivado", "Derived"},
    {"IDS_CM_ADICIONADO", "Só neste mix", "Solo en este mix", "Only in this mix"},
    {"IDS_CM_REMOVIDO", "Só no comparado", "Solo en el comparado", "Only in compared"},
    {"IDS_CM_ALTERADO", "Alterado", "Modificado", "Changed"},
    {"IDS_CM_NADA", "Escolha um momento do histórico ou outro mix para comparar.",
     "Elija un momento del historial u otra mezcla para comparar.",
     "Pick a moment of the history or another mix to compare with."},
    {"IDS_CM_COM_MIX", "Comparado: mix %1 - %2, como está agora.", "Comparado: mix %1 - %2, como está ahora.",
     "Compared: mix %1 - %2, as it stands now."},
    {"IDS_CM_COM_MOMENTO", "Comparado: este mix como estava em %1.", "Comparado: este mix como estaba el %1.",
     "Compared: this mix as it stood on %1."},
    {"IDS_CM_DIFERENCAS", "%1 diferença(s). À esquerda o comparado, à direita este mix.",
     "%1 diferencia(s). A la izquierda el comparado, a la derecha este mix.",
     "%1 difference(s). The compared state on the left, this mix on the right."},
    {"IDS_CM_IGUAIS", "Nenhuma diferença.", "Ninguna diferencia.", "No differences."},
    {"IDS_CM_MOMENTO_ITEM", "%1  %2  (%3 alteração(ões))", "%1  %2  (%3 cambio(s))", "%1  %2  (%3 change(s))"},
    {"IDS_CM_SEM_HISTORICO", "Esta planta não mantém histórico dos mixes de corte.",
     "Esta planta no mantiene historial de las mezclas de corte.", "No history kept for this plant."},
    {"IDS_CM_SEM_MOMENTOS", "Este mix ainda não tem histórico.", "Este mix todavía no tiene historial.",
     "This mix has no history yet."},
    {"IDS_CM_ANTES_CRIACAO", "O momento escolhido é anterior à criação deste mix.",
     "El momento elegido es anterior a la creación de este mix.", "The moment picked is before this mix was created."},
    {"IDS_CM_ILEGIVEL",
     "O histórico deste mix tem uma linha que não pode ser lida de volta: o estado de %1 não pode ser refeito.",
     "El historial de este mix tiene una línea que no se puede leer de vuelta: el estado del %1 no se puede "
     "rehacer.",
     "This mix's history has a line that cannot be read back: the state of %1 cannot be rebuilt."},
    {"IDS_CM_NAO_CONFERE",
     "O histórico deste mix não confere com o que está gravado (uma alteração feita por fora do módulo?): o "
     "estado de %1 não pode ser refeito.",
     "El historial de este mix no coincide con lo grabado (¿un cambio hecho fuera del módulo?): el estado del %1 "
     "no se puede rehacer.",
     "This mix's history does not match what is stored (a change made outside the module?): the state of %1 "
     "cannot be rebuilt."},
    {"IDS_CM_CONFIRMA",
     "Restaurar o mix %1 ao estado de %2?\n\nAs %3 diferença(s) listadas serão gravadas, com o histórico.",
     "¿Restaurar el mix %1 al estado del %2?\n\nLas %3 diferencia(s) listadas serán grabadas, con el historial.",
     "Bring mix %1 back to its state of %2?\n\nThe %3 difference(s) listed will be written, with the history."},
    {"IDS_CM_JA_ESTA", "O mix já está neste estado: nada foi gravado.",
     "El mix ya está en este estado: no se grabó nada.", "The mix is already in this state: nothing was written."},
    {"IDS_CM_RESTAURADO", "Mix restaurado ao estado de %1.", "Mix restaurado al estado del %1.",
     "Mix brought back to its state of %1."},
    {"IDS_CM_LEITURA", "Você não tem permissão para alterar este mix; nada foi restaurado.",
     "No tiene permiso para modificar este mix; no se restauró nada.",
     "You may not change this mix; nothing was restored."},
    {"IDS_CM_TITULO_LISTA", "Comparação do mix %1 com %2", "Comparación del mix %1 con %2",
     "Comparison of mix %1 with %2"},
    {"IDS_CM_TITULO_MIX", "o mix %1", "el mix %1", "mix %1"},
    {"IDS_CM_TITULO_MOMENTO", "o estado de %1", "el estado del %1", "its state of %1"},
};

// Compares the characters of the id, not the pointers, and gives empty texts for an id that is not
// in the table.
Texts textos(const char* id) {
    for (const TextoTraduzido& x : kTextos)
        if (std::string_view(x.id) == id)
            return {QString::fromUtf8(x.pt), QString::fromUtf8(x.es), QString::fromUtf8(x.en)};
    return {};
}

// Captions are tied to controls by object name, so a name here must match the one given in the
// constructor. Grid columns are named "view_Diferencas" plus the field, as in view_DiferencasITEM.
void traduzComparacao(korva::widgets::TranslationTable& t) {
    for (const TextoTraduzido& x : kTextos) t.setString(QLatin1String(x.id), textos(x.id));
    auto legenda = [&t](const char* nome, const char* pt, const char* es, const char* en) {
        t.setCaption(QLatin1String(nome), {QString::fromUtf8(pt), QString::fromUtf8(es), QString::fromUtf8(en)});
    };
    legenda("F_ComparaMix", "Comparar Mix de Corte", "Comparar Mix de Corte", "Compare Cut Mix");
    legenda("lblMomento", "Momento do &histórico", "Momento del &historial", "&History moment");
    legenda("B_OutroMix", "Outro &mix...", "Otro &mix...", "Other &mix...");
    legenda("B_Imprime", "Imp&rimir", "Imp&rimir", "&Print");
    legenda("B_Restaura", "Restaurar &este estado", "Restaurar &este estado", "R&estore this state");
    legenda("B_Fecha", "&Fechar", "&Cerrar", "&Close");
    legenda("view_DiferencasITEM", "Item", "Ítem", "Item");
    legenda("view_DiferencasPRODUTO", "Produto", "Producto", "Product");
    legenda("view_DiferencasSITUACAO", "Diferença", "Diferencia", "Difference");
    legenda("view_DiferencasCAMPO", "Campo", "Campo", "Field");
    legenda("view_DiferencasCOMPARADO", "Comparado", "Comparado", "Compared");
    legenda("view_DiferencasATUAL", "Este mix", "Este mix", "This mix");
}

// The return after the switch answers for a value outside the enumeration; leaving out a default
// lets the compiler warn when a new enumerator has no case.
const char* idItem(ItemHistorico item) {
    switch (item) {
        case ItemHistorico::Mix: return "IDS_CM_MIX";
        case ItemHistorico::Origem: return "IDS_CM_ORIGEM";
        case ItemHistorico::Derivado: return "IDS_CM_DERIVADO";
    }
    return "IDS_CM_MIX";
}

// Adicionado and Removido are worded from the point of view of the window: a row found just in
// this mix, or just in the compared state.
const char* idTipo(TipoDiferenca tipo) {
    switch (tipo) {
        case TipoDiferenca::Adicionado: return "IDS_CM_ADICIONADO";
        case TipoDiferenca::Removido: return "IDS_CM_REMOVIDO";
        case TipoDiferenca::Alterado: return "IDS_CM_ALTERADO";
    }
    return "IDS_CM_ALTERADO";
}

}  // namespace

// Builds the window in an order that matters: the query and controls first, then the connections,
// then the translation table, and last the contents. leMomentos and limpa take their texts from
// that table and write to controls that must exist by then. The editor is kept by reference and
// has to outlive the window, with MainTable open on the mix.
TF_ComparaMix::TF_ComparaMix(TF_MixCorteDetalhe& editor, QWidget* owner) : Form(owner), editor_(editor) {
    setObjectName(QStringLiteral("F_ComparaMix"));
    setCaption(QStringLiteral("Comparar Mix de Corte"));
    resize(1180, 540);

    consulta_ = new korva::widgets::QueryComponent(this, "Data_Base");
    consulta_->setObjectName(QStringLiteral("Q_Diferencas"));
    Q_Diferencas = &consulta_->query();
    Q_Diferencas->setSql(std::string(kDiferencas));
    // The rows appended later have no table behind them, so posting must keep them in the cache
    // and send nothing to the database.
    Q_Diferencas->cachedUpdates = true;
    DS_Diferencas = new korva::widgets::DataSource(this);
    DS_Diferencas->setObjectName(QStringLiteral("DS_Diferencas"));
    DS_Diferencas->setDataSet(consulta_);

    lblMix = rotuloDoMix(this, QString());
    // The bold font is taken over from the title label and used again for the summary line.
    const QFont negrito = lblMix->font();
    lblMomento = make<QLabel>(this, QStringLiteral("lblMomento"), QStringLiteral("Momento do &histórico"));
    cbMomento = make<QComboBox>(this, QStringLiteral("cbMomento"));
    cbMomento->setMinimumContentsLength(40);
    // Keeps the width at the 40 characters set above, so a long user name in an entry does not
    // stretch the window.
    cbMomento->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblMomento->setBuddy(cbMomento);
    B_OutroMix = make<QPushButton>(this, QStringLiteral("B_OutroMix"), QStringLiteral("Outro &mix..."));
    lblComparado = make<QLabel>(this, QStringLiteral("lblComparado"));
    lblComparado->setWordWrap(true);
    lblResumo = make<QLabel>(this, QStringLiteral("lblResumo"));
    lblResumo->setFont(negrito);
    lblResumo->setWordWrap(true);

    grd_Diferencas = make<Grade>(this, QStringLiteral("grd_Diferencas"));
    view_Diferencas = make<korva::widgets::GridView>(grd_Diferencas, QStringLiteral("view_Diferencas"));
    grd_Diferencas->setView(view_Diferencas);
    view_Diferencas->setDataSource(DS_Diferencas);
    // The rows are a result to look at; editing one would change nothing in the mix.
    view_Diferencas->setReadOnly(true);
    view_Diferencas->setColumnsFillWidth(true);
    view_Diferencas->setGridStyle(korva::widgets::GridStyle::windowsStandard());
    // Widths at which the listing prints all six columns on a landscape page.
    auto coluna = [this](const char* campo, const char* legenda, int largura) {
        // The object name built here is the key under which traduzComparacao sets the column's
        // caption.
        view_Diferencas->addColumn(QStringLiteral("view_Diferencas") + QLatin1String(campo), QLatin1String(campo),
                                   QString::fromUtf8(legenda), largura);
    };
    coluna("ITEM", "Item", 60);
    coluna("PRODUTO", "Produto", 240);
    coluna("SITUACAO", "Diferença", 140);
    coluna("CAMPO", "Campo", 110);
    coluna("COMPARADO", "Comparado", 205);
    coluna("ATUAL", "Este mix", 205);
    // Colours follow tipos_, which holds one kind per grid row. A row present on one side is
    // tinted across its full width, while a changed field is tinted just in its two value cells.
    view_Diferencas->OnCellColors = [this](int row, const korva::widgets::GridColumn& column, QColor& fundo, QColor&) {
        // A row can be painted before its kind is known, because linha posts the row first and
        // adds to tipos_ afterwards; such a row keeps its normal colour.
        if (row < 0 || static_cast<std::size_t>(row) >= tipos_.size()) return;
        switch (tipos_[static_cast<std::size_t>(row)]) {
            case TipoDiferenca::Removido: fundo = kFundoRemovido; break;
            case TipoDiferenca::Adicionado: fundo = kFundoAdicionado; break;
            case TipoDiferenca::Alterado:
                if (column.fieldName == QLatin1String("COMPARADO") || column.fieldName == QLatin1String("ATUAL"))
                    fundo = kFundoAlterado;
                break;
        }
    };

    auto botao = [this](const char* nome, const char* legenda) {
        auto* b = make<QPushButton>(this, QLatin1String(nome), QString::fromUtf8(legenda));
        // In a dialog an auto-default button is clicked by Enter pressed in another control;
        // switching it off keeps Enter from printing or restoring by accident.
        b->setAutoDefault(false);
        return b;
    };
    // This button was made before the helper above existed, so it gets the same setting by hand.
    B_OutroMix->setAutoDefault(false);
    B_Imprime = botao("B_Imprime", "Imp&rimir");
    B_Imprime->setIcon(korva::widgets::printerGlyph());
    B_Restaura = botao("B_Restaura", "Restaurar &este estado");
    B_Fecha = botao("B_Fecha", "&Fechar");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMix);
    auto* escolha = new QHBoxLayout;
    escolha->addWidget(lblMomento);
    escolha->addWidget(cbMomento, 1);
    escolha->addSpacing(16);
    escolha->addWidget(B_OutroMix);
    layout->addLayout(escolha);
    layout->addWidget(lblComparado);
    // The grid is the one item with a stretch factor in this column, so it takes the spare height.
    layout->addWidget(grd_Diferencas, 1);
    layout->addWidget(lblResumo);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(B_Imprime);
    botoes->addStretch();
    botoes->addWidget(B_Restaura);
    botoes->addWidget(B_Fecha);
    layout->addLayout(botoes);
    setTabOrder({cbMomento, B_OutroMix, grd_Diferencas, B_Imprime, B_Restaura, B_Fecha});

    connect(cbMomento, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // Clearing, filling and selecting in code also emit currentIndexChanged. preenchendo_
        // keeps those from starting a comparison, and the test on indice skips the -1 sent when
        // nothing is selected. The guarded call is needed because recusa leaves by throwing Abort,
        // which must not pass through Qt's signal handling.
        if (!preenchendo_ && indice >= 0) korva::widgets::runGuarded([this, indice] { comparaComMomento(indice); });
    });
    connect(B_OutroMix, &QPushButton::clicked, this, korva::widgets::guard([this] { B_OutroMixClick(); }));
    connect(B_Imprime, &QPushButton::clicked, this, korva::widgets::guard([this] { B_ImprimeClick(); }));
    connect(B_Restaura, &QPushButton::clicked, this, korva::widgets::guard([this] { B_RestauraClick(); }));
    connect(B_Fecha, &QPushButton::clicked, this, korva::widgets::guard([this] { closeForm(); }));
    auto* menu = make<korva::widgets::PopupMenu>(this, QStringLiteral("PopupMenu1"));
    menu->addItem(QStringLiteral("Imprime1"), QStringLiteral("Imp&rimir"), QKeySequence(Qt::CTRL | Qt::Key_P),
                  [this] { B_ImprimeClick(); });
    menu->attachTo(view_Diferencas);
    keyPreview = true;
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        // Print from any control of the window, not only from the grid.
        if (key == Qt::Key_P && mods == Qt::ControlModifier) {
            key = 0;
            B_ImprimeClick();
        }
    };
    closesOnEscape = true;

    siLang_F_ComparaMix = new korva::widgets::TranslationTable(this);
    siLang_F_ComparaMix->setObjectName(QStringLiteral("siLang_F_ComparaMix"));
    // Has to run before the first call of texto, which reads its strings from this table.
    traduzComparacao(*siLang_F_ComparaMix);
    siLang_F_ComparaMix->setCaption(
        QStringLiteral("Imprime1"),
        {QStringLiteral("Imp&rimir"), QStringLiteral("Imp&rimir"), QStringLiteral("&Print")});
    siLang_F_ComparaMix->link(korva::widgets::Application::instance().languages());

    // Relies on the editor's table standing on the mix to be compared.
    Query& m = *editor_.MainTable;
    lblMix->setText(QString::number(idMix()) + QStringLiteral(" - ") +
                    QString::fromStdString(m.fieldByName("DESCRICAO").asString()));
    // Comes before limpa so that the list is ready when the window asks for a moment; no moment is
    // preselected.
    leMomentos();
    limpa();
    cbMomento->setFocus();
}

// The query is deleted here in the destructor body, while the members of the form still exist; the
// other child objects are left to the base class.
TF_ComparaMix::~TF_ComparaMix() { delete consulta_; }

QString TF_ComparaMix::texto(const char* id) const { return siLang_F_ComparaMix->string(QLatin1String(id)); }

// Shows the message and then throws, so it does not return. Callers count on this and put no
// return or break after it.
void TF_ComparaMix::recusa(const QString& mensagem) {
    MessageDlg(mensagem, MsgKind::Warning, MsgButton::OK);
    throw korva::Abort();
}

// Read from the editor's current row at each call rather than kept, so it follows the table after
// the mix is read again.
std::int64_t TF_ComparaMix::idMix() const { return editor_.MainTable->fieldByName("ID_MIX_CORTE").asInteger(); }

// Fills the list so that the index of an entry in the box equals its index in momentos_, which
// comparaComMomento relies on. escolhido is the display text of a moment to select again; nothing
// is selected when no entry matches.
void TF_ComparaMix::leMomentos(const std::string& escolhido) {
    const bool mantido = historicoMantido(Q_Diferencas->database());
    // With no history kept, the list stays empty and the history is not asked for moments.
    momentos_ = mantido ? momentosDoMix(idMix()) : std::vector<MomentoHistorico>{};
    preenchendo_ = true;
    cbMomento->clear();
    int atual = -1;
    for (const MomentoHistorico& mo : momentos_) {
        const std::string quando = mo.quando.toDisplay();
        // Moments are matched by display text; if two entries read the same, the later one in the
        // list is selected.
        if (quando == escolhido) atual = cbMomento->count();
        // The call with two strings fills %1 and %2 in one pass, and the second call puts the line
        // count into %3.
        cbMomento->addItem(texto("IDS_CM_MOMENTO_ITEM")
                               .arg(QString::fromStdString(quando), QString::fromStdString(mo.usuario))
                               .arg(mo.linhas));
    }
    // The placeholder is seen while nothing is selected and tells apart a plant without history
    // from a mix that has no moments yet.
    cbMomento->setPlaceholderText(!mantido            ? texto("IDS_CM_SEM_HISTORICO")
                                  : momentos_.empty() ? texto("IDS_CM_SEM_MOMENTOS")
                                                      : QString());
    cbMomento->setEnabled(!momentos_.empty());
    // Still under preenchendo_: this selects the entry without comparing, and a caller that wants
    // the comparison has to start it.
    cbMomento->setCurrentIndex(atual);
    preenchendo_ = false;
}

// Returns the window to the state before any comparison. The list of moments and its selection are
// left as they are, so a moment that was refused stays visible in the box.
void TF_ComparaMix::limpa() {
    diferencas_.clear();
    tipos_.clear();
    passado_.reset();
    momentoPassado_.clear();
    // The statement itself yields no rows, so closing and opening it again drops what was appended
    // to the cache.
    Q_Diferencas->close();
    Q_Diferencas->open();
    lblComparado->setText(texto("IDS_CM_NADA"));
    lblResumo->clear();
    B_Imprime->setEnabled(false);
    B_Restaura->setEnabled(false);
}

// Looks the product up with a query of its own, so the result set behind the grid is not
// disturbed.
std::string TF_ComparaMix::nomeProduto(std::int64_t sequencial) {
    Query p(Q_Diferencas->database().name());
    p.setSql(H5_Produto());
    p.paramByName("sequencial_produto").value = Variant(sequencial);
    p.open();
    // A product that is not found is shown by its number, which keeps the difference in the list.
    if (p.isEmpty()) return std::to_string(sequencial);
    return p.fieldByName("CODIGO_PRODUTO").asString() + " - " + p.fieldByName("DESCRICAO").asString();
}

// Fills the grid with comparado on the left and the current state on the right. It leaves passado_
// and B_Restaura alone; the two callers set them according to what was compared.
void TF_ComparaMix::mostra(const EstadoMix& comparado, const QString& legenda) {
    const EstadoMix atual = leEstadoDoMix(idMix());
    diferencas_ = comparaMix(comparado, atual);
    // Remembers the names found during this call, so a product with several differences is looked
    // up once.
    std::map<std::int64_t, std::string> produtos;
    auto produto = [&](std::int64_t sequencial) -> const std::string& {
        auto it = produtos.find(sequencial);
        if (it == produtos.end()) it = produtos.emplace(sequencial, nomeProduto(sequencial)).first;
        return it->second;
    };
    // Returns a copy, or an empty row when the product is not in m.
    auto derivado = [](const EstadoMix& m, std::int64_t sequencial) {
        for (const DerivadoEstado& d : m.derivados)
            if (d.sequencial == sequencial) return d;
        return DerivadoEstado{};
    };
    // Cleared together with the rows, so that the colours of the last comparison are not applied
    // to the new one.
    tipos_.clear();
    Q_Diferencas->close();
    Q_Diferencas->open();
    auto linha = [&](TipoDiferenca tipo, const QString& item, const std::string& nome, const QString& situacao,
                     const std::string& campo, const std::string& esquerda, const std::string& direita) {
        Q_Diferencas->append();
        Q_Diferencas->fieldByName("ITEM").setValue(item.toStdString());
        Q_Diferencas->fieldByName("PRODUTO").setValue(nome);
        Q_Diferencas->fieldByName("SITUACAO").setValue(situacao.toStdString());
        Q_Diferencas->fieldByName("CAMPO").setValue(campo);
        Q_Diferencas->fieldByName("COMPARADO").setValue(esquerda);
        Q_Diferencas->fieldByName("ATUAL").setValue(direita);
        Q_Diferencas->post();
        // One entry per posted row keeps the index in tipos_ equal to the grid row; a row posted
        // by another route would shift the colours below it.
        tipos_.push_back(tipo);
    };
    for (const Diferenca& d : diferencas_) {
        const QString item = texto(idItem(d.item)), situacao = texto(idTipo(d.tipo));
        // A difference in the mix's own fields belongs to no product, so its name stays blank.
        const std::string nome = d.item == ItemHistorico::Mix ? std::string() : produto(d.sequencial);
        // Fields of the mix, origins and changed fields of a derived row each fit on one line. For
        // an origin that was added or removed, the field and both values are empty and the product
        // says it all.
        if (d.item != ItemHistorico::Derivado || d.tipo == TipoDiferenca::Alterado) {
            linha(d.tipo, item, nome, situacao, d.campo, d.antes, d.depois);
            continue;
        }
        // A derived row on one side only: one line per field, side by side
        // with nothing, the row named on its first line.
        const bool aEsquerda = d.tipo == TipoDiferenca::Removido;
        bool primeira = true;
        // The row is read from the side that has it: comparado for Removido, atual for Adicionado.
        // Example: a removed row with three shown fields gives three lines with values on the
        // left, and the product is named on the first of them.
        for (const auto& [campo, valor] : camposDoDerivado(derivado(aEsquerda ? comparado : atual, d.sequencial))) {
            linha(d.tipo, primeira ? item : QString(), primeira ? nome : std::string(), primeira ? situacao : QString(),
                  campo, aEsquerda ? valor : std::string(), aEsquerda ? std::string() : valor);
            primeira = false;
        }
    }
    // Appending leaves the cursor on the last row, so the list is brought back to its top.
    Q_Diferencas->first();
    lblComparado->setText(legenda);
    // Counts differences, not grid lines: a removed derived row that fills three lines counts as
    // one.
    lblResumo->setText(diferencas_.empty() ? texto("IDS_CM_IGUAIS")
                                           : texto("IDS_CM_DIFERENCAS").arg(static_cast<int>(diferencas_.size())));
    B_Imprime->setEnabled(!diferencas_.empty());
}

void TF_ComparaMix::B_OutroMixClick() {
    const Variant escolhido =
        F_PesquisaGlobal5().Open(C1_PesquisaMix(idMix()), 1, 2, 3, korva::search::pgWordSearch, "");
    // A null result means no mix was chosen, and the comparison on screen stays as it is.
    if (escolhido.isNull()) return;
    comparaComMix(escolhido.toInt());
}

// The other mix is read before anything is reset, so if that read throws, the comparison on screen
// is still whole.
void TF_ComparaMix::comparaComMix(std::int64_t idOutro) {
    const EstadoMix outro = leEstadoDoMix(idOutro);
    passado_.reset();
    momentoPassado_.clear();
    preenchendo_ = true;
    // Deselects the moment, since the grid no longer shows it; the flag keeps this from being
    // taken as a choice by the user.
    cbMomento->setCurrentIndex(-1);
    preenchendo_ = false;
    mostra(outro, texto("IDS_CM_COM_MIX").arg(QString::number(idOutro), QString::fromStdString(outro.descricao)));
    tituloComparado_ = texto("IDS_CM_TITULO_MIX").arg(idOutro);
    // Restoring applies to a moment of this mix, so it stays off here even when there are
    // differences.
    B_Restaura->setEnabled(false);
}

// Rebuilds the mix at the chosen moment and shows it beside the current state. A rebuild that
// fails clears the window first and then refuses, so no earlier comparison stays next to the
// message.
void TF_ComparaMix::comparaComMomento(int indice) {
    // indice must be valid for momentos_; at() throws for one that is out of range.
    const MomentoHistorico& mo = momentos_.at(static_cast<std::size_t>(indice));
    const std::string quando = mo.quando.toDisplay();
    const Reconstrucao r = estadoDoMixEm(idMix(), mo.quando);
    switch (r.falha) {
        case FalhaReconstrucao::Nenhuma: break;
        // recusa throws, so this case and the two after it do not run on into the next.
        case FalhaReconstrucao::AntesDaCriacao: limpa(); recusa(texto("IDS_CM_ANTES_CRIACAO"));
        case FalhaReconstrucao::LinhaIlegivel:
            limpa();
            recusa(texto("IDS_CM_ILEGIVEL").arg(QString::fromStdString(quando)));
        case FalhaReconstrucao::NaoConfere:
            limpa();
            recusa(texto("IDS_CM_NAO_CONFERE").arg(QString::fromStdString(quando)));
    }
    // When the user picked the entry the box already shows it; this serves a call that names
    // another index, without starting a second comparison.
    if (cbMomento->currentIndex() != indice) {
        preenchendo_ = true;
        cbMomento->setCurrentIndex(indice);
        preenchendo_ = false;
    }
    mostra(r.estado, texto("IDS_CM_COM_MOMENTO").arg(QString::fromStdString(quando)));
    tituloComparado_ = texto("IDS_CM_TITULO_MOMENTO").arg(QString::fromStdString(quando));
    // The rebuilt state is kept as shown, and this same state is what B_RestauraClick writes.
    passado_ = r.estado;
    momentoPassado_ = quando;
    // With no differences there is nothing to restore.
    B_Restaura->setEnabled(!diferencas_.empty());
}

void TF_ComparaMix::B_ImprimeClick() {
    // The menu item and Ctrl+P arrive here without going through the button, so its disabled state
    // does not cover them and the test is repeated.
    if (diferencas_.empty()) return;
    // Nothing happens when no listing printer has been set up.
    if (auto& imprime = korva::framework::listingPrinter())
        imprime({korva::framework::ListingGrid::Kind::TableView, view_Diferencas, true},
                texto("IDS_CM_TITULO_LISTA").arg(QString::number(idMix()), tituloComparado_));
}

void TF_ComparaMix::B_RestauraClick() {
    // passado_ is empty after a comparison with another mix, so that state cannot be written over
    // this one.
    if (!passado_ || diferencas_.empty()) return;
    // Checked before the question is asked, so a user without permission is not made to confirm
    // first.
    if (editor_.somenteLeitura()) recusa(texto("IDS_CM_LEITURA"));
    // A state the rules refuse today is refused as the editor would refuse it.
    if (const char* regra = regraDoEstado(*passado_)) recusa(QString::fromUtf8(regra));
    // The question is asked before anything is written: no transaction waits on it.
    if (MessageDlg(texto("IDS_CM_CONFIRMA")
                       .arg(QString::number(idMix()), QString::fromStdString(momentoPassado_))
                       .arg(static_cast<int>(diferencas_.size())),
                   MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return;
    // A copy is needed because comparing again below can clear or replace momentoPassado_ before
    // the last message uses it.
    const std::string momento = momentoPassado_;
    // The result tells whether something was written; false leads to the message that the mix was
    // already in this state.
    const bool gravou = restauraMix(idMix(), *passado_, momento);
    // The editor reads the mix again before the title is rebuilt, since the restore may have
    // changed the description.
    editor_.releMix();
    lblMix->setText(QString::number(idMix()) + QStringLiteral(" - ") +
                    QString::fromStdString(editor_.MainTable->fieldByName("DESCRICAO").asString()));
    // The same moment again, now beside the restored mix (its own line is a moment of its own).
    leMomentos(momento);
    // leMomentos selects the moment silently, so the comparison is started here. If the moment is
    // no longer in the list the index is -1 and this is skipped.
    if (cbMomento->currentIndex() >= 0) comparaComMomento(cbMomento->currentIndex());
    MessageDlg(gravou ? texto("IDS_CM_RESTAURADO").arg(QString::fromStdString(momento)) : texto("IDS_CM_JA_ESTA"),
               MsgKind::Information, MsgButton::OK);
}

// --- the editor's side ------------------------------------------------------------------

void ComparaMix(TF_MixCorteDetalhe& editor) {
    // The comparison reads the plant: what the window shows unsaved goes there first.
    editor.gravaPendentes();
    // Opened after the pending changes are stored, because both sides of the comparison come from
    // stored data.
    mostraModal<TF_ComparaMix>(editor);
}

void instalaComparaMix(TF_MixCorteDetalhe& editor) {
    // The action keeps a reference to the editor, so it must not be triggered once the editor is
    // gone.
    instalaNoEditor(editor,
                    {"B_ComparaMix",
                     "ComparaMix1",
                     {QStringLiteral("Co&mparar"), QStringLiteral("Co&mparar"), QStringLiteral("Co&mpare")},
                     {QStringLiteral("Comparar com outro mix ou com um momento do histórico"),
                      QStringLiteral("Comparar con otro mix o con un momento del historial"),
                      QStringLiteral("Compare with another mix or with a moment of the history")},
                     QStyle::SP_FileDialogDetailedView,
                     QKeySequence(Qt::CTRL | Qt::Key_M)},
                    [&editor] { ComparaMix(editor); });
}

}  // namespace korva::cutmix
