#pragma once
// F_Erro: the library's handler for every error that no screen caught. An
// accounting error ("CTB_ONLINE" in its message) records, shows and clears
// the accounting inconsistencies; any other error is shown, in the words the
// database's korva.pkg_erro.mensagem_erro gives for it, in a small borderless
// window whose context menu copies the shown and the technical text.

#include <exception>

#include <QString>

#include "korva/widgets/form.h"
#include "korva/widgets/translation.h"

class QLabel;
class QObject;
class QPlainTextEdit;

namespace korva::widgets {
class PopupMenu;
class ToolButton;
}  // namespace korva::widgets

namespace korva::shell {

// What the window says, in LANGUAGE, of an error that tells the connection to
// the server is gone (ORA-03113 lost, ORA-03114 not connected), when the
// server is not there to word it; empty for any other error.
QString textoSemServidor(const QString& mensagem, korva::widgets::Language language);

class TF_Erro : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    // The application's exception handler. Returns when the window (or the
    // inconsistency form) has been closed. Never throws.
    void Translate(QObject* Sender, const std::exception& E);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    static constexpr const char* kAccountingTag = "CTB_ONLINE";

private:
    void buildComponents();
    void caminhoContabil(const QString& mensagem);
    void caminhoNormal(const QString& mensagem);
    void mostraInconsistencias();
    void mostra(const QString& texto);

    QString sMensagemTecnica;

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    korva::widgets::ToolButton* SpeedButton1 = nullptr;
    korva::widgets::PopupMenu* PopupMenu1 = nullptr;
};

}  // namespace korva::shell
