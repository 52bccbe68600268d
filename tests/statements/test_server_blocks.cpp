// The anonymous blocks and server calls of the error dialog, run as the
// dialog sends them.
#include "korva/dataset/query.h"
#include "plant_fixture.h"

using korva::dataset::Query;

class ServerBlocks : public PlantTest {};

// A pending row is planted first, the accounting package is then called to turn it into a recorded
// inconsistency, and a second block empties the table again. The count between the two blocks
// matches on the planted day, so a row recorded under another date would give 0 and fail.
TEST_F(ServerBlocks, AccountingBlocksRecordAndClearInconsistencies) {
    hostExec(
        "insert into korva_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro) "
        "values (1, TO_DATE('28/02/2026', 'DD/MM/YYYY'), 1001, 'NF', '123', 'Conta contábil não informada')");
    Query q("Data_Base");
    // The pieces are joined without line breaks, so the leading spaces are what keep BEGIN apart
    // from the package name.
    q.setSql(std::string("BEGIN") + "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
    q.execSQL();
    EXPECT_EQ(
        hostQuery(
            "select count(*) from korva_fis.inconsistencia_contabilizacao where data = TO_DATE('28-02-2026', 'DD-MM-YYYY')"),
        "1");
    q.setSql(std::string("BEGIN") + "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
             "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
    q.execSQL();
    EXPECT_EQ(hostQuery("select count(*) from korva_fis.inconsistencia_contabilizacao"), "0");
}

TEST_F(ServerBlocks, TheServerExplainsItsOwnErrors) {
    // Binds the technical text as parameter 1 and hands back the value itself, so a null answer
    // stays distinguishable from an empty text.
    auto translate = [&](const std::string& technical) {
        Query q("Data_Base");
        q.setSql("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
        q.paramByName("1").setAsString(technical);
        q.open();
        return q.fieldByName("mensagem").value();
    };
    Query dup("Data_Base");
    dup.setSql("insert into korva_pcp.mix_corte (id_mix_corte, descricao) values (1, 'X')");
    try {
        dup.execSQL();
        // FAIL returns from the test instead of throwing, so the handler below cannot mistake a
        // missing error for the expected one.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_FALSE(translate(e.what()).isNull()) << e.what();
    }
    EXPECT_TRUE(translate("something the server never said").isNull());
}

// The server's functions and clock have types of their own, whatever value a
// call happens to return: a null error text is still text.
TEST_F(ServerBlocks, ServerCallsAreTypedByTheirDeclaration) {
    using korva::dataset::FieldType;
    struct Case {
        const char* sql;
        FieldType type;
    } cases[] = {
        {"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual", FieldType::Float},
        {"select korva.pkg_korva.get_NO_INSERT x from dual", FieldType::Float},
        {"select korva.pkg_erro.mensagem_erro('nothing known') mensagem from dual", FieldType::String},
        {"SELECT SYSDATE \"Data\" FROM DUAL", FieldType::DateTime},
        {"select data from korva_fis.inconsistencia_contabilizacao", FieldType::DateTime},
        {"select nvl(null, sysdate - 1) d, decode(1, 2, null, 3) t from dual", FieldType::DateTime},
    };
    // Only the first column is checked, and whether a row came back is not.
    for (const auto& c : cases) {
        Query q("Data_Base");
        q.setSql(c.sql);
        q.open();
        EXPECT_EQ(q.field(0).type(), c.type) << c.sql;
    }
    Query q("Data_Base");
    // Here 1 does not match 2, so decode yields its default 3, a number, yet the column is still
    // typed as text.
    q.setSql("select decode(1, 2, null, 3) t from dual");
    q.open();
    EXPECT_EQ(q.field(0).type(), FieldType::String);  // a null first result makes it text
}
