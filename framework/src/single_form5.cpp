/*
 * Adds a way out to the common frame: a close button and a popup menu item on Escape. Both end in
 * the same handler, because the menu item clicks the button, which then closes the form. The
 * constructor also routes the form's events to the handler methods.
 */
#include "korva/framework/single_form5.h"

#include <QApplication>
#include <QStyle>

#include "korva/framework/enter_key.h"
#include "korva/widgets/controls.h"

namespace korva::framework {

using korva::widgets::PopupMenu;

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    setObjectName("F_Single_Form5");
    // Sizeable, system menu and minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    keyPreview = true;

    B_Sair = ToolBar1->addButton("B_Sair", "&Sair", "Fechar a tela", true);
    B_Sair->setGlyph(korva::widgets::standardGlyph(QStyle::SP_DialogCloseButton));
    ToolBar1->addStretch();
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };

    PopupMenu3 = make<PopupMenu>(nullptr, "PopupMenu3");
    // The lambda captures this and reads Sair1 when the item is triggered, by which time the
    // assignment on this line is done.
    Sair1 = PopupMenu3->addItem("Sair1", "&Sair", QKeySequence(Qt::Key_Escape), [this] { Sair1Click(Sair1); });
    PopupMenu3->attachTo(this);

    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { FormShow(this); };
    OnDestroy = [this] { FormDestroy(this); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(this, key); };
}

// Handles the events already queued before creation goes on.
void TF_Single_Form5::FormCreate(QObject*) { QApplication::processEvents(); }
void TF_Single_Form5::FormShow(QObject*) {}
void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& key) { handleEnterKey(*this, key, MemoEnter::NewLine); }

void TF_Single_Form5::B_SairClick(QObject*) { closeForm(); }

void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }

}  // namespace korva::framework
