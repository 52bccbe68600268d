#pragma once
// The cut-mix browse on a demo plant, signed in as a user of F_MixCorte, with
// helpers to drive its editor and the product search through their windows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "korva/cutmix/mix_corte.h"
#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/teste_corte_janela.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "gui_plant_fixture.h"
#include "gui_support.h"

namespace korva::cutmix::test {

using korva::testsupport::pump;

// Answers message boxes from a queue; when it runs out, confirmations get
// No and the rest OK. Every request is kept.
class Answers : public korva::testsupport::Answers {
public:
    explicit Answers(std::vector<korva::widgets::MsgButton> queue = {})
        : korva::testsupport::Answers(std::move(queue), [](const korva::widgets::MessageRequest& r) {
              return r.kind == korva::widgets::MsgKind::Confirmation ? korva::widgets::MsgButton::No
                                                                     : korva::widgets::MsgButton::OK;
          }) {}
};

// The window of class J named NOME shown now, or null.
template <class J>
J* janelaAberta(const char* nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible()) return qobject_cast<J*>(w);
    return nullptr;
}

// Runs STEP in the window of class J named NOME once ABRE shows it (modally),
// and closes it if STEP left it open; false when no such window came.
template <class J>
bool naJanela(const char* nome, const std::function<void()>& abre, const std::function<void(J&)>& step) {
    bool veio = false;
    korva::testsupport::whenShown([&] {
        J* j = janelaAberta<J>(nome);
        if (!j) return;
        veio = true;
        korva::widgets::runGuarded([&] { step(*j); });
        if (j->isVisible()) j->QDialog::done(0);
    });
    abre();
    pump();
    if (!veio) QApplication::processEvents();  // the timer that found nothing
    return veio;
}

class MixTest : public GuiPlantTest {
protected:
    void TearDown() override;

    // Signs USER in on F_MixCorte, creates the browse and shows it.
    TF_MixCorte& abre(const std::string& user = "ADMIN");
    TF_MixCorteDetalhe& editor() { return *browse->F_MixCorteDetalhe; }
    korva::dataset::Query& lista() { return *browse->MainTable; }

    // Runs STEP inside the editor that BUTTON opens; STEP should leave it
    // closed (a test failure otherwise, and the editor is closed for it).
    void comEditor(QAbstractButton* button, const std::function<void()>& step);
    // Alter on mix ID.
    void alteraMix(int id, const std::function<void()>& step);
    // Tries to close the editor as the user would (Sair); true when it closed.
    bool fecha();

    // The next product search picks the product SEQUENCIAL (or cancels with
    // nothing) and keeps the text it was given.
    void respondePesquisa(std::optional<std::int64_t> sequencial);
    std::string ultimaPesquisa;

    // A CCO product that is not yet an origin product of mix ID.
    std::int64_t produtoCco(int idMix);
    // Replaces the derived rows of mix ID with PERCENTS (not palletised, "Imprimir").
    void derivadosCom(int idMix, const std::vector<const char*>& percents);

    int conta(const std::string& table, const std::string& where);
    // Runs SQL on a connection of its own and commits it, as another
    // workstation would: the error it got, or "" when it was written.
    std::string outraEstacao(const std::string& sql);
    // First column of the first row as another workstation reads it now.
    std::string lidoPorOutraEstacao(const std::string& sql);
    std::string db(const std::string& sql) { return hostQuery(sql); }

    TF_MixCorte* browse = nullptr;
};

// Presses and releases KEY on ALVO, as the keyboard would, and lets the
// events it causes run.
inline void tecla(QWidget* alvo, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {}) {
    ASSERT_NE(alvo, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, mods, texto);
    QApplication::sendEvent(alvo, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, texto);
    QApplication::sendEvent(alvo, &up);
    korva::testsupport::pump();
}

// Closes the editor whatever it holds, asking nothing.
inline void forcaFechar(TF_MixCorteDetalhe& e) { e.QDialog::done(0); }

// Types TEXT into the edit as the user would, in one go.
inline void digita(QLineEdit* e, const char* texto) {
    e->setText(QString::fromUtf8(texto));
    Q_EMIT e->textEdited(e->text());
}

// Types TEXT into the editor's description.
inline void digita(TF_MixCorteDetalhe& e, const char* texto) {
    e.edtDescricao->setFocus();
    e.edtDescricao->setText(QString::fromUtf8(texto));
    Q_EMIT e.edtDescricao->textEdited(QString::fromUtf8(texto));
}

// One column of a window's table, top to bottom.
inline std::vector<std::string> coluna(TabelaTeste& g, const char* caption) {
    std::vector<std::string> out;
    for (int r = 0; r < g.gridRowCount(); ++r) {
        g.setGridRow(r);
        out.push_back(g.gridCellText(QString::fromUtf8(caption)).toStdString());
    }
    return out;
}

}  // namespace korva::cutmix::test
