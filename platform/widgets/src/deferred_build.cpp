#include "korva/widgets/deferred_build.h"

#include <QHash>
#include <QObject>

namespace korva::widgets {

namespace {

// Never destroyed, for the same reason as the attached menus: windows may go
// after the static objects, when a host skipped the library's exit call.
QHash<const QObject*, std::function<void()>>& pending() {
    static auto* builds = new QHash<const QObject*, std::function<void()>>;
    return *builds;
}

}  // namespace

void deferBuild(QObject* window, std::function<void()> build) {
    pending().insert(window, std::move(build));
    QObject::connect(window, &QObject::destroyed, [window] { pending().remove(window); });
}

void ensureBuilt(const QObject* window) {
    auto it = pending().find(window);
    if (it == pending().end()) return;
    // Taken out first: the build may look its own components up.
    std::function<void()> build = std::move(it.value());
    pending().erase(it);
    build();
}

}  // namespace korva::widgets
