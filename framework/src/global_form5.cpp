/*
 * Builds the common frame of a screen: a toolbar strip on top and an empty client area below it
 * for derived forms to fill. The strip's parts are copied into members so that derived
 * constructors can add their buttons to the toolbar.
 */
#include "korva/framework/global_form5.h"

#include <QVBoxLayout>

#include "korva/widgets/controls.h"

namespace korva::framework {

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : Form(owner) {
    setObjectName("F_Global_Form5");
    applyScreenFace(this, QStringLiteral("<Inserir um Título>"));
    // Fixed single border: no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const ToolbarStrip strip = buildToolbarStrip(this);
    Panel_ToolBar = strip.panel;
    Bevel_Panel = strip.bevel;
    Panel_TopToolBar = strip.topMargin;
    ToolBar1 = strip.toolBar;
    Panel_Separator_1 = ToolBar1->addSeparator("Panel_Separator_1", 1);
    Panel_Separator_1->setFixedHeight(26);

    client_ = new QWidget(this);
    client_->setObjectName("ClientArea");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    // Only the client area has a stretch factor; the strip's height is fixed, so resizing goes to
    // the client.
    layout->addWidget(client_, 1);
}

}  // namespace korva::framework
