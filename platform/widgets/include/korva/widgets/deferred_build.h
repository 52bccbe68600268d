#pragma once
// A window whose components are made on first use rather than with the
// window: a hidden window that may never be shown (the error dialog, made at
// start-up for the error that may never come) costs only its own object.

#include <functional>

class QObject;

namespace korva::widgets {

// BUILD makes WINDOW's components; it runs once, the first time the window
// is about to be shown (Form::setVisible), a component of it is looked up by name
// (Form::component, scripts), or ensureBuilt is called.
void deferBuild(QObject* window, std::function<void()> build);

// Runs WINDOW's deferred build now if it has not run; nothing otherwise.
void ensureBuilt(const QObject* window);

}  // namespace korva::widgets
