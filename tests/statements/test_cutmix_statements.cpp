// The cut-mix statements, exactly as the screens send them, against the plant
// database stand-in through the dataset layer.
#include "korva/cutmix/statements.h"
#include "korva/dataset/query.h"
#include "korva/session/helpers.h"
#include "plant_fixture.h"

using namespace korva::cutmix;
using korva::Variant;
using korva::dataset::Query;
using korva::dataset::UpdateSQL;

namespace {

// Rewinds the query and leaves it at the end, so callers must move to a row again before they read
// fields.
std::vector<std::string> column(Query& q, const std::string& field) {
    std::vector<std::string> out;
    for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName(field).asString());
    return out;
}

// Binds the parameters between setting the text and opening, and returns the query already open.
// Edits, cached updates and an update object are set up by the caller afterwards.
std::unique_ptr<Query> open(const std::vector<std::string>& sql,
                            std::initializer_list<std::pair<const char*, Variant>> params = {}) {
    auto q = std::make_unique<Query>("data_base");
    q->setSql(sql);
    for (auto& [name, value] : params) q->paramByName(name).value = value;
    q->open();
    return q;
}

}  // namespace

// PlantTest copies the database for each test, so the rows changed or deleted below are back for
// the next one.
class CutMixStatements : public PlantTest {};

TEST_F(CutMixStatements, S1ListsMixesWithModeCaptionsAndNullsReadAsZero) {
    // 'X' is a mode without a caption. The row must still be listed, with a null caption, which is
    // checked further down through key 90.
    hostExec(
        "insert into korva_pcp.mix_corte (id_mix_corte, descricao, forma_pesagem) values (90, 'MODO DESCONHECIDO', 'X')");
    auto q = open(S1_ListaMixCorte());
    EXPECT_EQ(q->fieldNames(),
              (std::vector<std::string>{"ID_MIX_CORTE", "DESCRICAO", "FORMA_PESAGEM", "DESCRICAO_FORMA_PESAGEM",
                                        "INCLUIR_ETIQUETAS_IRMAS", "LEITURA_ENTRADA"}));
    auto ids = column(*q, "ID_MIX_CORTE");
    // The keys were read as text, where \"10\" sorts before \"9\", so they are compared as
    // numbers.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); }));
    ASSERT_TRUE(q->locate({"ID_MIX_CORTE"}, {Variant(8)}));  // the migrated mix with nulls
    EXPECT_EQ(q->fieldByName("INCLUIR_ETIQUETAS_IRMAS").asString(), "0");
    EXPECT_EQ(q->fieldByName("LEITURA_ENTRADA").asString(), "0");
    ASSERT_TRUE(q->locate({"ID_MIX_CORTE"}, {Variant(90)}));
    EXPECT_TRUE(q->fieldByName("DESCRICAO_FORMA_PESAGEM").isNull());
    // Keyed by mode, so mixes that share a mode overwrite each other with their caption. A mode
    // that no mix uses would give an empty string below and fail the comparison.
    std::map<std::string, std::string> captions;
    for (q->first(); !q->eof(); q->next())
        captions[q->fieldByName("FORMA_PESAGEM").asString()] = q->fieldByName("DESCRICAO_FORMA_PESAGEM").asString();
    EXPECT_EQ(captions["B"], "Balança");
    EXPECT_EQ(captions["V"], "Virtual na Saída");
    EXPECT_EQ(captions["T"], "Totalmente Virtual");
}

TEST_F(CutMixStatements, S2S3S4WriteTheMasterRowThroughTheCache) {
    // Declared before the query, which holds a pointer to it, so that it is destroyed after the
    // query.
    UpdateSQL upd;
    upd.modifySQL = S2_AlteraMixCorte();
    upd.insertSQL = S3_InsereMixCorte();
    upd.deleteSQL = S4_ExcluiMixCorte();
    auto q = open(S1_ListaMixCorte());
    q->cachedUpdates = true;
    q->updateObject = &upd;

    // A mix read with nulls is written back with what NVL read.
    ASSERT_TRUE(q->locate({"ID_MIX_CORTE"}, {Variant(8)}));
    q->edit();
    q->fieldByName("DESCRICAO").setValue("LOMBO SUÍNO");
    q->post();
    q->append();
    // The key is drawn from the sequence and set by hand, and is kept because the check below
    // looks the new row up by it.
    const double id = korva::session::ProximoSequencial(kSqMixCorte);
    q->fieldByName("ID_MIX_CORTE").setValue(id);
    q->fieldByName("DESCRICAO").setValue("NOVO MIX");
    q->fieldByName("FORMA_PESAGEM").setValue("B");
    q->fieldByName("INCLUIR_ETIQUETAS_IRMAS").setValue(0);
    q->fieldByName("LEITURA_ENTRADA").setValue("A");
    q->post();
    // The edit and the insert go to the database in one transaction. The cache is confirmed with
    // commitUpdates only after the database commit, so a failed commit would not leave the changes
    // marked as done.
    library->Database1().startTransaction();
    q->applyUpdates();
    library->Database1().commit();
    q->commitUpdates();
    // Only DESCRICAO was edited, yet the two columns that were null are now stored as 0: the
    // update writes the whole row with the values the list query returned.
    EXPECT_EQ(
        hostQuery(
            "select descricao || '/' || incluir_etiquetas_irmas || '/' || leitura_entrada from korva_pcp.mix_corte where id_mix_corte = 8"),
        "LOMBO SUÍNO/0/0");
    EXPECT_EQ(
        hostQuery("select forma_pesagem from korva_pcp.mix_corte where id_mix_corte = " + korva::formatNumber(id)),
        "B");

    ASSERT_TRUE(q->locate({"ID_MIX_CORTE"}, {Variant(1)}));
    q->remove();
    q->applyUpdates();
    q->commitUpdates();
    // No detail query is open here and only the master row was removed, so its derived rows have
    // to disappear as a result of that one delete.
    EXPECT_EQ(hostQuery("select count(*) from korva_pcp.mix_corte where id_mix_corte = 1"), "0");
    EXPECT_EQ(hostQuery("select count(*) from korva_pcp.mix_corte_derivado where id_mix_corte = 1"), "0");
}

TEST_F(CutMixStatements, S5AndS9ListOneMixByProductCodeWithThePalletModelOuterJoined) {
    // The codes are kept to compare with a second listing, after one product has been deleted.
    auto origem = open(S5_Origem(), {{"id_mix_corte", Variant(1.0)}});
    auto codes = column(*origem, "CODIGO_PRODUTO");
    EXPECT_FALSE(codes.empty());
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));

    auto derivados = open(S9_Derivados(), {{"id_mix_corte", Variant(1.0)}});
    EXPECT_EQ(
        derivados->fieldNames(),
        (std::vector<std::string>{"ID_MIX_CORTE_DERIVADO", "ID_MIX_CORTE", "SEQUENCIAL_PRODUTO", "REUTILIZA_ETIQUETA",
                                  "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "PERCENTUAL_PESO_ENTRADA", "PALETIZAR",
                                  "ID_MODELO_PALLET", "DESCRICAO_MODELO_PALLET"}));
    double total = 0;
    int withModel = 0, withoutModel = 0;
    for (derivados->first(); !derivados->eof(); derivados->next()) {
        total += derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asFloat();
        const bool hasModel = !derivados->fieldByName("ID_MODELO_PALLET").isNull();
        // Model key and model description must be null together or set together. A row without a
        // model still has to be listed, which is what the outer join is for.
        EXPECT_EQ(hasModel, !derivados->fieldByName("DESCRICAO_MODELO_PALLET").isNull());
        (hasModel ? withModel : withoutModel)++;
    }
    // The percentages are added as floating point, hence a tolerance instead of an exact 100.
    EXPECT_NEAR(total, 100.0, 1e-9);  // the demo's virtual mix is valid
    EXPECT_GT(withModel + withoutModel, 0);

    // A row whose product is gone is not listed; nulls of migrated rows read as 0.
    hostExec(
        "update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = null, paletizar = null where id_mix_corte = 1");
    // Takes the product with the lowest key among the origin rows of mix 1, so the second listing
    // is expected to be exactly one row shorter.
    ownerExec(
        "delete from korva_ven.produto where sequencial_produto = (select min(sequencial_produto) from korva_pcp.mix_corte_origem where id_mix_corte = 1)");
    auto again = open(S5_Origem(), {{"id_mix_corte", Variant(1.0)}});
    EXPECT_EQ(column(*again, "CODIGO_PRODUTO").size(), codes.size() - 1);
    // Opened again so that the rows are fetched after the update that set the nulls.
    auto d2 = open(S9_Derivados(), {{"id_mix_corte", Variant(1.0)}});
    for (d2->first(); !d2->eof(); d2->next()) {
        EXPECT_EQ(d2->fieldByName("REUTILIZA_ETIQUETA").asString(), "0");
        EXPECT_EQ(d2->fieldByName("PALETIZAR").asString(), "0");
    }
}

TEST_F(CutMixStatements, DetailRowsAreWrittenOneChangeAtATime) {
    // One object for each dataset, since origin and derived rows have their own statements. Both
    // are declared before the queries that point to them.
    UpdateSQL updOrigem, updDerivados;
    updOrigem.modifySQL = S6_AlteraOrigem();
    updOrigem.insertSQL = S7_InsereOrigem();
    updOrigem.deleteSQL = S8_ExcluiOrigem();
    updDerivados.modifySQL = S10_AlteraDerivado();
    updDerivados.insertSQL = S11_InsereDerivado();
    updDerivados.deleteSQL = S12_ExcluiDerivado();

    auto o = open(S5_Origem(), {{"id_mix_corte", Variant(3.0)}});
    o->cachedUpdates = true;
    o->updateObject = &updOrigem;
    // Picks a product that mix 3 does not have yet. The count after the insert can then only be 1
    // because of the new row.
    const std::string produto = hostQuery(
        "select min(sequencial_produto) from korva_ven.produto where tipo_classificacao = 'CCO' "
        "and sequencial_produto not in (select sequencial_produto from korva_pcp.mix_corte_origem where id_mix_corte = 3)");
    o->append();
    o->fieldByName("ID_MIX_CORTE_ORIGEM").setValue(korva::session::ProximoSequencial(kSqMixCorteOrigem));
    o->fieldByName("ID_MIX_CORTE").setValue(3);
    // The product key came back as text, so it is turned into an integer before it is stored in
    // the field.
    o->fieldByName("SEQUENCIAL_PRODUTO").setValue(Variant(produto).toInt());
    o->post();
    o->applyUpdates();
    o->commitUpdates();
    EXPECT_EQ(
        hostQuery("select count(*) from korva_pcp.mix_corte_origem where id_mix_corte = 3 and sequencial_produto = " +
                  produto),
        "1");

    auto d = open(S9_Derivados(), {{"id_mix_corte", Variant(1.0)}});
    d->cachedUpdates = true;
    d->updateObject = &updDerivados;
    // Taken from the row the query stands on after opening. It is kept in a variable because the
    // last check needs it when the row no longer exists.
    const std::string id = d->fieldByName("ID_MIX_CORTE_DERIVADO").asString();
    d->edit();
    d->fieldByName("PALETIZAR").setValue(0);
    // Clears the field to null instead of 0, so that no pallet model is stored.
    d->fieldByName("ID_MODELO_PALLET").clear();
    d->post();
    d->applyUpdates();
    d->commitUpdates();
    // nvl turns a null model into -1, which keeps it apart from a stored 0: the expected text is
    // -1 for the model and 0 for PALETIZAR.
    EXPECT_EQ(
        hostQuery(
            "select nvl(id_modelo_pallet, -1) || '/' || paletizar from korva_pcp.mix_corte_derivado where id_mix_corte_derivado = " +
            id),
        "-1/0");
    // The query still stands on the row just edited, so the same row is changed and then deleted,
    // each change applied and confirmed before the next one starts.
    d->remove();
    d->applyUpdates();
    d->commitUpdates();
    EXPECT_EQ(hostQuery("select count(*) from korva_pcp.mix_corte_derivado where id_mix_corte_derivado = " + id), "0");
}

TEST_F(CutMixStatements, S13BeginsWithTheBlankEntryEvenWithoutActiveModels) {
    auto q = open(S13_ModeloPallet());
    // Read right after opening, without moving, so these three checks also prove that the blank
    // entry is the first row.
    EXPECT_TRUE(q->fieldByName("ID_MODELO_PALLET").isNull());
    EXPECT_TRUE(q->fieldByName("DESCRICAO").isNull());
    EXPECT_EQ(q->fieldByName("ORDEM").asInteger(), 0);
    // One is taken off for the blank entry; the rest must match the number of active models.
    EXPECT_EQ(q->recordCount() - 1,
              std::stoul(hostQuery("select count(*) from korva_pcp.modelo_pallet where ativo = 1")));
    // Starts at the second row, because the blank entry has no pallet type to check.
    for (q->first(), q->next(); !q->eof(); q->next()) {
        std::string tipo = q->fieldByName("TIPO_PALLET").asString();
        EXPECT_TRUE(tipo == "Produto" || tipo == "Misto") << tipo;
    }
    // With each model inactive the list must shrink to the blank entry alone, not to nothing.
    ownerExec("update korva_pcp.modelo_pallet set ativo = 0");
    auto none = open(S13_ModeloPallet());
    EXPECT_EQ(none->recordCount(), 1u);
}

TEST_F(CutMixStatements, S14OffersNaoImprimirOnlyOutsideBalanca) {
    // The expected ids are compared in order, so 1 must come before 0, and 2 last where it is
    // offered. An empty mode, as for a mix without one yet, gives the same two options as B.
    struct Case {
        const char* mode;
        std::vector<std::string> ids;
    } cases[] = {{"B", {"1", "0"}}, {"V", {"1", "0", "2"}}, {"T", {"1", "0", "2"}}, {"", {"1", "0"}}};
    for (const auto& c : cases) {
        // Each mode gets a new query, so no parameter or row is carried over from the case before.
        auto q = std::make_unique<Query>("data_base");
        q->setSql(S14_EtiquetaProduto());
        q->paramByName("forma_pesagem").setAsString(c.mode);
        q->open();
        EXPECT_EQ(column(*q, "ID"), c.ids) << c.mode;
    }
}

TEST_F(CutMixStatements, ProductSearchesLeaveOutWhatTheMixAlreadyHas) {
    auto count = [&](const std::string& sql) {
        Query q("data_base");
        q.setSql(sql);
        q.open();
        return q.recordCount();
    };
    // The product must be missing from the origin rows of both mixes: 7 receives it below, while 2
    // shows that another mix is not affected.
    const std::string produto = hostQuery(
        "select min(sequencial_produto) from korva_ven.produto where tipo_classificacao = 'CCO' and sequencial_produto not in "
        "(select sequencial_produto from korva_pcp.mix_corte_origem where id_mix_corte in (2, 7))");
    // Runs the search anew on each call and tells whether the chosen product is among its rows, so
    // calls before and after the insert can differ.
    auto offered = [&](const std::string& sql) {
        Query q("data_base");
        q.setSql(sql);
        q.open();
        return q.locate({"Sequencial"}, {Variant(Variant(produto).toInt())});
    };
    // Shows that the product is offered at first; without this the later EXPECT_FALSE could pass
    // for a product that was never listed.
    EXPECT_TRUE(offered(S15_PesquisaOrigem(7)));
    const auto before = count(S15_PesquisaOrigem(7));
    hostExec(
        "insert into korva_pcp.mix_corte_origem (id_mix_corte_origem, id_mix_corte, sequencial_produto) values (900, 7, " +
        produto + ")");
    EXPECT_FALSE(offered(S15_PesquisaOrigem(7)));
    // Exactly one row fewer: the insert hides the chosen product and no other.
    EXPECT_EQ(count(S15_PesquisaOrigem(7)), before - 1);
    // The derived search looks at the derived rows, so a product used as origin of mix 7 can still
    // be offered there.
    EXPECT_TRUE(offered(S16_PesquisaDerivado(7)));
    EXPECT_TRUE(offered(S15_PesquisaOrigem(2)));

    Query q("data_base");
    q.setSql(S15_PesquisaOrigem(7));
    q.open();
    // Names are compared exactly, in this case and with their accents, unlike the upper-case names
    // of the other lists.
    EXPECT_EQ(q.fieldNames(), (std::vector<std::string>{"Sequencial", "Código", "Descrição"}));
    auto codes = column(q, "Código");
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

TEST_F(CutMixStatements, S17TakesEachKeyFromItsOwnSequence) {
    for (const char* seq : {kSqMixCorte, kSqMixCorteOrigem, kSqMixCorteDerivado}) {
        double a = korva::session::ProximoSequencial(seq);
        // The second call must give the next number, for example 101 after 100. A step other than
        // 1, or a call that repeats its value, fails here.
        EXPECT_EQ(korva::session::ProximoSequencial(seq), a + 1) << seq;
    }
    // Keys above every demo key: a new row never meets an existing one.
    EXPECT_GT(korva::session::ProximoSequencial(kSqMixCorte),
              std::stod(hostQuery("select max(id_mix_corte) from korva_pcp.mix_corte")));
}

namespace {

// 'N' number, 'S' text, 'D' date, 'B' bytes: what a field may hold.
char kindOf(korva::dataset::FieldType t) {
    using korva::dataset::FieldType;
    // Integer and floating types all count as one kind. Any type not tested here falls through to
    // text.
    if (korva::dataset::isNumeric(t)) return 'N';
    if (t == FieldType::DateTime) return 'D';
    if (t == FieldType::Blob) return 'B';
    return 'S';
}

// One letter per column in select order. The mix list gives NSSSNS: numeric key, three texts, the
// numeric INCLUIR_ETIQUETAS_IRMAS and the text LEITURA_ENTRADA.
std::string kinds(Query& q) {
    std::string out;
    for (std::size_t i = 0; i < q.fieldCount(); ++i) out += kindOf(q.field(i).type());
    return out;
}

}  // namespace

// Migrated rows hold nulls and have the lowest keys, so they come first: the
// type of every column must come from the statement, never from that row.
TEST_F(CutMixStatements, EveryStatementTypesItsColumnsTheSameWithNullsInTheFirstRow) {
    // The table is run twice against the same expected letters, before and after nulls are
    // written. A new statement only needs a row here, with its letters in column order.
    struct Case {
        const char* name;
        std::vector<std::string> sql;
        std::vector<std::pair<const char*, Variant>> params;
        const char* expected;
    } cases[] = {
        {"S1 list", (S1_ListaMixCorte()), {}, "NSSSNS"},
        {"S5 origin", (S5_Origem()), {{"id_mix_corte", Variant(1.0)}}, "NNNSS"},
        {"S9 derived", (S9_Derivados()), {{"id_mix_corte", Variant(1.0)}}, "NNNNSSNNNS"},
        {"S13 pallet models", (S13_ModeloPallet()), {}, "NSSN"},
        {"S14 label options", (S14_EtiquetaProduto()), {{"forma_pesagem", Variant("V")}}, "NS"},
        {"S15 origin search", {S15_PesquisaOrigem(1)}, {}, "NSS"},
        {"S16 derived search", {S16_PesquisaDerivado(1)}, {}, "NSS"},
        {"S17 next key", {"SELECT KORVA_PCP.SQ_MIX_CORTE.NEXTVAL SEQUENCIAL FROM DUAL"}, {}, "N"},
    };
    // Opens a new query on each call, so the types are worked out again with the rows as they are
    // at that moment.
    auto typesOf = [&](const Case& c) {
        Query q("data_base");
        q.setSql(c.sql);
        for (auto& [name, value] : c.params) q.paramByName(name).value = value;
        q.open();
        return kinds(q);
    };
    // First pass on the demo's own rows: it shows the expected letters are right before the nulls
    // come in, so a failure in the second pass points to the nulls.
    for (const auto& c : cases) EXPECT_EQ(typesOf(c), c.expected) << c.name << " with the demo's rows";

    // The lowest keys now hold every null the columns allow.
    hostExec(
        "update korva_pcp.mix_corte set forma_pesagem = null, incluir_etiquetas_irmas = null, leitura_entrada = null "
        "where id_mix_corte = (select min(id_mix_corte) from korva_pcp.mix_corte)");
    hostExec(
        "update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = null, percentual_peso_entrada = null, "
        "paletizar = null, id_modelo_pallet = null where id_mix_corte = 1");
    // A column typed by its first value would change its letter here. PERCENTUAL_PESO_ENTRADA, the
    // seventh column of S9, must stay N although it is now null throughout mix 1.
    for (const auto& c : cases) EXPECT_EQ(typesOf(c), c.expected) << c.name << " with nulls first";
}

// The fault as a plant user met it: mix 1 holds the migrated null entry
// reading; choosing an entry reading for mix 2 must still be possible.
TEST_F(CutMixStatements, AnEntryReadingCanBeChosenWhenTheFirstMixHoldsNone) {
    hostExec("update korva_pcp.mix_corte set leitura_entrada = null where id_mix_corte = 1");
    UpdateSQL upd;
    upd.modifySQL = S2_AlteraMixCorte();
    upd.insertSQL = S3_InsereMixCorte();
    upd.deleteSQL = S4_ExcluiMixCorte();
    auto q = open(S1_ListaMixCorte());
    q->cachedUpdates = true;
    q->updateObject = &upd;
    // The case only counts if the row with the null is the one the query opens on, so the test
    // stops here when another mix comes first.
    ASSERT_EQ(q->fieldByName("ID_MIX_CORTE").asInteger(), 1);
    EXPECT_EQ(q->fieldByName("LEITURA_ENTRADA").asString(), "0");
    ASSERT_TRUE(q->locate({"ID_MIX_CORTE"}, {Variant(2)}));
    q->edit();
    // G is text, so the field has to be a text field although the first row reads as 0.
    q->fieldByName("LEITURA_ENTRADA").setAsString("G");
    // A numeric column set through text: the 1 has to arrive in the database as the number.
    q->fieldByName("INCLUIR_ETIQUETAS_IRMAS").setAsString("1");
    q->post();
    library->Database1().startTransaction();
    q->applyUpdates();
    library->Database1().commit();
    q->commitUpdates();
    // Read back with separate SQL on the database, so the result does not come from the query's
    // own cache.
    EXPECT_EQ(
        hostQuery(
            "select leitura_entrada || '/' || incluir_etiquetas_irmas from korva_pcp.mix_corte where id_mix_corte = 2"),
        "G/1");
}
