/*
 * Adds several products at once to one of a mix's two product lists, origin or derived. A button
 * beside each single-add button, or the context menu entry that clicks one of them, opens a
 * multi-select search. The chosen texts become unique keys, a mix still being edited is stored,
 * and the rows are inserted by direct SQL in one transaction, not through the list's cached
 * updates. The list is then read again, and products it already held are named in a message. The
 * click handlers keep a reference to the editor form, so it must outlive the buttons.
 */
#include "korva/cutmix/inclui_varios.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include "korva/cutmix/historico.h"
#include "korva/cutmix/inclui_varios_statements.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/regras.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/framework/editing.h"
#include "korva/search/pesquisa_global5_report.h"
#include "korva/session/helpers.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;

namespace {

constexpr const char* kHint = "Incluir Vários Produtos";
constexpr const char* kMsgIgnorados = "Os produtos abaixo já estavam na lista e não foram incluídos novamente:";

// One of the two lists and what adding to it takes.
struct Lista {
    korva::widgets::ToolButton* botao;  // "Incluir Vários Produtos" of the list
    // The query shown on screen. It is only closed and reopened here; the inserts go through a
    // query of their own.
    Query& query;
    std::string (*pesquisa)(std::int64_t idMixCorte);
    // Gives the statement that counts one product in one mix; the answer is read from its
    // QUANTIDADE column.
    const std::vector<std::string>& (*contaNaLista)();
    // Chooses the insert statement, the key sequence, the history item and whether the label limit
    // is checked.
    bool derivados;
};

// Rounded to the nearest whole key, since a plain cast would turn 41.9999 into 41.
std::int64_t proximaChave(const char* sequencia) {
    return static_cast<std::int64_t>(std::llround(korva::session::ProximoSequencial(sequencia)));
}

// Sets just the parameters named in the list. The same query serves row after row, so a column
// meant to be empty has to be passed as an empty Variant, not left out.
void executa(Query& q, const std::vector<std::pair<const char*, Variant>>& valores) {
    for (const auto& [nome, valor] : valores) q.paramByName(nome).value = valor;
    q.execSQL();
}

std::string descricaoProduto(std::int64_t sequencial) {
    Query q("Data_Base");
    q.setSql(V4_Produto());
    q.paramByName("SEQUENCIAL_PRODUTO").value = sequencial;
    q.open();
    // A product the query does not find is still named in the message, by its number.
    if (q.isEmpty()) return std::to_string(sequencial);
    return q.fieldByName("CODIGO_PRODUTO").asString() + " - " + q.fieldByName("DESCRICAO").asString();
}

// Writes the products not yet in the list, in one transaction; answers those
// found there already.
std::vector<std::int64_t> gravaProdutos(const Lista& lista, std::int64_t idMix, const std::string& descricaoMix,
                                        const std::vector<std::int64_t>& chaves) {
    std::vector<std::int64_t> ignorados;
    Query conta("Data_Base");
    conta.setSql(lista.contaNaLista());
    Query insere("Data_Base");
    insere.setSql(lista.derivados ? S11_InsereDerivado() : S7_InsereOrigem());
    // Asked once, before the transaction starts, and the answer holds for the whole addition.
    const bool manterHistorico = historicoMantido(conta.database());
    korva::dataset::runInTransaction(conta.database(), [&] {
        // Cleared here, with historico local to the block, so a second run of the block would
        // carry nothing over from the first.
        ignorados.clear();
        std::vector<Alteracao> historico;
        // Inserts one row, then turns the same name and value pairs into history lines. The list
        // of old values is empty because the row is new.
        auto grava = [&](const std::vector<std::pair<const char*, Variant>>& valores) {
            executa(insere, valores);
            std::vector<std::string> campos;
            std::vector<Variant> atuais;
            for (const auto& [nome, valor] : valores) {
                campos.emplace_back(nome);
                atuais.push_back(valor);
            }
            for (auto& linha : alteracoesDoRegistro(lista.derivados ? ItemHistorico::Derivado : ItemHistorico::Origem,
                                                    korva::dataset::UpdateKind::Insert, campos, {}, atuais))
                historico.push_back(std::move(linha));
        };
        for (const std::int64_t produto : chaves) {
            // Closed before the parameters change and opened again, so the count is for this
            // product and not the one before it.
            conta.close();
            conta.paramByName("ID_MIX_CORTE").value = idMix;
            conta.paramByName("SEQUENCIAL_PRODUTO").value = produto;
            conta.open();
            // A product already listed draws no sequence number and gets neither a row nor a
            // history line.
            if (conta.fieldByName("QUANTIDADE").asInteger() > 0) {
                ignorados.push_back(produto);
                continue;
            }
            // Every row of this addition is written here, in this transaction,
            // with a new row's defaults.
            if (lista.derivados)
                grava({{"ID_MIX_CORTE_DERIVADO", proximaChave(kSqMixCorteDerivado)},
                       {"ID_MIX_CORTE", idMix},
                       {"SEQUENCIAL_PRODUTO", produto},
                       {"REUTILIZA_ETIQUETA", kImprimir},
                       {"PERCENTUAL_PESO_ENTRADA", Variant()},
                       {"PALETIZAR", 0},
                       {"ID_MODELO_PALLET", Variant()}});
            else
                grava({{"ID_MIX_CORTE_ORIGEM", proximaChave(kSqMixCorteOrigem)},
                       {"ID_MIX_CORTE", idMix},
                       {"SEQUENCIAL_PRODUTO", produto}});
        }
        // Written inside the transaction, so the rows and their history are kept or lost together.
        if (manterHistorico) registraHistorico(conta.database(), idMix, descricaoMix, historico);
    });
    return ignorados;
}

// Runs one addition from the search to the reread list. A closed search or a choice without a
// usable key returns before anything is stored; an Abort while the mix is being stored shows M6
// and is passed on.
void incluiVarios(TF_MixCorteDetalhe& ed, const Lista& lista) {
    if (!lista.botao->isEnabled()) return;
    Query& mestre = *ed.MainTable;
    const std::int64_t idMix = mestre.fieldByName("ID_MIX_CORTE").asInteger();
    korva::search::TF_PesquisaGlobal5Report& dialogo = F_PesquisaGlobal5Report();
    auto& p = dialogo.parametrosPesquisa;
    p.Sql = V1_PesquisaComMarca(lista.pesquisa(idMix));
    p.ResultField = 1;  // the product key, the first column after SEL
    p.DefaultField = 3;
    p.DefaultOperator = 3;
    p.utilizaMultiplasSelecao = true;
    const auto textos = dialogo.Open();
    if (!textos) return;
    const std::vector<std::int64_t> chaves = chavesEscolhidas(*textos);
    if (chaves.empty()) return;
    // As adding one product: the mix is stored first (a new mix gets its
    // row before its products), and a refusal ends with M6.
    try {
        // ExecutaOnExit comes first, so that text still in the focused edit is part of the row
        // Grava stores.
        if (korva::framework::isEditing(mestre)) {
            ed.ExecutaOnExit();
            ed.Grava();
        }
        ed.Altera();
        // With one product reusing its label the addition goes on; with two it stops, showing M4
        // here and then M6 in the handler below.
        if (lista.derivados && ed.ContaReutilizarEtiqueta() >= 2) {
            MessageDlg(QString::fromUtf8(kMsgM4), MsgKind::Warning, MsgButton::OK);
            throw korva::Abort();
        }
    } catch (const korva::Abort&) {
        MessageDlg(QString::fromUtf8(kMsgM6), MsgKind::Error, MsgButton::OK);
        throw;
    }
    std::vector<std::int64_t> ignorados;
    try {
        ignorados = gravaProdutos(lista, idMix, mestre.fieldByName("DESCRICAO").asString(), chaves);
    } catch (...) {
        // Best effort, because an error while rereading the list must not replace the one that
        // made the inserts fail.
        korva::framework::bestEffort([&] {
            lista.query.close();
            lista.query.open();
        });
        throw;
    }
    lista.query.close();
    lista.query.open();
    if (!ignorados.empty()) {
        std::vector<std::string> nomes;
        for (const std::int64_t produto : ignorados) nomes.push_back(descricaoProduto(produto));
        MessageDlg(QString::fromStdString(mensagemIgnorados(nomes)), MsgKind::Information, MsgButton::OK);
    }
}

// The single add's glyph with a second one behind it: several at once.
QIcon glifoVarios() {
    const QIcon um = korva::widgets::standardGlyph(QStyle::SP_FileDialogNewFolder);
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Two 16-pixel glyphs shifted by 6 fill the 22-pixel square exactly, 6 + 16 = 22 each way. The
    // one drawn last lies in front.
    p.drawPixmap(6, 0, um.pixmap(16, 16));
    p.drawPixmap(0, 6, um.pixmap(16, 16));
    return QIcon(pm);
}

korva::widgets::ToolButton* botaoAoLado(korva::widgets::ToolButton* incluir, const QString& nome) {
    auto* strip = incluir->parentWidget();
    auto* b = new korva::widgets::ToolButton(strip);
    b->setObjectName(nome);
    b->setHint(QString::fromUtf8(kHint));
    b->setGlyph(glifoVarios());
    b->setFixedSize(incluir->size());
    // Goes directly below the single-add button. On a strip without a QVBoxLayout the button is
    // created but gets no place in a layout.
    if (auto* layout = qobject_cast<QVBoxLayout*>(strip->layout()))
        layout->insertWidget(layout->indexOf(incluir) + 1, b);
    return b;
}

}  // namespace

// Turns the search's texts into keys, in the order given and each once. The whole text must be a
// number that fits 64 bits: "12", "7", "12" gives 12 and 7, while "12a", " 12" and an empty text
// are skipped.
std::vector<std::int64_t> chavesEscolhidas(const std::vector<std::string>& textos) {
    std::vector<std::int64_t> out;
    for (const std::string& t : textos) {
        std::int64_t v = 0;
        const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (erro != std::errc() || fim != t.data() + t.size() || t.empty()) continue;
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    return out;
}

// Two products give three lines. An empty list would give the introduction alone, so the caller
// checks for that first.
std::string mensagemIgnorados(const std::vector<std::string>& produtos) {
    std::string texto = kMsgIgnorados;
    for (const std::string& p : produtos) texto += "\n" + p;
    return texto;
}

// Reuses a search dialog found among the main window's direct children and creates one only when
// there is none. The main window must exist by then.
korva::search::TF_PesquisaGlobal5Report& F_PesquisaGlobal5Report() {
    QWidget* owner = korva::widgets::Application::instance().mainWindow();
    for (QObject* child : owner->children())
        if (auto* dialogo = qobject_cast<korva::search::TF_PesquisaGlobal5Report*>(child)) return *dialogo;
    return *korva::search::createF_PesquisaGlobal5Report();
}

// Needs the two single-add buttons on their strips, so the editor calls it after buildPages.
void instalaIncluiVarios(TF_MixCorteDetalhe& ed) {
    auto* origem = botaoAoLado(ed.btnInserirProdutoOrigem, QStringLiteral("btnInserirVariosOrigem"));
    auto* derivado = botaoAoLado(ed.btnInserirProdutoDerivado, QStringLiteral("btnInserirVariosDerivado"));
    origem->OnClick = [&ed, origem] {
        incluiVarios(ed, {origem, *ed.Q_Origem, &S15_PesquisaOrigem, &V2_ContaOrigem, false});
    };
    derivado->OnClick = [&ed, derivado] {
        incluiVarios(ed, {derivado, *ed.Q_Derivados, &S16_PesquisaDerivado, &V3_ContaDerivado, true});
    };
    // The context menu acts on the list whose grid has the focus.
    QAction* item = ed.PopupMenu2->addItem(
        QStringLiteral("AdicionaVarios1"), QStringLiteral("Incluir &Vários Produtos"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert), [&ed, origem, derivado] {
            const QWidget* foco = ed.focusWidget();
            // The derived grid or a cell editor inside it selects the derived list; any other
            // focus, or none, selects the origin list.
            const bool emDerivados = foco && (foco == ed.view_Derivados || ed.view_Derivados->isAncestorOf(foco));
            (emDerivados ? derivado : origem)->click();
        });
    // Taken out and put back so that the entry stands directly before Modifica1.
    ed.PopupMenu2->removeAction(item);
    ed.PopupMenu2->insertAction(ed.Modifica1, item);
    // Translated as the menu's other entries are.
    auto& textos = *ed.siLang_F_DetailGrid5;
    // The captions are registered before the current language is applied again, so the new entry
    // is shown in that language at once.
    textos.setCaption(QStringLiteral("AdicionaVarios1"),
                      {"Incluir &Vários Produtos", "Incluir &Varios Productos", "Add &Several Products"});
    textos.apply(textos.language());
}

}  // namespace korva::cutmix
