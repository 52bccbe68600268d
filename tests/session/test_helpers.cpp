/*
 * Tests the session helpers against a demo plant: company name and logo, sequences, the server's
 * clock, change detection in a record, and the hand-over of session parameters. The tests prepare
 * rows through the host's connection and then call the helpers, which work on the library's
 * current connection and company. SetEmpresa changes that shared company, so the order of calls
 * within a test matters.
 */
#include <sqlite3.h>

#include "korva/dataset/errors.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/session/helpers.h"
#include "plant_fixture.h"

using namespace korva::session;
using korva::Variant;
using korva::dataset::Query;

class Helpers : public PlantTest {};

TEST_F(Helpers, CompanyNameIsUpperCaseAndAllCompaniesNeedNoDatabase) {
    EXPECT_EQ(RetornaNomeEmpresa(1),
              hostQuery("select upper(razao_social) from korva_fis.empresa where codigo_empresa = 1"));
    EXPECT_EQ(RetornaNomeEmpresa(999), "");
    library->Database1().detach();  // no connection at all: a query would fail
    // Without parameters the library cannot connect by itself either, so the names below must come
    // from the number alone.
    library->Database1().setParams({});
    EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(RetornaNomeEmpresa(-3), "<Todas>");
}

TEST_F(Helpers, CurrentCompanyFollowsSetEmpresaAndTheLogoFollowsTheCompany) {
    EXPECT_EQ(RetornaEmpresa().toInt(), 1);
    auto logo1 = RetornaLogotipoEmpresa();
    ASSERT_TRUE(logo1);
    library->SetEmpresa(2);
    EXPECT_EQ(RetornaEmpresa().toInt(), 2);
    auto logo2 = RetornaLogotipoEmpresa();
    ASSERT_TRUE(logo2);
    // Compares what the two results hold, which is why both were first asserted to exist.
    EXPECT_NE(*logo1, *logo2);
    library->SetEmpresa(77);  // a company without a row: no logo, no error
    EXPECT_FALSE(RetornaLogotipoEmpresa());
}

TEST_F(Helpers, NextSequenceValueTrimsTheNameAndExplainsAMissingSequence) {
    double a = ProximoSequencial("KORVA_PCP.SQ_MIX_CORTE");
    double b = ProximoSequencial("  KORVA_PCP.SQ_MIX_CORTE  ");
    // Both spellings must reach the same sequence: the second draw is exactly one above the first.
    EXPECT_EQ(b, a + 1);
    try {
        ProximoSequencial("  KORVA_PCP.SQ_NADA ");
        // FAIL returns from the test and throws nothing here, so the handler below sees only the
        // helper's own exception.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Sequence KORVA_PCP.SQ_NADA não existe!");
    }
    // Text that is not a name at all is refused the same way, never run.
    EXPECT_THROW(ProximoSequencial("DUAL; DROP TABLE X"), korva::dataset::DatasetError);
}

TEST_F(Helpers, ServerClockIsTheServersLocalTimeWithItsOffset) {
    double local = korva::DateTime::now().days;
    // Times are in days, so 2.0 / 86400 allows two seconds between the two clock readings.
    EXPECT_NEAR(DataHoraServidor().days, local, 2.0 / 86400);
    setServerClockOffset(0.5);
    // Half a day is twelve hours. The local reading from the start is used again, so the same two
    // seconds must also cover the steps in between.
    EXPECT_NEAR(DataHoraServidor().days, local + 0.5, 2.0 / 86400);
}

TEST_F(Helpers, RecordChangedComparesFieldsAsText) {
    EXPECT_FALSE(RegistroAlterado(nullptr));
    Query q("Data_Base");
    q.setSql("select id_mix_corte, descricao, forma_pesagem from korva_pcp.mix_corte order by 1");
    EXPECT_FALSE(RegistroAlterado(&q));  // closed
    // Set before the query is opened, since the edits below are made on the open query.
    q.cachedUpdates = true;
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.insert();
    EXPECT_FALSE(RegistroAlterado(&q));  // every field null
    q.fieldByName("DESCRICAO").setValue("NOVO");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();
    q.edit();
    std::string was = q.fieldByName("DESCRICAO").asString();
    q.fieldByName("DESCRICAO").setValue("OUTRO");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.fieldByName("DESCRICAO").setValue(was);
    // Writing the old text back counts as unchanged: the current values decide, not the fact that
    // a field was set.
    EXPECT_FALSE(RegistroAlterado(&q));
    q.cancel();

    Query empty("Data_Base");
    empty.setSql("select * from korva_pcp.mix_corte where 1 = 0");
    empty.open();
    // Open but without a record, so there is nothing to compare.
    EXPECT_FALSE(RegistroAlterado(&empty));
}

TEST_F(Helpers, SessionParametersAreReadInOrderAndConsumed) {
    // The rows go in as 2, 1, 0 on purpose: the result must follow n_value and not the order of
    // insertion, so LANGUAGE comes first. The *BDE* prefix is dropped and no line end follows the
    // last entry.
    hostExec("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*DEFAULT COMPANY', '3', 2)");
    hostExec("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    hostExec("insert into korva.korva_session (name, c_value, n_value) values ('USUARIO', 'ADMIN', 0)");
    std::string text;
    SincronizaSessaoBDE(text);
    EXPECT_EQ(text, "LANGUAGE=2\nDEFAULT COMPANY=3");
    SincronizaSessaoBDE(text);
    // The first call used up the rows, and the second clears the caller's old text instead of
    // leaving it.
    EXPECT_EQ(text, "");
    EXPECT_EQ(hostQuery("select count(*) from korva.korva_session"), "1");  // only *BDE* rows are consumed
}

TEST(Iif, ReturnsTheSecondOrThirdValue) {
    EXPECT_EQ(IIF(true, Variant("a"), Variant(2)).toString(), "a");
    EXPECT_EQ(IIF(Variant(0), Variant("a"), Variant(2)).toInt(), 2);
    // A null condition counts as false, and a null result is passed on as null.
    EXPECT_TRUE(IIF(Variant(), Variant(1), Variant()).isNull());
}
