/*
 * Marks the rows of a browse grid whose records cannot be saved as they stand, tells why in a
 * tooltip, and moves from one marked row to the next. An ordered map from record id to reason is
 * the shared state: reading the list fills it, and the cell colours, the tooltip and the menu
 * action look ids up in it. Opening the list rebuilds the map, and each later batch of rows adds
 * its own id range. The constructor only hooks these paths up and reads no marks itself.
 */
#include "korva/cutmix/mixes_a_corrigir.h"
#include "korva/cutmix/lingua.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>

#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/onde_usado_sql.h"
#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_source.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/number_format.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::dataset::Query;
using korva::widgets::Texts;

namespace {

const QColor kFundoMarcado(255, 214, 214);
const QColor kTextoMarcado(128, 0, 0);

}  // namespace

MixesACorrigir::MixesACorrigir(TF_MixCorte& browse) : QObject(&browse), browse_(browse) {
    setObjectName(QStringLiteral("MixesACorrigir"));
    // Created without a parent, so the destructor has to delete it; the object itself belongs to
    // browse through QObject.
    consulta_ = new korva::widgets::QueryComponent(nullptr, "Data_Base");
    consulta_->query().setSql(SMixesACorrigir());

    korva::widgets::PopupMenu* menu = browse.PopupMenu1;
    MixesACorrigir1 = new QAction(QStringLiteral("Mixes a &corrigir"), menu);
    MixesACorrigir1->setObjectName(QStringLiteral("MixesACorrigir1"));
    MixesACorrigir1->setShortcut(QKeySequence(Qt::Key_F3));
    // With this context F3 fires only while the widget that owns the action has the focus, not
    // across the whole window.
    MixesACorrigir1->setShortcutContext(Qt::WidgetShortcut);
    menu->insertAction(menu->item(QStringLiteral("N2")), MixesACorrigir1);
    connect(MixesACorrigir1, &QAction::triggered, this, korva::widgets::guard([this] { MixesACorrigir1Click(); }));
    browse.siLang_F_EntryGrid5->setCaption(
        QStringLiteral("MixesACorrigir1"),
        {QStringLiteral("Mixes a &corrigir"), QStringLiteral("Mixes a &corregir"), QStringLiteral("Mixes to &mend")});
    browse.siLang_F_EntryGrid5->apply(browse.siLang_F_EntryGrid5->language());

    // The marks follow every reading of the list, and each page it fetches.
    Query::Event anterior = browse.MainTable->AfterOpen;
    // The handler already in place is copied first and still runs, ahead of the marks being
    // rebuilt.
    browse.MainTable->AfterOpen = [this, anterior](Query& q) {
        if (anterior) anterior(q);
        atualiza();
    };
    connect(browse.cxGridPrinciplaDBTV->model(), &QAbstractItemModel::rowsInserted, this,
            korva::widgets::guard([this] { leLinhasNovas(); }));

    korva::widgets::GridView* view = browse.cxGridPrinciplaDBTV;
    auto coresAnteriores = view->OnCellColors;
    // The earlier colours are applied first, so a mark overrides them. Testing for an empty map
    // first spares the id lookup for each painted cell when nothing is marked.
    view->OnCellColors = [this, coresAnteriores](int row, const korva::widgets::GridColumn& column, QColor& fundo,
                                                 QColor& texto) {
        if (coresAnteriores) coresAnteriores(row, column, fundo, texto);
        if (!marcados_.empty() && marcados_.count(idDaLinha(row))) {
            fundo = kFundoMarcado;
            texto = kTextoMarcado;
        }
    };
    // Tooltip events of a scrolling view arrive at its viewport, so the filter goes there and not
    // on the view.
    view->viewport()->installEventFilter(this);
}

MixesACorrigir::~MixesACorrigir() { delete consulta_; }

// Gives -1 for a closed list, a row out of range or a null key; callers take a negative id as no
// record.
std::int64_t MixesACorrigir::idDaLinha(int row) const {
    Query& q = *browse_.MainTable;
    if (row < 0 || !q.active() || !q.rowExists(static_cast<std::size_t>(row))) return -1;
    const korva::Variant& v = q.row(static_cast<std::size_t>(row)).values.at(q.fieldByName("ID_MIX_CORTE").index());
    return v.isNull() ? -1 : v.toInt();
}

void MixesACorrigir::atualiza() {
    marcados_.clear();
    // Must go back to zero before the call below, which would otherwise see an unchanged row count
    // and return without reading.
    linhasLidas_ = 0;
    todasLidas_ = false;
    leLinhasNovas();
}

void MixesACorrigir::leLinhasNovas() {
    Query& lista = *browse_.MainTable;
    if (!lista.active()) return;
    const std::size_t linhas = lista.rowsHeld();
    // A row deleted from the list: the rows after it moved up by one.
    linhasLidas_ = std::min(linhasLidas_, linhas);
    if (linhasLidas_ == linhas) return;
    // One query serves the whole batch: new rows with ids 40, 12 and 33 ask for the range 12 to
    // 40. Both stay empty if no new row has an id, and then nothing is queried.
    std::optional<std::int64_t> de, ate;
    for (std::size_t i = linhasLidas_; i < linhas; ++i) {
        const std::int64_t id = idDaLinha(static_cast<int>(i));
        if (id < 0) continue;
        de = de ? std::min(*de, id) : id;
        ate = ate ? std::max(*ate, id) : id;
    }
    linhasLidas_ = linhas;
    // Once the marks of the whole table are held, new rows need no query of their own.
    if (de && !todasLidas_) leFaixa(*de, *ate);
}

void MixesACorrigir::leFaixa(std::int64_t de, std::int64_t ate) {
    Query& q = consulta_->query();
    q.close();
    try {
        q.paramByName("de").setAsInteger(de);
        q.paramByName("ate").setAsInteger(ate);
        q.open();
        // Old marks in the range go before the new ones come in, so a mix since put right loses
        // its mark. Both ends are included: with marks 8, 10, 15 and 25, the range 10 to 20 leaves
        // 8 and 25.
        marcados_.erase(marcados_.lower_bound(de), marcados_.upper_bound(ate));
        for (; !q.eof(); q.next())
            marcados_[q.fieldByName("ID_MIX_CORTE").asInteger()] =
                Motivo{q.fieldByName("QTDE_DERIVADOS").asInteger(), q.fieldByName("SOMA_CENTESIMOS").asInteger()};
        q.close();
    } catch (...) {
        // The marks only help; the list stays usable without them, and the
        // error still reaches the user.
        q.close();
        marcados_.clear();
        korva::widgets::routeCurrentException();
    }
    // Runs after a failure too, so that colours of marks just cleared disappear from the screen.
    browse_.cxGridPrinciplaDBTV->viewport()->update();
}

QString MixesACorrigir::motivo(std::int64_t id) const {
    const auto it = marcados_.find(id);
    if (it == marcados_.end()) return {};
    // Without derived products there is no meaningful total to show, so this case has its own
    // text.
    if (it->second.derivados == 0)
        return emLingua({QStringLiteral("Não pode ser gravado como está: não tem produtos derivados, e a soma dos "
                                        "percentuais precisa ser 100,00."),
                         QStringLiteral("No se puede grabar como está: no tiene productos derivados, y la suma de los "
                                        "porcentajes debe ser 100,00."),
                         QStringLiteral("Cannot be saved as it stands: it has no derived products, and the "
                                        "percentages must total 100.00.")});
    // The sum is held in whole hundredths: 9950 becomes 99.5 before formatting.
    const QString soma =
        korva::widgets::formatFloat(QStringLiteral(",0.00"), static_cast<double>(it->second.somaCentesimos) / 100.0);
    return emLingua({QStringLiteral("Não pode ser gravado como está: os percentuais dos produtos derivados somam %1; "
                                    "precisam somar 100,00."),
                     QStringLiteral("No se puede grabar como está: los porcentajes de los productos derivados suman "
                                    "%1; deben sumar 100,00."),
                     QStringLiteral("Cannot be saved as it stands: the derived products' percentages total %1; "
                                    "they must total 100.00.")})
        .arg(soma);
}

bool MixesACorrigir::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == browse_.cxGridPrinciplaDBTV->viewport()) {
        auto* ajuda = static_cast<QHelpEvent*>(event);
        QString texto;
        korva::widgets::runGuarded(
            [&] { texto = motivo(idDaLinha(browse_.cxGridPrinciplaDBTV->rowAt(ajuda->pos().y()))); });
        if (texto.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(ajuda->globalPos(), texto, browse_.cxGridPrinciplaDBTV->viewport());
        // The event is consumed even when there is no text, so the view's own tooltip handling
        // does not run.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MixesACorrigir::MixesACorrigir1Click() {
    Query& q = *browse_.MainTable;
    if (!q.active()) return;
    // The next one may be among the rows not fetched yet.
    if (!todasLidas_ && !q.allRowsFetched()) {
        // The widest possible range collects the marks without fetching the remaining rows of the
        // list.
        leFaixa(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        // From here on leLinhasNovas leaves the map alone, so rows inserted during the search
        // below do not invalidate its iterator.
        todasLidas_ = true;
    }
    if (marcados_.empty()) {
        korva::widgets::MessageDlg(
            emLingua({QStringLiteral("Não há mixes a corrigir."), QStringLiteral("No hay mixes para corregir."),
                      QStringLiteral("There are no mixes to mend.")}),
            korva::widgets::MsgKind::Information, korva::widgets::MsgButton::OK);
        return;
    }
    // The list is in key order: the next marked key after the current one.
    const std::int64_t atual = q.isEmpty() ? -1 : idDaLinha(static_cast<int>(q.currentIndex()));
    // With marks 5, 9 and 12, standing on 9 gives 12, and standing on 12 wraps round to 5. The map
    // is known not to be empty here, so begin() can be dereferenced.
    auto proximo = marcados_.upper_bound(atual);
    if (proximo == marcados_.end()) proximo = marcados_.begin();
    // A mix marked but gone from the list (deleted since) is passed over.
    for (std::size_t tentativas = 0; tentativas < marcados_.size(); ++tentativas) {
        if (q.locate({"ID_MIX_CORTE"}, {korva::Variant(proximo->first)})) return;
        if (++proximo == marcados_.end()) proximo = marcados_.begin();
    }
}

// The caller need not delete the result, since browse is its QObject parent.
MixesACorrigir* instalaMixesACorrigir(TF_MixCorte& browse) { return new MixesACorrigir(browse); }

}  // namespace korva::cutmix
