/*
 * Builds the white toolbar strip that forms place at their top, and gives a form its caption, font
 * and colours. The strip is stacked as top margin, toolbar, free space and bevel.
 */
#include "korva/framework/toolbar_strip.h"

#include <QVBoxLayout>

#include "korva/widgets/controls.h"

namespace korva::framework {

using korva::widgets::Bevel;
using korva::widgets::Panel;
using korva::widgets::ToolBar;

ToolbarStrip buildToolbarStrip(QWidget* parent, int height) {
    ToolbarStrip s;
    s.panel = new Panel(parent);
    s.panel->setObjectName("Panel_ToolBar");
    s.panel->setColor(Qt::white);
    s.panel->setFixedHeight(height);

    s.topMargin = new Panel(s.panel);
    s.topMargin->setObjectName("Panel_TopToolBar");
    s.topMargin->setColor(Qt::white);
    s.topMargin->setFixedHeight(5);

    s.toolBar = new ToolBar(s.panel);
    s.toolBar->setObjectName("ToolBar1");
    s.toolBar->setFixedHeight(30);

    s.bevel = new Bevel(s.panel);
    s.bevel->setObjectName("Bevel_Panel");

    auto* layout = new QVBoxLayout(s.panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(s.topMargin);
    layout->addWidget(s.toolBar);
    // Takes up the height left over, which keeps the bevel on the strip's bottom edge.
    layout->addStretch(1);
    layout->addWidget(s.bevel);
    return s;
}

void applyScreenFace(QWidget* form, const QString& caption) {
    form->setWindowTitle(caption);
    QFont f(QStringLiteral("MS Sans Serif"));
    // A size in pixels does not follow the screen's DPI as a point size would.
    f.setPixelSize(11);
    form->setFont(f);
    QPalette p = form->palette();
    // The window background takes the palette's own button colour, so it follows the active style.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    p.setColor(QPalette::WindowText, Qt::black);
    form->setPalette(p);
}

}  // namespace korva::framework
