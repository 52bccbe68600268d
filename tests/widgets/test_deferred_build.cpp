#include <QLabel>

#include <gtest/gtest.h>

#include "korva/widgets/deferred_build.h"
#include "korva/widgets/form.h"
#include "support.h"

namespace korva::widgets {
namespace {

// A window whose one label is made lazily, counting its builds.
struct LazyForm {
    Form* form = new Form(nullptr);
    int builds = 0;
    LazyForm() {
        form->setObjectName(QStringLiteral("F_Lazy"));
        deferBuild(form, [this] {
            ++builds;
            auto* label = new QLabel(QStringLiteral("feito"), form);
            label->setObjectName(QStringLiteral("lblFeito"));
        });
    }
    ~LazyForm() { delete form; }
};

// Qt polishes every widget it made, hidden windows too, once the event loop
// runs: that alone must not make the components of a window nobody opened.
TEST(DeferredBuild, EventLoopAloneBuildsNothing) {
    LazyForm lazy;
    test::pump();
    lazy.form->ensurePolished();
    EXPECT_EQ(lazy.builds, 0);
    EXPECT_EQ(lazy.form->findChild<QLabel*>(), nullptr);
}

TEST(DeferredBuild, BuiltOnceOnFirstUse) {
    struct Case {
        const char* name;
        std::function<void(Form&)> firstUse;
    };
    const Case cases[] = {
        {"shown", [](Form& f) { f.show(); }},
        {"component looked up", [](Form& f) { EXPECT_NE(findComponent(&f, QStringLiteral("lblFeito")), nullptr); }},
        {"ensureBuilt", [](Form& f) { ensureBuilt(&f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LazyForm lazy;
        c.firstUse(*lazy.form);
        EXPECT_EQ(lazy.builds, 1);
        lazy.form->hide();
        lazy.form->show();
        ensureBuilt(lazy.form);
        EXPECT_EQ(lazy.builds, 1);
        EXPECT_TRUE(lazy.form->findChild<QLabel*>(QStringLiteral("lblFeito"))->isVisible());
    }
}

}  // namespace
}  // namespace korva::widgets
