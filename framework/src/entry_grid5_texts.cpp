// The browse form's translation table: captions of its buttons and menu
// items, the listing title and the standard message-box captions.
#include "korva/framework/entry_grid5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::framework {

using korva::widgets::Texts;

// Fills the table from the button rows, then the menu items, loose strings and message-box
// captions, and links it to the application's languages last. Each call allocates a new table and
// overwrites the member, so it is meant to run once per form.
void TF_EntryGrid5::buildTranslations() {
    siLang_F_EntryGrid5 = new korva::widgets::TranslationTable(this);
    siLang_F_EntryGrid5->setObjectName("siLang_F_EntryGrid5");
    auto& t = *siLang_F_EntryGrid5;
    // Each row is a button name without its B_ prefix, then the texts in the order Portuguese,
    // Spanish, English.
    const std::pair<const char*, Texts> captions[] = {
        {"Novo", {"&Novo", "&Nuevo", "&New"}},         {"Altera", {"&Altera", "&Edita", "&Edit"}},
        {"Exclui", {"&Exclui", "&Borra", "&Delete"}},  {"Localiza", {"&Localiza", "En&contra", "&Find"}},
        {"Filtro", {"&Filtro", "&Filtro", "&Filter"}}, {"Print", {"&Imprime", "&Imprime", "&Print"}},
        {"Sair", {"&Sair", "&Salir", "E&xit"}},
    };
    for (const auto& [name, texts] : captions) t.setCaption(QStringLiteral("B_") + QLatin1String(name), texts);
    // Menu items borrow a button's row, so both carry the same text: Altera1 finds Altera and gets
    // &Altera, &Edita, &Edit. Imprime1 has to point at Print, the name of that row. A button name
    // with no row in captions would set nothing and raise no error.
    for (const auto& [item, button] : {std::pair{"Novo1", "Novo"},
                                       {"Altera1", "Altera"},
                                       {"Exclui1", "Exclui"},
                                       {"Filtro1", "Filtro"},
                                       {"Imprime1", "Print"},
                                       {"Sair1", "Sair"}})
        for (const auto& [name, texts] : captions)
            if (qstrcmp(name, button) == 0) t.setCaption(QLatin1String(item), texts);

    t.setString("IDS_0", {"Listagem ", "Listado", "Report"});

    const std::pair<const char*, Texts> messages[] = {
        {"Abort", {"&Aborta", "", "&Abort"}},
        {"All", {"&All", "", "&All"}},
        {"Cancel", {"Cancela", "Cancela", "Cancel"}},
        {"Confirm", {"Confirmação", "", "Confirm"}},
        {"Error", {"Erro", "Error", "Error"}},
        {"Help", {"&Help", "", "&Help"}},
        {"Ignore", {"&Ignore", "", "&Ignore"}},
        {"Information", {"Informação", "Informacíon", "Information"}},
        {"No", {"&Não", "&No", "&No"}},
        {"No To All", {"N&o to All", "", "N&o to All"}},
        {"OK", {"OK", "OK", "OK"}},
        {"Retry", {"&Retry", "", "&Retry"}},
        {"Warning", {"Advertência", "", "Warning"}},
        {"Yes", {"&Sim", "&Si", "&Yes"}},
        {"Yes To All", {"Yes to &All", "", "Yes to &All"}},
    };
    // The keys must stay plain ASCII, since QLatin1String reads one character per byte; accents
    // belong in the texts.
    for (const auto& [key, texts] : messages) t.setMessageCaption(QLatin1String(key), texts);

    t.link(korva::widgets::Application::instance().languages());
}

}  // namespace korva::framework
