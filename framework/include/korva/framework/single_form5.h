#pragma once
// TF_Single_Form5: base of simple single-window screens. Adds the exit button
// (Escape through the popup item Sair1) and Enter moving from field to field.
// A descendant that extends a handler overrides it and calls the base first.

#include <QChar>

#include "korva/framework/global_form5.h"

class QAction;

namespace korva::widgets {
class PopupMenu;
class ToolButton;
}  // namespace korva::widgets

namespace korva::framework {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);

    korva::widgets::ToolButton* B_Sair;
    korva::widgets::PopupMenu* PopupMenu3;
    QAction* Sair1;

    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormDestroy(QObject* sender);
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_SairClick(QObject* sender);
    virtual void Sair1Click(QObject* sender);
};

}  // namespace korva::framework
