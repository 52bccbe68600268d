/*
 * Checks that a TranslationTable linked to a LanguageDispatcher puts its form's captions into the
 * active language, both when it is linked and at each later change. The cells run Portuguese,
 * Spanish, English, and an empty one falls back to Portuguese. Each test has its own dispatcher
 * and deletes its forms before that goes out of scope.
 */
#include <QLabel>

#include <gtest/gtest.h>

#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"
#include "korva/widgets/translation.h"

namespace korva::widgets {
namespace {

// A browse-like form with its translation table, as screens build it.
Form* makeForm(LanguageDispatcher& dispatcher) {
    auto* form = Application::instance().createForm<Form>();
    form->setObjectName("F_EntryGrid5");
    form->setCaption("Produto Mix");
    auto* bar = form->make<ToolBar>(nullptr, "ToolBar1");
    bar->addButton("B_Novo", "&Novo", "Cria um novo registro");
    bar->addButton("B_Filtro", "&Filtro", "Filtra os dados");
    auto* menu = form->make<PopupMenu>(nullptr, "PopupMenu1");
    menu->addItem("Sair1", "&Sair", QKeySequence("Alt+F4"), nullptr);
    // The form owns the table, so deleting the form also ends the table's link to the dispatcher.
    auto* table = new TranslationTable(form);
    table->setObjectName("siLang_F_EntryGrid5");
    table->setCaption("B_Novo", {"&Novo", "&Nuevo", "&New"});
    table->setCaption("B_Filtro", {"&Filtro", "", "&Filter"});
    table->setCaption("Sair1", {"&Sair", "&Salir", "E&xit"});
    // IDS_0 names no component; code fetches such a text with string().
    table->setString("IDS_0", {"Listagem ", "Listado", "Report"});
    // Linked last, when the cells are filled, because linking already applies the active language.
    table->link(dispatcher);
    return form;
}

// Goes through componentCaption so that tool buttons and menu items can be read alike.
QString caption(Form* f, const char* name) { return componentCaption(f->component(name)); }

TEST(Translation, SwitchesOpenFormsAndFormsCreatedLater) {
    LanguageDispatcher dispatcher;
    Form* open = makeForm(dispatcher);
    open->showForm();
    dispatcher.setActive(Language::English);
    EXPECT_EQ(caption(open, "B_Novo"), "&New");
    EXPECT_EQ(caption(open, "Sair1"), "E&xit");
    EXPECT_EQ(open->component<TranslationTable>("siLang_F_EntryGrid5")->string("IDS_0"), "Report");

    dispatcher.setActive(Language::Spanish);
    // Built while Spanish is active and with no switch afterwards, so linking alone has to
    // translate it.
    Form* later = makeForm(dispatcher);
    for (Form* f : {open, later}) {
        EXPECT_EQ(caption(f, "B_Novo"), "&Nuevo");
        EXPECT_EQ(caption(f, "B_Filtro"), "&Filtro");  // empty cell: Portuguese
        EXPECT_EQ(f->caption(), "Produto Mix");        // no entry: untouched
    }
    dispatcher.setActive(Language::Portuguese);
    EXPECT_EQ(caption(later, "B_Novo"), "&Novo");
    delete open;
    dispatcher.setActive(Language::English);  // a deleted form is simply gone
    EXPECT_EQ(caption(later, "Sair1"), "E&xit");
    delete later;
}

TEST(Translation, AFormsTableLeavesTheFormsItOwnsAlone) {
    LanguageDispatcher dispatcher;
    auto* browse = Application::instance().createForm<Form>();
    // The editor is a child of browse and has a B_Novo of its own. A search through all
    // descendants would meet that one first, so both the table and component() must stop at
    // components that belong to browse itself.
    auto* editor = new Form(browse);  // owned first, as a browse owns its editor
    auto* editorButton = editor->make<ToolBar>(nullptr, "ToolBar1")->addButton("B_Novo", "&Novo");
    auto* browseButton = browse->make<ToolBar>(nullptr, "ToolBar1")->addButton("B_Novo", "&Novo");
    auto* table = new TranslationTable(browse);
    table->setCaption("B_Novo", {"&Novo", "&Nuevo", "&New"});
    table->link(dispatcher);
    dispatcher.setActive(Language::English);
    EXPECT_EQ(editorButton->text(), "&Novo");
    EXPECT_EQ(browseButton->text(), "&New");
    EXPECT_EQ(browse->component<ToolButton>("B_Novo"), browseButton);
    // Deletes the editor as well, since browse is its parent.
    delete browse;
}

// Numbers 2 and 3 are Spanish and English. An unknown number gives Portuguese instead of an error.
TEST(Translation, LanguageNumbersOutsideTheThreeArePortuguese) {
    EXPECT_EQ(languageFromNumber(2), Language::Spanish);
    EXPECT_EQ(languageFromNumber(3), Language::English);
    EXPECT_EQ(languageFromNumber(0), Language::Portuguese);
    EXPECT_EQ(languageFromNumber(7), Language::Portuguese);
}

TEST(Translation, MessageCaptionsFromALinkedTableOverrideTheBuiltIns) {
    LanguageDispatcher dispatcher;
    // No table is linked yet, so this is the built-in caption.
    EXPECT_EQ(dispatcher.messageCaption("Yes"), "&Sim");
    auto* form = Application::instance().createForm<Form>();
    auto* table = new TranslationTable(form);
    // Only the Portuguese cell is filled. Under English the empty cell falls back to it, and that
    // still wins over the built-in caption; "Warning" has no entry and keeps the built-in one.
    table->setMessageCaption("Yes", {"&Yes", "", ""});
    table->link(dispatcher);
    dispatcher.setActive(Language::English);
    EXPECT_EQ(dispatcher.messageCaption("Yes"), "&Yes");
    EXPECT_EQ(dispatcher.messageCaption("Warning"), "Warning");
    delete form;
}

}  // namespace
}  // namespace korva::widgets
