#pragma once
// The white strip across the top of every framework screen: a panel holding a
// top margin, the tool bar with the buttons and a bevel line underneath.

#include <QString>

class QWidget;

namespace korva::widgets {
class Bevel;
class Panel;
class ToolBar;
}  // namespace korva::widgets

namespace korva::framework {

struct ToolbarStrip {
    korva::widgets::Panel* panel = nullptr;      // Panel_ToolBar
    korva::widgets::Bevel* bevel = nullptr;      // Bevel_Panel
    korva::widgets::Panel* topMargin = nullptr;  // Panel_TopToolBar
    korva::widgets::ToolBar* toolBar = nullptr;  // ToolBar1
};

// Builds the strip inside PARENT (37 pixels high); the caller places it.
ToolbarStrip buildToolbarStrip(QWidget* parent, int height = 37);

// The face every framework screen shares: button-face background and the
// 8-point sans-serif font (11 pixels high).
void applyScreenFace(QWidget* form, const QString& caption);

}  // namespace korva::framework
