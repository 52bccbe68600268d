// The record editor's translation table: button and detail-menu captions,
// its two questions, and the message-box captions it ships with.
#include "korva/framework/detail_grid5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::framework {

using korva::widgets::Texts;

// Runs from the constructor after the toolbar and menus are built. Each text lists Portuguese,
// Spanish and English in that order, and a new entry must keep it.
void TF_DetailGrid5::buildTranslations() {
    // The form is the parent and so owns the table.
    siLang_F_DetailGrid5 = new korva::widgets::TranslationTable(this);
    siLang_F_DetailGrid5->setObjectName("siLang_F_DetailGrid5");
    auto& t = *siLang_F_DetailGrid5;
    // The keys are the object names given in buildToolbar and buildMenus; renaming a control there
    // means renaming its key here.
    t.setCaption("B_Novo", {"&Novo", "&Nuevo", "&New"});
    t.setCaption("B_Grava", {"&Grava", "", ""});
    t.setCaption("B_Sair", {"&Sair", "&Salir", "E&xit"});
    t.setCaption("Adiciona1", {"&Adiciona", "&Añade", "&Adds"});
    t.setCaption("Modifica1", {"&Modifica", "", ""});
    t.setCaption("Exclui1", {"&Exclui", "&Borra", "&Delete"});

    // ExcluiRegistro asks IDS_0 before a delete, and FormClose asks IDS_1 when changes are
    // unsaved.
    t.setString("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    t.setString("IDS_1",
                {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"});

    // As shipped: the platform's English captions in the first column only.
    const std::pair<const char*, const char*> messages[] = {
        {"Abort", "&Abort"},
        {"All", "&All"},
        {"Cancel", "Cancel"},
        {"Confirm", "Confirm"},
        {"Error", "Error"},
        {"Help", "&Help"},
        {"Ignore", "&Ignore"},
        {"Information", "Information"},
        {"No", "&No"},
        {"No To All", "N&o to All"},
        {"OK", "OK"},
        {"Retry", "&Retry"},
        {"Warning", "Warning"},
        {"Yes", "&Yes"},
        {"Yes To All", "Yes to &All"},
    };
    // The key stays the English name of the button or title; only the text beside it carries the
    // "&" accelerator.
    for (const auto& [key, text] : messages)
        t.setMessageCaption(QLatin1String(key), Texts{QString::fromLatin1(text), {}, {}});

    // Linked last, once all captions, strings and messages are in the table.
    t.link(korva::widgets::Application::instance().languages());
}

}  // namespace korva::framework
