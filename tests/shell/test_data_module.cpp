// The data module's picture of the company logo.
#include "korva/shell/data_module.h"
#include "korva/shell/shared_objects.h"
#include "shell_fixture.h"

using namespace korva::shell;

namespace {

// Checks that the logo lookup answers for whichever company the session holds at the moment of
// each call, giving a real picture when the stored bytes decode to one and an empty optional
// otherwise; every test relies on the session opened in SetUp.
class Logo : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startSession();
    }
};

TEST_F(Logo, TheCurrentCompanysLogoIsAPicture) {
    const auto logo = picture::RetornaLogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_FALSE(logo->isNull());
    EXPECT_GT(logo->width(), 0);
}

TEST_F(Logo, FollowsTheCompanyOfTheSession) {
    const auto first = picture::RetornaLogotipoEmpresa();
    DataModule_Library->SetEmpresa(2);
    const auto second = picture::RetornaLogotipoEmpresa();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
}

TEST_F(Logo, NothingWhenTheCompanyHasNoLogoOrItIsNoPicture) {
    plantSql("UPDATE KORVA_FIS__EMPRESA SET LOGOTIPO = NULL WHERE CODIGO_EMPRESA = 1");
    EXPECT_FALSE(picture::RetornaLogotipoEmpresa().has_value());
    // These bytes are present but decode to no picture, and callers get the same empty result as
    // for NULL.
    plantSql("UPDATE KORVA_FIS__EMPRESA SET LOGOTIPO = X'00010203' WHERE CODIGO_EMPRESA = 1");
    EXPECT_FALSE(picture::RetornaLogotipoEmpresa().has_value());
    DataModule_Library->SetEmpresa(99);
    EXPECT_FALSE(picture::RetornaLogotipoEmpresa().has_value());
}

}  // namespace
