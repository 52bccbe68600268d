#pragma once
// Texts of the windows and messages added to the cut-mix screens, in the
// session's language (the original's own texts keep theirs).

#include <cstdint>
#include <string>

#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::cutmix {

// The session's language.
inline korva::widgets::Language idiomaAtivo() { return korva::widgets::Application::instance().languages().active(); }

inline QString emLingua(const korva::widgets::Texts& t) { return t.in(idiomaAtivo()); }

// The same as UTF-8, for the message of an exception.
inline std::string emLinguaUtf8(const korva::widgets::Texts& t) { return emLingua(t).toStdString(); }

// "Cut mix ID no longer exists: another user deleted it.", for a mix that
// went between reading the list and acting on it.
inline std::string mixExcluido(std::int64_t id) {
    return emLingua({QStringLiteral("O mix de corte %1 não existe mais: outro usuário o excluiu."),
                     QStringLiteral("El mix de corte %1 ya no existe: otro usuario lo eliminó."),
                     QStringLiteral("Cut mix %1 no longer exists: another user deleted it.")})
        .arg(id)
        .toStdString();
}

}  // namespace korva::cutmix
