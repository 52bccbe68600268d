#pragma once
// TF_Global_Form5: the root of the framework's simple screens. Layout only:
// the white tool strip across the top and a client area below it.

#include <QString>

#include "korva/framework/toolbar_strip.h"
#include "korva/widgets/form.h"

namespace korva::widgets {
class Bevel;
class Panel;
class ToolBar;
}  // namespace korva::widgets

namespace korva::framework {

class TF_Global_Form5 : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    korva::widgets::Panel* Panel_ToolBar;
    korva::widgets::Bevel* Bevel_Panel;
    korva::widgets::Panel* Panel_TopToolBar;
    korva::widgets::ToolBar* ToolBar1;
    QWidget* Panel_Separator_1;

    // Where a screen puts its own controls (it gives it a layout).
    QWidget* clientArea() const { return client_; }

private:
    QWidget* client_;
};

}  // namespace korva::framework
