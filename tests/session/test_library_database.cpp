#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/session/helpers.h"
#include "plant_fixture.h"

using namespace korva::session;

class OwnConnection : public PlantTest {
protected:
    // The library connecting by itself with its design-time parameters, as it
    // does when no host handle was adopted.
    void useOwnConnection(const std::string& defaultCompany, const std::string& rolePassword = kRolePassword) {
        library.reset();
        auto s = settings();
        library = std::make_unique<LibraryDatabase>(s, [rolePassword] { return rolePassword; });
        auto params = library->Database1().params();
        for (auto& p : params)
            if (p.rfind("DEFAULT COMPANY=", 0) == 0) p = "DEFAULT COMPANY=" + defaultCompany;
        library->Database1().setParams(params);
    }
};

TEST_F(OwnConnection, AfterConnectEnablesTheRoleAndSetsTheDefaultCompany) {
    useOwnConnection("2");
    EXPECT_EQ(RetornaEmpresa().toInt(), 2);
    EXPECT_TRUE(library->Database1().connected());
    EXPECT_FALSE(library->Database1().attached());
}

TEST_F(OwnConnection, ANonNumericDefaultCompanyGivesCompanyOne) {
    useOwnConnection("abc");
    EXPECT_EQ(RetornaEmpresa().toInt(), 1);
}

TEST_F(OwnConnection, AWrongRolePasswordStopsTheConnectWithoutShowingThePassword) {
    useOwnConnection("1", "WRONGPASSWORD");
    try {
        RetornaEmpresa();
        FAIL();
    } catch (const korva::dataset::DatabaseError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("ORA-01979"), std::string::npos);
        EXPECT_EQ(m.find("WRONGPASSWORD"), std::string::npos);
    }
    EXPECT_FALSE(library->Database1().connected());
}

TEST_F(OwnConnection, DesignTimeParametersCarryTheDeploymentSettings) {
    auto params = LibraryDatabase::designTimeParams(settings());
    EXPECT_EQ(params.size(), 21u);
    EXPECT_EQ(params.front(), "SERVER NAME=" + file.string());
    EXPECT_EQ(params.back(), "DEFAULT COMPANY=1");
}
