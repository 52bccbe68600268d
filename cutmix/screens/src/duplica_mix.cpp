/*
 * Copies a cut mix, with its source and derived products, into new rows under a new key, and adds
 * the Duplicar button and menu item to the mix list. A click runs duplicaCorrente, which calls
 * duplicaMix, reads the list again and opens the copy in the editor. duplicaMix reads the old rows
 * and writes the new ones in one transaction, collecting history lines from the very values it
 * inserts and recording them last. instalaDuplicaMix needs the form's toolbar, menu and
 * translation object to exist already, since it adds to them directly.
 */
#include "korva/cutmix/duplica_mix.h"
#include "korva/cutmix/lingua.h"

#include <cmath>
#include <vector>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

#include "korva/cutmix/duplica_statements.h"
#include "korva/cutmix/historico.h"
#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/session/helpers.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;

namespace {

// A description is compared in whole characters: a cut lands on the start
// of one, never inside its UTF-8 sequence.
std::size_t inicioDeCaractere(const std::string& s, std::size_t pos) {
    while (pos > 0 && pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    // A position at or past the end comes back unchanged. In "Ação" position 2 is the second byte
    // of ç, so the result is 1.
    return pos;
}

// Copies the values in the query's own order until rowExists fails; an empty result gives an empty
// vector. Columns keep their SELECT positions, which duplicaMix relies on.
std::vector<std::vector<Variant>> linhas(Query& q) {
    std::vector<std::vector<Variant>> out;
    for (std::size_t i = 0; q.rowExists(i); ++i) out.push_back(q.row(i).values);
    return out;
}

// Rounds instead of casting, because a cast would turn a value just under a whole number into the
// key before it.
std::int64_t proximaChave(const char* sequencia) {
    return static_cast<std::int64_t>(std::llround(korva::session::ProximoSequencial(sequencia)));
}

using Valores = std::vector<std::pair<const char*, Variant>>;

void executa(const std::vector<std::string>& sql, const Valores& valores) {
    Query q("Data_Base");
    q.setSql(sql);
    for (const auto& [nome, valor] : valores) q.paramByName(nome).value = valor;
    q.execSQL();
}

// The history line of a row the copy adds, from the values it inserts.
void anota(std::vector<Alteracao>& historico, ItemHistorico item, const Valores& valores) {
    // Names and values go into parallel vectors, since alteracoesDoRegistro pairs them by
    // position. The values read are passed empty: an added row has none.
    std::vector<std::string> campos;
    std::vector<Variant> atuais;
    for (const auto& [nome, valor] : valores) {
        campos.emplace_back(nome);
        atuais.push_back(valor);
    }
    for (auto& linha : alteracoesDoRegistro(item, korva::dataset::UpdateKind::Insert, campos, {}, atuais))
        historico.push_back(std::move(linha));
}

// The first description of the form "CÓPIA [n ]DE <original>" (in the
// session's language) that no mix
// bears yet; after many tries, the last one tried (names need not be unique).
std::string descricaoLivre(const std::string& original) {
    Query conta("Data_Base");
    conta.setSql(D4_ContaDescricao());
    std::string candidata;
    // Order 1 carries no number, so "CÓPIA DE X" is tried first, then "CÓPIA 2 DE X", up to 99.
    for (int ordem = 1; ordem <= 99; ++ordem) {
        candidata = descricaoCopia(original, ordem, korva::widgets::Application::instance().languages().active());
        conta.close();
        conta.paramByName("DESCRICAO").value = candidata;
        conta.open();
        if (conta.fieldByName("QUANTIDADE").asInteger() == 0) break;
    }
    return candidata;
}

// Keeps Duplicar enabled exactly while New (the insert right) and Alter (a
// current mix) are: the list sets those two on every change of either.
class EstadoDuplica : public QObject {
public:
    EstadoDuplica(TF_MixCorte& form, korva::widgets::ToolButton* botao, QAction* item)
        : QObject(&form), form_(form), botao_(botao), item_(item) {
        form.B_Novo->installEventFilter(this);
        form.B_Altera->installEventFilter(this);
        // Sets the starting state, for which no event arrives.
        atualiza();
    }

    void atualiza() {
        const bool pode = form_.B_Novo->isEnabled() && form_.B_Altera->isEnabled();
        botao_->setEnabled(pode);
        item_->setEnabled(pode);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends EnabledChange after the state has changed, so isEnabled already gives the new
        // value. The event still goes on to the base class and is not swallowed.
        if (event->type() == QEvent::EnabledChange) atualiza();
        return QObject::eventFilter(watched, event);
    }

private:
    TF_MixCorte& form_;
    korva::widgets::ToolButton* botao_;
    QAction* item_;
};

// Two sheets, one over the other: a copy.
QIcon glifoCopia() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.2));
    // The second sheet is drawn last and filled white, so it hides a corner of the first. It ends
    // at 20.5 by 22.5, inside the 24 by 24 pixmap.
    for (const QPointF origem : {QPointF(2.5, 1.5), QPointF(8.5, 7.5)}) {
        const QRectF folha(origem, QSizeF(12, 15));
        p.setBrush(Qt::white);
        p.drawRect(folha);
        for (int linha = 1; linha <= 3; ++linha)
            p.drawLine(QPointF(folha.left() + 3, folha.top() + 3.5 * linha),
                       QPointF(folha.right() - 3, folha.top() + 3.5 * linha));
    }
    return QIcon(pm);
}

void duplicaCorrente(TF_MixCorte& form, QObject* sender) {
    Query& lista = *form.MainTable;
    // As a disabled button: nothing without a current mix or the right.
    if (form.NoInsert() || !lista.active() || lista.isEmpty()) return;
    // The copy is already saved when this returns, so a failure further down does not undo it; the
    // message below therefore gives the new key.
    const std::int64_t novo = duplicaMix(lista.fieldByName("ID_MIX_CORTE").asInteger());
    // The list is read again so that it holds the copy, which then opens in
    // the editor as Alter opens any mix.
    form.B_LocalizaClick(sender);
    if (!lista.locate({"ID_MIX_CORTE"}, {Variant(novo)}))
        throw korva::dataset::DatasetError(
            emLingua({QStringLiteral("O mix de corte %1 foi gravado, mas não aparece na lista. Use \"Localiza\"."),
                      QStringLiteral("El mix de corte %1 fue grabado, pero no aparece en la lista. Use \"Localiza\"."),
                      QStringLiteral("Cut mix %1 was saved but is not in the list. Use \"Localiza\".")})
                .arg(novo)
                .toStdString());
    form.B_AlteraClick(sender);
}

}  // namespace

// Keeps the name within limite bytes, not characters, by shortening the original and sparing the
// prefix. "CÓPIA DE " takes 10 bytes, as Ó takes two. With limite 12, 2 bytes remain; cutting
// "Ação" there would split ç, so the result is "CÓPIA DE A".
std::string descricaoCopia(const std::string& original, int ordem, korva::widgets::Language lingua,
                           std::size_t limite) {
    using korva::widgets::Language;
    const char* copia = lingua == Language::English ? "COPY" : lingua == Language::Spanish ? "COPIA" : "CÓPIA";
    const char* de = lingua == Language::English ? "OF" : "DE";
    const std::string prefixo =
        std::string(copia) + (ordem <= 1 ? std::string() : " " + std::to_string(ordem)) + " " + de + " ";
    // Nothing of the original fits here, and returning now keeps the unsigned subtraction below
    // from wrapping round.
    if (prefixo.size() >= limite) return prefixo.substr(0, inicioDeCaractere(prefixo, limite));
    const std::size_t cabe = limite - prefixo.size();
    if (original.size() <= cabe) return prefixo + original;
    return prefixo + original.substr(0, inicioDeCaractere(original, cabe));
}

std::int64_t duplicaMix(std::int64_t idMix) {
    Query mestre("Data_Base");
    mestre.setSql(D1_MixCorte());
    std::int64_t novo = 0;
    // Asked before the transaction, where a failed look at the history table cannot spoil it.
    const bool manterHistorico = historicoMantido(mestre.database());
    korva::dataset::runInTransaction(mestre.database(), [&] {
        mestre.paramByName("ID_MIX_CORTE").value = idMix;
        mestre.open();
        if (mestre.isEmpty()) throw korva::dataset::DatasetError(mixExcluido(idMix) + " Use \"Localiza\".");
        Query origens("Data_Base");
        origens.setSql(D2_OrigensDoMix());
        origens.paramByName("ID_MIX_CORTE").value = idMix;
        origens.open();
        Query derivados("Data_Base");
        derivados.setSql(D3_DerivadosDoMix());
        derivados.paramByName("ID_MIX_CORTE").value = idMix;
        derivados.open();
        // Both sets are held in memory before the first insert. The at(n) positions used below
        // follow the column order of D2 and D3, so a change to those statements must be matched
        // here.
        const auto linhasOrigem = linhas(origens);
        const auto linhasDerivado = linhas(derivados);
        const std::string descricao = descricaoLivre(mestre.fieldByName("DESCRICAO").asString());

        // Every row of the copy is written here, in this transaction, with
        // its history.
        std::vector<Alteracao> historico;
        // One call writes a row and notes it from the same values, so the history cannot differ
        // from what was inserted.
        auto grava = [&](const std::vector<std::string>& sql, ItemHistorico item, const Valores& valores) {
            executa(sql, valores);
            anota(historico, item, valores);
        };
        // The new mix key is taken first because the source and derived rows carry it too.
        novo = proximaChave(kSqMixCorte);
        grava(S3_InsereMixCorte(), ItemHistorico::Mix,
              {{"ID_MIX_CORTE", novo},
               {"DESCRICAO", descricao},
               {"FORMA_PESAGEM", mestre.fieldByName("FORMA_PESAGEM").value()},
               {"INCLUIR_ETIQUETAS_IRMAS", mestre.fieldByName("INCLUIR_ETIQUETAS_IRMAS").value()},
               {"LEITURA_ENTRADA", mestre.fieldByName("LEITURA_ENTRADA").value()}});
        // Only the product comes from the row read: the row's own key is new and the mix key is
        // the copy's.
        for (const auto& o : linhasOrigem)
            grava(S7_InsereOrigem(), ItemHistorico::Origem,
                  {{"ID_MIX_CORTE_ORIGEM", proximaChave(kSqMixCorteOrigem)},
                   {"ID_MIX_CORTE", novo},
                   {"SEQUENCIAL_PRODUTO", o.at(1)}});
        for (const auto& d : linhasDerivado)
            grava(S11_InsereDerivado(), ItemHistorico::Derivado,
                  {{"ID_MIX_CORTE_DERIVADO", proximaChave(kSqMixCorteDerivado)},
                   {"ID_MIX_CORTE", novo},
                   {"SEQUENCIAL_PRODUTO", d.at(1)},
                   {"REUTILIZA_ETIQUETA", d.at(2)},
                   {"PERCENTUAL_PESO_ENTRADA", d.at(3)},
                   {"PALETIZAR", d.at(4)},
                   {"ID_MODELO_PALLET", d.at(5)}});
        // Must stay inside this block, because registraHistorico throws outside a transaction.
        if (manterHistorico) registraHistorico(mestre.database(), novo, descricao, historico);
    });
    return novo;
}

void instalaDuplicaMix(TF_MixCorte& form) {
    auto* botao = new korva::widgets::ToolButton(QStringLiteral("&Duplicar"), form.ToolBar1);
    botao->setObjectName(QStringLiteral("B_Duplica"));
    botao->setHint(QStringLiteral("Cria uma cópia do mix corrente, com os seus produtos"));
    botao->setGlyph(glifoCopia());
    // indexOf gives -1 for a widget not in the layout, which would put the button first. With
    // another kind of layout the button is not inserted at all.
    if (auto* barra = qobject_cast<QHBoxLayout*>(form.ToolBar1->layout()))
        barra->insertWidget(barra->indexOf(form.B_Exclui) + 1, botao);
    botao->OnClick = [&form, botao] { duplicaCorrente(form, botao); };

    // The menu item and Ctrl+D click the button, so all three ways share one OnClick.
    QAction* item = form.PopupMenu1->addItem(QStringLiteral("Duplica1"), QStringLiteral("&Duplicar"),
                                             QKeySequence(Qt::CTRL | Qt::Key_D), [botao] { botao->click(); });
    // addItem has already placed the item in the menu, so it is taken out and put back just before
    // N1.
    form.PopupMenu1->removeAction(item);
    form.PopupMenu1->insertAction(form.N1, item);

    // English keeps P for Print: Alt+U here.
    auto& textos = *form.siLang_F_EntryGrid5;
    // Texts are stored under the object names set above, in the order Portuguese, Spanish,
    // English; renaming the button or item means changing these keys too.
    textos.setCaption(QStringLiteral("B_Duplica"), {"&Duplicar", "&Duplicar", "D&uplicate"});
    textos.setCaption(QStringLiteral("Duplica1"), {"&Duplicar", "&Duplicar", "D&uplicate"});
    textos.setHint(QStringLiteral("B_Duplica"), {"Cria uma cópia do mix corrente, com os seus produtos",
                                                 "Crea una copia del mix actual, con sus productos",
                                                 "Makes a copy of the current mix, with its products"});
    textos.apply(textos.language());
    // The form is its QObject parent and deletes it, so no pointer is kept here.
    new EstadoDuplica(form, botao, item);
}

}  // namespace korva::cutmix
