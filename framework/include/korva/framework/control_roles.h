#pragma once
// The roles the framework's rules speak of, mapped onto the widget layer's
// classes: the speed button, the popup-menu item, the classic data grid, the
// memo and the data-aware edit. Two kinds of test: "is one" (subclasses
// count, as the keyboard handling wants) and "is exactly one" (the read-only
// pass touches the base classes only, never a subclass).

class QObject;
class QWidget;

namespace korva::framework {

bool isMemo(const QObject* control);         // multi-line text, any descendant
bool isClassicGrid(const QObject* control);  // subclasses included
bool isDataEdit(const QObject* control);     // subclasses included

bool isExactlySpeedButton(const QObject* component);
bool isExactlyMenuItem(const QObject* component);
bool isExactlyClassicGrid(const QObject* component);

// Classic grid operations (no-ops on anything else); columns count the
// visible ones, from 0.
int gridSelectedColumn(const QWidget* grid);
int gridColumnCount(const QWidget* grid);
void setGridSelectedColumn(QWidget* grid, int column);
bool gridReadOnly(const QWidget* grid);
void setGridReadOnly(QWidget* grid, bool readOnly);

}  // namespace korva::framework
