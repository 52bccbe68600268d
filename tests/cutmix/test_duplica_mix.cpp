/*
 * Tests the duplication of a mix, from the text of the copy's description to the rows left in the
 * database. The description function is called directly; the rest goes through the list form,
 * where the button, the menu item or Ctrl+D starts the copy. Where an editor may open, a
 * zero-delay timer is queued before that action, so that it can look at the editor and close it
 * from whichever event loop runs next. The counts that results are compared with are taken after
 * the SQL that prepares the rows, so a new preparation step belongs above them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include "case_name.h"
#include "korva/cutmix/duplica_mix.h"
#include "korva/dataset/query.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::widgets::ToolButton;

// --- the copy's description --------------------------------------------------------------

struct DescricaoCase {
    const char* nome;
    std::string original;
    // 1 gives the plain prefix, while 2 writes its number into it, as in "CÓPIA 2 DE ".
    int ordem;
    // Counted in bytes, as it is compared with std::string::size(): an accented letter such as Ç
    // takes two.
    std::size_t limite;
    std::string esperada;
    // Last and with a default, so that the Portuguese cases can leave it out of their braces.
    korva::widgets::Language lingua = korva::widgets::Language::Portuguese;
};

class DescricaoCopia : public ::testing::TestWithParam<DescricaoCase> {};

// The prefix is kept and the original's end gives way, by whole UTF-8 characters. With "AÇÚCAR"
// and a limit of 12, the prefix takes 10 bytes and A one; Ç would need bytes 12 and 13, so the
// text stops at 11 bytes. A limit of 13 lets Ç in. A limit of 3 cuts the prefix itself to "CÓ".
TEST_P(DescricaoCopia, PrefixaECabeNaColuna) {
    const DescricaoCase& c = GetParam();
    const std::string d = descricaoCopia(c.original, c.ordem, c.lingua, c.limite);
    EXPECT_EQ(d, c.esperada);
    // At most, not equal: a two-byte letter that does not fit leaves one byte of the limit unused.
    EXPECT_LE(d.size(), c.limite);
}

// "CÓPIA DE " takes 10 bytes (Ó is two).
INSTANTIATE_TEST_SUITE_P(
    Casos, DescricaoCopia,
    ::testing::Values(
        DescricaoCase{"primeira_copia", "DESOSSA", 1, 100, "CÓPIA DE DESOSSA"},
        DescricaoCase{"segunda_copia_do_mesmo_nome", "DESOSSA", 2, 100, "CÓPIA 2 DE DESOSSA"},
        DescricaoCase{"cabe_exatamente", "ABCD", 1, 14, "CÓPIA DE ABCD"},
        DescricaoCase{"corta_o_fim_do_original", "ABCDEFGHIJ", 1, 14, "CÓPIA DE ABCD"},
        DescricaoCase{"nao_parte_um_caractere", "AÇÚCAR", 1, 12, "CÓPIA DE A"},
        DescricaoCase{"caractere_inteiro_no_limite", "AÇÚCAR", 1, 13, "CÓPIA DE AÇ"},
        DescricaoCase{"limite_menor_que_o_prefixo", "X", 1, 3, "CÓ"},
        DescricaoCase{"original_vazio", "", 1, 100, "CÓPIA DE "},
        DescricaoCase{"espanhol", "DESOSSA", 1, 100, "COPIA DE DESOSSA", korva::widgets::Language::Spanish},
        DescricaoCase{"ingles", "DESOSSA", 2, 100, "COPY 2 OF DESOSSA", korva::widgets::Language::English},
        DescricaoCase{"ingles_cortado", "DESOSSA", 1, 10, "COPY OF DE", korva::widgets::Language::English}),
    [](const ::testing::TestParamInfo<DescricaoCase>& info) { return std::string(info.param.nome); });

// --- through the list ----------------------------------------------------------------------

ToolButton* botaoDuplica(TF_MixCorte& f) { return f.findChild<ToolButton*>(QStringLiteral("B_Duplica")); }
// Found by object name, like the button above, so renaming either object in the form breaks these
// tests at run time and not when they are compiled.
QAction* itemDuplica(TF_MixCorte& f) { return f.findChild<QAction*>(QStringLiteral("Duplica1")); }

// Rows of mix NOVO that match a row of mix ORIGINAL in every stored column
// but the keys (nulls matching nulls).
const char* kDerivadosIguais =
    "select count(*) from korva_pcp.mix_corte_derivado n where n.id_mix_corte = {N} and exists ("
    "select 1 from korva_pcp.mix_corte_derivado o where o.id_mix_corte = {O}"
    " and o.sequencial_produto = n.sequencial_produto"
    " and nvl(o.reutiliza_etiqueta, -1) = nvl(n.reutiliza_etiqueta, -1)"
    " and nvl(o.percentual_peso_entrada, -1) = nvl(n.percentual_peso_entrada, -1)"
    " and nvl(o.paletizar, -1) = nvl(n.paletizar, -1)"
    " and nvl(o.id_modelo_pallet, -1) = nvl(n.id_modelo_pallet, -1)"
    " and o.id_mix_corte_derivado <> n.id_mix_corte_derivado)";
// An origin row has just its product to compare. EXISTS counts a row of the copy once, however
// many rows of the original match it.
const char* kOrigensIguais =
    "select count(*) from korva_pcp.mix_corte_origem n where n.id_mix_corte = {N} and exists ("
    "select 1 from korva_pcp.mix_corte_origem o where o.id_mix_corte = {O}"
    " and o.sequencial_produto = n.sequencial_produto and o.id_mix_corte_origem <> n.id_mix_corte_origem)";
// The description is left out because the copy's differs on purpose. Both keys are fixed, so the
// join gives one row at most, and the count is 1 for a faithful copy or 0. Without nvl, two nulls
// would not compare as equal in SQL.
const char* kMestreIgual =
    "select count(*) from korva_pcp.mix_corte n, korva_pcp.mix_corte o where n.id_mix_corte = {N}"
    " and o.id_mix_corte = {O}"
    " and nvl(n.forma_pesagem, '-') = nvl(o.forma_pesagem, '-')"
    " and nvl(n.incluir_etiquetas_irmas, -1) = nvl(o.incluir_etiquetas_irmas, -1)"
    " and nvl(n.leitura_entrada, '-') = nvl(o.leitura_entrada, '-')";

// Takes the statement by value, so the constants keep their markers for the next case. Each marker
// is searched again from the start until none is left, which ends only because the values put in
// are keys that hold no marker themselves.
std::string comChaves(std::string sql, const std::string& novo, int original) {
    for (const auto& [marca, valor] :
         {std::pair<std::string, std::string>{"{N}", novo}, {"{O}", std::to_string(original)}})
        for (std::size_t at; (at = sql.find(marca)) != std::string::npos;) sql.replace(at, marca.size(), valor);
    return sql;
}

struct DuplicaCase {
    const char* nome;
    // The mix to copy; it has to be in the fixture's data, as the list is moved to it by key.
    int idMix;
    bool copiaJaExiste;  // a mix named as the first copy would be is there already
    bool peloTeclado;    // Ctrl+D on the list instead of the button
    const char* descricao;
};

class Duplica : public MixTest, public ::testing::WithParamInterface<DuplicaCase> {};

// The new key is known only from the editor that opens on the copy, so the timer reads it there
// and the checks that follow build their SQL from it.
TEST_P(Duplica, CopiaMixEProdutosEAbreOEditorNaCopia) {
    const DuplicaCase& c = GetParam();
    // Mix 90 takes the name the first copy would get, so the copy has to count on to 2. It goes in
    // before the list is opened.
    if (c.copiaJaExiste)
        hostExec(
            "insert into korva_pcp.mix_corte (id_mix_corte, descricao, forma_pesagem) values (90, 'CÓPIA DE ' || "
            "(select descricao from korva_pcp.mix_corte where id_mix_corte = " +
            std::to_string(c.idMix) + "), 'B')");
    // Counted after the insert above, so the + 1 further down stands for the new copy alone.
    const int mixesAntes = conta("korva_pcp.mix_corte", "1 = 1");
    abre();
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{c.idMix})}));
    ASSERT_TRUE(botaoDuplica(*browse)->isEnabled());
    Answers answers;
    std::string codigo, descricao;
    // Queued before the click or key press, because an editor that opens there keeps control until
    // it is closed. If none opens, the timer fires in the pump() below instead and reports it,
    // while the locals it captures by reference still exist.
    QTimer::singleShot(0, [&] {
        if (!editor().isVisible()) {
            ADD_FAILURE() << "the editor did not open";
            return;
        }
        codigo = editor().txtCodigo->text().toStdString();
        descricao = editor().edtDescricao->text().toStdString();
        if (!fecha()) {
            ADD_FAILURE() << "the editor is still open";
            // The qualified call goes past any override of done() in the editor, so the dialog
            // ends even when its own closing refused, and the test does not hang.
            editor().QDialog::done(0);
        }
    });
    if (c.peloTeclado)
        korva::testsupport::focusAndPress(browse->cxGridPrinciplaDBTV, Qt::Key_D, Qt::ControlModifier);
    else
        botaoDuplica(*browse)->click();
    pump();
    // Stops here when no editor gave a key, as the statements below would end in an empty value.
    ASSERT_FALSE(codigo.empty());
    EXPECT_NE(codigo, std::to_string(c.idMix));
    EXPECT_EQ(descricao, c.descricao);
    EXPECT_EQ(db("select descricao from korva_pcp.mix_corte where id_mix_corte = " + codigo), c.descricao);
    EXPECT_EQ(db(comChaves(kMestreIgual, codigo, c.idMix)), "1");
    const std::string naCopia = "id_mix_corte = " + codigo, noOriginal = "id_mix_corte = " + std::to_string(c.idMix);
    // Equal totals show that no row was added or lost; the match count after it shows that the
    // copied rows hold the same values. Neither check would be enough alone.
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", naCopia), conta("korva_pcp.mix_corte_origem", noOriginal));
    EXPECT_EQ(db(comChaves(kOrigensIguais, codigo, c.idMix)),
              std::to_string(conta("korva_pcp.mix_corte_origem", noOriginal)));
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", naCopia), conta("korva_pcp.mix_corte_derivado", noOriginal));
    // The nulls count here: a null pallet option copied as 0 would compare -1 with 0, and the row
    // would drop out of the count.
    EXPECT_EQ(db(comChaves(kDerivadosIguais, codigo, c.idMix)),
              std::to_string(conta("korva_pcp.mix_corte_derivado", noOriginal)));
    // The copy's history: the mix and each of its rows, added.
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", naCopia + " and operacao = 'I'"),
              1 + conta("korva_pcp.mix_corte_origem", noOriginal) + conta("korva_pcp.mix_corte_derivado", noOriginal));
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", naCopia + " and operacao <> 'I'"), 0);
    // Committed, and listed.
    EXPECT_EQ(committedRowCount("korva_pcp.mix_corte"), mixesAntes + 1);
    EXPECT_EQ(browse->cxGridPrinciplaDBTV->gridRowCount(), mixesAntes + 1);
    // The list stays on the copy.
    EXPECT_EQ(std::to_string(lista().fieldByName("ID_MIX_CORTE").asInteger()), codigo);
    EXPECT_EQ(browse->cxGridPrinciplaDBTV->gridCellText("Código").toStdString(), codigo);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Duplica,
    ::testing::Values(
        // Mode T, sibling labels, pallet models and every label option.
        DuplicaCase{"totalmente_virtual_com_pallets", 2, false, false, "CÓPIA DE DESOSSA QUARTO TRASEIRO BOVINO"},
        // Nulls where the list and the editor show 0: copied as nulls.
        DuplicaCase{"migrado_com_nulos_pelo_teclado", 8, false, true, "CÓPIA DE LOMBO SUÍNO - MIX MIGRADO"},
        DuplicaCase{"segunda_copia_numerada", 3, true, false, "CÓPIA 2 DE CORTE FRANGO INTEIRO"}),
    [](const ::testing::TestParamInfo<DuplicaCase>& info) { return std::string(info.param.nome); });

// The copy's second derived row gets a key that another mix's row holds: the
// insert fails after the mix, its origins and its first derived row went in.
TEST_F(MixTest, DuplicaQueFalhaNoMeioNaoDeixaNada) {
    // Reading the sequence uses up a value. If it gives 200, the copy's first derived row gets 201
    // and the second 202, which is the key planted below as proxima + 2. Mix 2 therefore needs at
    // least two derived rows.
    const std::int64_t proxima = std::stoll(db("select korva_pcp.sq_mix_corte_derivado.nextval from dual"));
    // A product mix 3 does not derive yet, so the planted row does not repeat one of its products.
    const std::string produto =
        db("select min(p.sequencial_produto) from korva_ven.produto p where not exists ("
           "select 1 from korva_pcp.mix_corte_derivado d where d.id_mix_corte = 3"
           " and d.sequencial_produto = p.sequencial_produto)");
    // The planted row belongs to mix 3, so mix 2, the one copied, stays as it was.
    hostExec(
        "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte, sequencial_produto,"
        " reutiliza_etiqueta, paletizar) values (" +
        std::to_string(proxima + 2) + ", 3, " + produto + ", 0, 0)");
    // These totals include the planted row; after the failed copy they have to be the same again.
    const int mixes = conta("korva_pcp.mix_corte", "1 = 1");
    const int origens = conta("korva_pcp.mix_corte_origem", "1 = 1");
    const int derivados = conta("korva_pcp.mix_corte_derivado", "1 = 1");
    const int historico = conta("korva_pcp.mix_corte_historico", "1 = 1");
    abre();
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{2})}));
    Answers answers;
    QTimer::singleShot(0, [&] {
        if (editor().isVisible()) {
            ADD_FAILURE() << "the editor opened on a failed copy";
            editor().QDialog::done(0);
        }
    });
    botaoDuplica(*browse)->click();
    pump();
    EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), mixes);
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "1 = 1"), origens);
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "1 = 1"), derivados);
    EXPECT_EQ(conta("korva_pcp.mix_corte_historico", "1 = 1"), historico);
    EXPECT_EQ(committedRowCount("korva_pcp.mix_corte"), mixes);
    EXPECT_EQ(committedRowCount("korva_pcp.mix_corte_origem"), origens);
    // A transaction left open would carry the failed copy's rows into whatever is committed next.
    EXPECT_FALSE(database().inTransaction());
    // The database's refusal reaches the error dialog, which has it read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ORA-00001"), std::string::npos) << errors[0];
    EXPECT_EQ(browse->cxGridPrinciplaDBTV->gridRowCount(), mixes);
}

// Another workstation deleted the mix after the list was read: the copy says
// so and writes nothing.
TEST_F(MixTest, DuplicaDeMixExcluidoPorOutroUsuarioAvisa) {
    abre();
    // The list is read and placed first and the row deleted behind it, so the button works on a
    // mix that only the list still shows.
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{5})}));
    hostExec("delete from korva_pcp.mix_corte where id_mix_corte = 5");
    const int mixes = conta("korva_pcp.mix_corte", "1 = 1");
    Answers answers;
    botaoDuplica(*browse)->click();
    pump();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), mixes);
    // Fatal, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("não existe mais"), std::string::npos) << errors[0];
    EXPECT_FALSE(database().inTransaction());
}

struct DireitoCase {
    const char* nome;
    const char* usuario;
    // Empties the table before the list opens, which leaves no current mix to copy.
    bool listaVazia;
    bool habilitado;
};

class DuplicaDireito : public MixTest, public ::testing::WithParamInterface<DireitoCase> {};

TEST_P(DuplicaDireito, SoQuemPodeIncluirComUmMixCorrente) {
    const DireitoCase& c = GetParam();
    // Deleted before the count, so the expected number of mixes in this case is 0.
    if (c.listaVazia) hostExec("delete from korva_pcp.mix_corte");
    const int mixes = conta("korva_pcp.mix_corte", "1 = 1");
    abre(c.usuario);
    EXPECT_EQ(botaoDuplica(*browse)->isEnabled(), c.habilitado);
    EXPECT_EQ(itemDuplica(*browse)->isEnabled(), c.habilitado);
    if (!c.habilitado) {
        // Neither the key nor the menu item does anything then.
        Answers answers;
        korva::testsupport::focusAndPress(browse->cxGridPrinciplaDBTV, Qt::Key_D, Qt::ControlModifier);
        // Triggers the action directly, without going through the menu, to show that it does
        // nothing by that way either.
        itemDuplica(*browse)->trigger();
        pump();
        EXPECT_FALSE(editor().isVisible());
        EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), mixes);
        EXPECT_TRUE(answers.seen.empty());
    }
    EXPECT_TRUE(errors.empty());
}

// One case may copy; the other two each fail one condition. The empty list is opened by ADMIN, so
// that the lack of a current mix is the reason there, not the user's rights.
INSTANTIATE_TEST_SUITE_P(Casos, DuplicaDireito,
                         ::testing::Values(DireitoCase{"quem_pode_incluir", "OPERADOR", false, true},
                                           DireitoCase{"sem_direito_de_incluir", "CONSULTA", false, false},
                                           DireitoCase{"lista_vazia", "ADMIN", true, false}),
                         [](const ::testing::TestParamInfo<DireitoCase>& info) {
                             return std::string(info.param.nome);
                         });

}  // namespace
}  // namespace korva::cutmix::test
