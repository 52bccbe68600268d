#pragma once
// The error dialog's two pictures, drawn in code: a soft background with a
// frame (the window has no border of its own) and the message icon.

#include <QPixmap>

namespace korva::shell::artwork {

QPixmap errorBackground(int width, int height);
QPixmap errorIcon(int width, int height);

}  // namespace korva::shell::artwork
