/*
 * Puts the re-read of cut-off lists on a zero-delay timer, with a flag that lets one queued pass
 * serve the errors reported before it runs. The pass ends in a notice in the active language or,
 * when no list was reread, in the error that queued it.
 */
#include "interrupted_lists.h"

#include <QCoreApplication>
#include <QTimer>

#include "korva/dataset/database.h"
#include "korva/widgets/application.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::widgets::detail {

namespace {

const Texts kListReadAgain{
    QStringLiteral("A leitura da lista foi interrompida (a conexão com o servidor caiu ou a transação foi "
                   "desfeita). A lista foi lida novamente; confira a linha em que está."),
    QStringLiteral("La lectura de la lista se interrumpió (se cayó la conexión con el servidor o se deshizo la "
                   "transacción). La lista se leyó de nuevo; verifique la línea en que está."),
    QStringLiteral("Reading the list was interrupted (the connection to the server dropped or the transaction was "
                   "rolled back). The list has been read again; check the row you are on."),
};

// One re-read for a burst of errors: a grid meets the cut-off at every row it
// paints.
bool g_pending = false;

}  // namespace

bool rereadListsLater(std::exception_ptr error) {
    if (g_pending) return true;
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    g_pending = true;
    QTimer::singleShot(0, app, [error] {
        // Lowered before the work, so an error met during the re-read, or while the message box
        // runs its event loop, can queue a new pass.
        g_pending = false;
        std::size_t reread = 0;
        // When the re-read itself fails, neither the notice nor the original error follows.
        if (!runGuarded([&] { reread = korva::dataset::Database::rereadInterruptedLists(); })) return;
        auto& application = Application::instance();
        if (reread == 0) {
            application.handleException(error, false);
            return;
        }
        runGuarded(
            [&] { MessageDlg(application.inActiveLanguage(kListReadAgain), MsgKind::Information, MsgButton::OK); });
    });
    return true;
}

}  // namespace korva::widgets::detail
