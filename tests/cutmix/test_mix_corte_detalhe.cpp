/*
 * Tests the editor of a single mix: the percentage rule, the messages M1 to M7, the weighing
 * modes, the sibling label, adding and deleting products, and rows that are refused. Rows are
 * prepared by SQL before the editor reads them; the steps then run inside alteraMix or comEditor
 * while the editor is open, and the database is checked after it closes. Answers records the
 * messages and replies to them, with No to questions unless a test passes another answer. Where a
 * rule keeps the editor open, the test ends it with forcaFechar. Database refusals arrive in the
 * fixture's errors list, not among the messages.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/statements.h"
#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "mix_fixture.h"

namespace korva::cutmix::test {
namespace {

using korva::dataset::DataSetState;
using korva::widgets::MsgButton;
using Texts = std::vector<std::string>;

// Closes the editor whatever its checks say (the rule under test keeps it open).

std::vector<std::string> opcoesEtiqueta(TF_MixCorteDetalhe& e) {
    // Collects the second value of each row of the label lookup in the order of the query, so the
    // callers check the order of the options as well as their texts.
    std::vector<std::string> out;
    korva::dataset::Query& q = *e.Q_EtiquetaProduto;
    for (std::size_t i = 0; q.rowExists(i); ++i) out.push_back(q.row(i).values.at(1).toString());
    return out;
}

// --- percentages on saving -----------------------------------------------------

struct PercentCase {
    const char* nome;
    int mix;
    std::vector<const char*> percentuais;
    // True when saving has to be refused with M1 and the editor has to stay open.
    bool m1;
};

class Percentuais : public MixTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(Percentuais, AoGravar) {
    const PercentCase& c = GetParam();
    derivadosCom(c.mix, c.percentuais);
    abre();
    Answers answers;
    // Kept so that a refused save can be shown to have left the stored description as it was.
    const std::string antes =
        db("select descricao from korva_pcp.mix_corte where id_mix_corte = " + std::to_string(c.mix));
    alteraMix(c.mix, [&] {
        digita(editor(), "nome novo");
        editor().B_Grava->click();
        pump();
        // An accepted save closes the editor by itself. A refused one leaves it open with the new
        // name still unsaved, so it has to be closed by force.
        if (c.m1) {
            EXPECT_TRUE(editor().isVisible());
            EXPECT_EQ(answers.texts(), Texts{kMsgM1});
            forcaFechar(editor());
        }
    });
    if (!c.m1) {
        EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    }
    EXPECT_TRUE(errors.empty());
    // A refused save stores nothing; an accepted one stores the change.
    EXPECT_EQ(db("select descricao from korva_pcp.mix_corte where id_mix_corte = " + std::to_string(c.mix)),
              c.m1 ? antes : "NOME NOVO");
}

// In modes V and T the shares must total exactly 100: 33.33 + 33.33 + 33.34 and the six-part case
// do, while 50 + 49.99 = 99.99, 60 + 50 = 110 and an empty list are refused. Mode B has no such
// rule, so 30 + 7 = 37 and an empty list are saved.
INSTANTIATE_TEST_SUITE_P(
    Casos, Percentuais,
    ::testing::Values(PercentCase{"V_tres_tercos", 1, {"33.33", "33.33", "33.34"}, false},
                      PercentCase{"V_seis", 1, {"0.76", "31.23", "17.75", "34.58", "2.38", "13.30"}, false},
                      PercentCase{"V_falta", 1, {"50", "49.99"}, true}, PercentCase{"V_vazio", 1, {}, true},
                      PercentCase{"V_60_mais_50", 1, {"60", "50"}, true},
                      PercentCase{"T_falta", 2, {"50", "49.99"}, true}, PercentCase{"T_vazio", 2, {}, true},
                      PercentCase{"B_qualquer", 3, {"30", "7"}, false}, PercentCase{"B_vazio", 3, {}, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// A mode-T mix that totals 90 cannot be closed until the mode is Balança.
TEST_F(MixTest, FecharExigeCemAteVirarBalanca) {
    // A single share of 90 breaks the rule for mode T, so the first attempt to close is refused
    // even though nothing was edited.
    derivadosCom(2, {"90"});
    abre();
    Answers answers;
    alteraMix(2, [&] {
        EXPECT_FALSE(fecha());
        EXPECT_EQ(answers.texts(), Texts{kMsgM1});
        // Index 0 is Balança, which has no total to meet, so the same rows no longer block
        // closing.
        editor().RGFormaPesagem->selectItem(0);
        EXPECT_TRUE(fecha());  // asked about the changed mode, answered No
    });
    // The answer No discarded the change of mode, so the stored mix is still T.
    EXPECT_EQ(db("select forma_pesagem from korva_pcp.mix_corte where id_mix_corte = 2"), "T");
}

// --- each message from the action that raises it ----------------------------------

struct MsgCase {
    const char* nome;
    int mix;
    // When given, it has to leave the mix in the state that provokes the message, or for the
    // accepted case the state that does not.
    const char* preparo;  // SQL run before the screen opens, or null
    std::function<void(TF_MixCorteDetalhe&)> acao;
    // The complete list in order; an extra or repeated message fails the case just as a missing
    // one does.
    Texts mensagens;
    // May be null when the message alone is what the case checks.
    std::function<void(TF_MixCorteDetalhe&, MixTest&)> depois;
};

class Mensagens : public MixTest, public ::testing::WithParamInterface<MsgCase> {
public:
    // The lambdas of the cases are not members of the fixture, so they reach the database through
    // this public method. They cast MixTest& down to Mensagens, which holds because
    // DaAcaoDoUsuario passes *this.
    std::string consulta(const std::string& sql) { return db(sql); }
};

TEST_P(Mensagens, DaAcaoDoUsuario) {
    const MsgCase& c = GetParam();
    if (c.preparo) hostExec(c.preparo);
    abre();
    // Questions are answered Yes here, so the M7 cases really delete.
    Answers answers({MsgButton::Yes});
    alteraMix(c.mix, [&] {
        c.acao(editor());
        pump();
        EXPECT_EQ(answers.texts(), c.mensagens);
        // Runs before the forced close, so it sees the editor and its datasets just as the message
        // left them.
        if (c.depois) c.depois(editor(), *this);
        forcaFechar(editor());
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Page 1 holds the derived products; the editor's actions on that grid are tried with the page in
// front.
void derivadosPagina(TF_MixCorteDetalhe& e) { e.PageControl1->setCurrentIndex(1); }

INSTANTIATE_TEST_SUITE_P(
    Casos, Mensagens,
    ::testing::Values(
        MsgCase{"M2_paletizado_sem_modelo", 6,
                "update korva_pcp.mix_corte_derivado set paletizar = 1, id_modelo_pallet = null where id_mix_corte = 6",
                [](TF_MixCorteDetalhe& e) {
                    // The new description marks the save: if "RECUSADO" were found in the database
                    // afterwards, the refusal would have come too late.
                    digita(e, "recusado");
                    e.B_Grava->click();
                },
                Texts{kMsgM2},
                [](TF_MixCorteDetalhe& e, MixTest& t) {
                    EXPECT_TRUE(e.isVisible());
                    EXPECT_NE(static_cast<Mensagens&>(t).consulta(
                                  "select descricao from korva_pcp.mix_corte where id_mix_corte = 6"),
                              "RECUSADO");
                }},
        MsgCase{"M2_paletizado_com_modelo_grava", 6,
                "update korva_pcp.mix_corte_derivado set paletizar = 1, id_modelo_pallet = 1 where id_mix_corte = 6",
                [](TF_MixCorteDetalhe& e) {
                    // The counterpart of the case above: the same palletised row with a model is
                    // accepted, no message appears and the editor closes.
                    digita(e, "com modelo");
                    e.B_Grava->click();
                },
                Texts{},
                [](TF_MixCorteDetalhe& e, MixTest& t) {
                    EXPECT_FALSE(e.isVisible());
                    EXPECT_EQ(static_cast<Mensagens&>(t).consulta(
                                  "select descricao from korva_pcp.mix_corte where id_mix_corte = 6"),
                              "COM MODELO");
                }},
        MsgCase{"M2_ao_fechar", 6,
                "update korva_pcp.mix_corte_derivado set paletizar = 1, id_modelo_pallet = null where id_mix_corte = 6",
                [](TF_MixCorteDetalhe& e) { e.B_Sair->click(); }, Texts{kMsgM2},
                [](TF_MixCorteDetalhe& e, MixTest&) { EXPECT_TRUE(e.isVisible()); }},
        MsgCase{"M3_ao_gravar", 6,
                "update korva_pcp.mix_corte_derivado set paletizar = 0, id_modelo_pallet = null, reutiliza_etiqueta = 2"
                " where id_mix_corte = 6",
                [](TF_MixCorteDetalhe& e) { e.B_Grava->click(); }, Texts{kMsgM3}, nullptr},
        MsgCase{"M3_ao_escolher", 6,
                "update korva_pcp.mix_corte_derivado set paletizar = 0, id_modelo_pallet = null, reutiliza_etiqueta = 0"
                " where id_mix_corte = 6",
                [](TF_MixCorteDetalhe& e) {
                    // The rows start with label 0, no pallet and no model, so the database state
                    // is valid and it is the choice of "Não Imprimir" that raises M3.
                    derivadosPagina(e);
                    e.view_Derivados->editGridCell("view_DerivadosREUTILIZA_ETIQUETA",
                                                   QString::fromUtf8("Não Imprimir"));
                },
                Texts{kMsgM3},
                [](TF_MixCorteDetalhe& e, MixTest&) {
                    // After the refusal the field holds 1, neither the chosen 2 nor the 0 it had
                    // before.
                    EXPECT_EQ(e.Q_Derivados->fieldByName("REUTILIZA_ETIQUETA").asInteger(), 1);  // Reutilizar
                }},
        MsgCase{"M4_segundo_reutilizar", 6,
                "update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = 0 where id_mix_corte = 6",
                [](TF_MixCorteDetalhe& e) {
                    // The first "Reutilizar" is allowed because the preparation set all rows to 0.
                    // The second one breaks the rule of at most one, and its row stays in edit
                    // instead of being stored.
                    derivadosPagina(e);
                    e.view_Derivados->setGridRow(0);
                    e.view_Derivados->editGridCell("view_DerivadosREUTILIZA_ETIQUETA", "Reutilizar");
                    e.view_Derivados->setGridRow(1);
                    e.view_Derivados->editGridCell("view_DerivadosREUTILIZA_ETIQUETA", "Reutilizar");
                },
                Texts{kMsgM4},
                [](TF_MixCorteDetalhe& e, MixTest&) { EXPECT_EQ(e.Q_Derivados->state(), DataSetState::Edit); }},
        MsgCase{"M5_balanca_com_nao_imprimir", 1, nullptr,
                [](TF_MixCorteDetalhe& e) { e.RGFormaPesagem->selectItem(0); }, Texts{kMsgM5},
                [](TF_MixCorteDetalhe& e, MixTest&) {
                    // Mix 1 is of mode V, index 1. The refusal has to put back the radio group,
                    // the field and the columns together, or the screen would show a mode the
                    // record does not have.
                    EXPECT_EQ(e.RGFormaPesagem->itemIndex(), 1);
                    EXPECT_EQ(e.MainTable->fieldByName("FORMA_PESAGEM").asString(), "V");
                    EXPECT_FALSE(e.view_DerivadosPALETIZAR->visible() == false);
                }},
        MsgCase{"M7_exclui_origem", 3, nullptr, [](TF_MixCorteDetalhe& e) { e.btnExcluirProdutoOrigem->click(); },
                Texts{kMsgM7}, [](TF_MixCorteDetalhe& e, MixTest&) { EXPECT_EQ(e.Q_Origem->recordCount(), 0u); }},
        // The grids' menu deletes from the grid it is used on.
        MsgCase{"M7_menu_da_grade_de_derivados", 3, nullptr,
                [](TF_MixCorteDetalhe& e) {
                    // The menu action decides by focus which list it deletes from, so the derived
                    // grid gets the focus first. The derived rows go from five to four and the one
                    // origin row stays.
                    e.PageControl1->setCurrentIndex(1);
                    e.view_Derivados->setFocus();
                    e.Exclui1->trigger();
                },
                Texts{kMsgM7},
                [](TF_MixCorteDetalhe& e, MixTest&) {
                    EXPECT_EQ(e.Q_Derivados->recordCount(), 4u);
                    EXPECT_EQ(e.Q_Origem->recordCount(), 1u);
                }}),
    [](const auto& info) { return std::string(info.param.nome); });

// Adding a product first stores the new mix. With no description that fails, so the description
// warning comes first and M6 follows it. The mix stays in insert, and neither it nor the product
// reaches the database.
TEST_F(MixTest, M6QuandoOMestreNaoGrava) {
    abre();
    Answers answers;
    std::string codigo;
    comEditor(browse->B_Novo, [&] {
        codigo = editor().txtCodigo->text().toStdString();
        respondePesquisa(produtoCco(0));
        editor().btnInserirProdutoOrigem->click();
        pump();
        EXPECT_EQ(answers.texts(), (Texts{kMsgDescricao, kMsgM6}));
        EXPECT_EQ(editor().MainTable->state(), DataSetState::Insert);
        EXPECT_EQ(editor().Q_Origem->recordCount(), 0u);
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "id_mix_corte = " + codigo), 0);
    EXPECT_EQ(conta("korva_pcp.mix_corte", "id_mix_corte = " + codigo), 0);
}

// Answering No to M7 still leaves the master saved; nothing is deleted.
TEST_F(MixTest, M7NaoMantemOProdutoEGravaOMestre) {
    abre();
    Answers answers;
    alteraMix(3, [&] {
        // An unsaved change on the mix itself, made so that the test can see whether the delete
        // action stores the master.
        editor().RgLeituraEntrada->selectItem(1);
        editor().btnExcluirProdutoOrigem->click();
        pump();
        EXPECT_EQ(answers.texts(), Texts{kMsgM7});
        EXPECT_EQ(editor().Q_Origem->recordCount(), 1u);
        // The master is back in edit after its save, and closing then succeeds with the new
        // reading mode already stored.
        EXPECT_EQ(editor().MainTable->state(), DataSetState::Edit);
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(db("select leitura_entrada from korva_pcp.mix_corte where id_mix_corte = 3"), "M");
}

// --- weighing mode ----------------------------------------------------------------------

struct ModoCase {
    const char* nome;
    int mix;  // a mix whose mode differs from the one picked
    // Position in the radio group: 0 is Balança, 1 Virtual and 2 Totalmente Virtual.
    int indice;
    // The percentage, pallet and pallet model columns appear and disappear together, so one flag
    // covers all three.
    bool colunas;
    Texts opcoes;
};

class Modo : public MixTest, public ::testing::WithParamInterface<ModoCase> {};

TEST_P(Modo, ColunasEOpcoesDeEtiqueta) {
    const ModoCase& c = GetParam();
    abre();
    Answers answers;
    alteraMix(c.mix, [&] {
        editor().RGFormaPesagem->selectItem(c.indice);
        EXPECT_EQ(editor().view_DerivadosPERCENTUAL_PESO_ENTRADA->visible(), c.colunas);
        EXPECT_EQ(editor().view_DerivadosPALETIZAR->visible(), c.colunas);
        EXPECT_EQ(editor().view_DerivadosDESCRICAO_MODELO_PALLET->visible(), c.colunas);
        EXPECT_EQ(opcoesEtiqueta(editor()), c.opcoes);
        // The changed mode is unsaved and may also break the percentage rule, so a normal close
        // could be refused or ask a question.
        forcaFechar(editor());
    });
    EXPECT_TRUE(answers.seen.empty());
}

// Balança offers two label options and hides the columns; both virtual modes add "Não Imprimir"
// and show them. Mix 3 is weighed by scale, so choosing a virtual mode there is a real change, and
// mix 6 serves for the opposite direction.
INSTANTIATE_TEST_SUITE_P(Casos, Modo,
                         ::testing::Values(ModoCase{"Balanca", 6, 0, false, {"Reutilizar", "Imprimir"}},
                                           ModoCase{"Virtual", 3, 1, true, {"Reutilizar", "Imprimir", "Não Imprimir"}},
                                           ModoCase{
                                               "Totalmente", 3, 2, true, {"Reutilizar", "Imprimir", "Não Imprimir"}}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The label options follow the mix shown, also right after a mix of another mode.
TEST_F(MixTest, OpcoesDeEtiquetaSeguemOMixMostrado) {
    abre();
    Answers answers;
    // Mix 3 is opened first because its mode has just two options. If they were kept, "Não
    // Imprimir" would be missing when mix 1, of mode V, is shown next.
    alteraMix(3, [&] { EXPECT_TRUE(fecha()); });
    alteraMix(1, [&] {
        EXPECT_EQ(opcoesEtiqueta(editor()), (Texts{"Reutilizar", "Imprimir", "Não Imprimir"}));
        EXPECT_TRUE(editor().view_DerivadosPERCENTUAL_PESO_ENTRADA->visible());
        EXPECT_TRUE(fecha());
    });
}

// --- sibling label ----------------------------------------------------------------------

struct IrmaCase {
    const char* nome;
    int mix;
    const char* preparo;
    // pergunta tells whether closing asks about changes although the user made none, which happens
    // when showing the mix itself altered a field.
    bool habilitado, marcado, pergunta;
};

class EtiquetaIrma : public MixTest, public ::testing::WithParamInterface<IrmaCase> {};

TEST_P(EtiquetaIrma, AoMostrar) {
    const IrmaCase& c = GetParam();
    if (c.preparo) hostExec(c.preparo);
    abre();
    Answers answers;
    alteraMix(c.mix, [&] {
        EXPECT_EQ(editor().cbInserirLeituraEtiquetaIrma->isEnabled(), c.habilitado);
        EXPECT_EQ(editor().cbInserirLeituraEtiquetaIrma->isChecked(), c.marcado);
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(answers.seen.size(), c.pergunta ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EtiquetaIrma,
    ::testing::Values(IrmaCase{"Multiplas_marcada", 2, nullptr, true, true, false},
                      IrmaCase{"Todos", 3, nullptr, false, false, false},
                      IrmaCase{"Todos_marcada_desmarca", 3,
                               "update korva_pcp.mix_corte set incluir_etiquetas_irmas = 1 where id_mix_corte = 3",
                               false, false, true},
                      IrmaCase{"Migrado_nulos", 8, nullptr, false, false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(MixTest, EtiquetaIrmaAoMudarLeituras) {
    abre();
    Answers answers;
    alteraMix(2, [&] {
        auto* irma = editor().cbInserirLeituraEtiquetaIrma;
        // Leaving multiple readings disables the box and also writes 0 to the field, so a tick
        // does not survive unseen behind a disabled box.
        editor().RgLeituraEntrada->selectItem(0);  // Única
        EXPECT_FALSE(irma->isEnabled());
        EXPECT_FALSE(irma->isChecked());
        EXPECT_EQ(editor().MainTable->fieldByName("INCLUIR_ETIQUETAS_IRMAS").asInteger(), 0);
        editor().RgLeituraEntrada->selectItem(1);  // Múltiplas
        EXPECT_TRUE(irma->isEnabled());
        // Going back enables the box again but does not bring the old tick back; the user has to
        // set it anew.
        EXPECT_FALSE(irma->isChecked());
        EXPECT_TRUE(fecha());
    });
}

// --- adding products ----------------------------------------------------------------------

// A new mix is stored (S3) before its first origin product (S7): the origin
// row's key to the mix is a foreign key, so the mix row must exist first.
TEST_F(MixTest, PrimeiroProdutoOrigemGravaOMixAntes) {
    abre();
    Answers answers;
    std::string codigo;
    // Read before the editor opens; it is both the answer queued for the search and the product
    // looked for in the table at the end.
    const std::int64_t produto = produtoCco(0);
    comEditor(browse->B_Novo, [&] {
        codigo = editor().txtCodigo->text().toStdString();
        editor().edtDescricao->setFocus();
        editor().edtDescricao->setText("mix com origem");
        Q_EMIT editor().edtDescricao->textEdited("mix com origem");
        respondePesquisa(produto);
        editor().btnInserirProdutoOrigem->click();
        pump();
        // The search has to be limited to the key of the new mix, the same one the editor showed
        // before the mix was stored.
        EXPECT_EQ(ultimaPesquisa, S15_PesquisaOrigem(std::stoll(codigo)));
        EXPECT_EQ(editor().Q_Origem->recordCount(), 1u);
        // Edit instead of Insert shows that the mix now exists in the database. Closing then asks
        // nothing, as nothing is left unsaved.
        EXPECT_EQ(editor().MainTable->state(), DataSetState::Edit);
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_EQ(db("select descricao from korva_pcp.mix_corte where id_mix_corte = " + codigo), "MIX COM ORIGEM");
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem",
                    "id_mix_corte = " + codigo + " and sequencial_produto = " + std::to_string(produto)),
              1);
}

TEST_F(MixTest, CancelarAPesquisaNaoGravaNada) {
    abre();
    Answers answers;
    alteraMix(3, [&] {
        editor().RgLeituraEntrada->selectItem(1);
        // An empty answer cancels the search.
        respondePesquisa(std::nullopt);
        editor().btnInserirProdutoOrigem->click();
        pump();
        // Unlike the delete action, which stores the master even when answered No, a cancelled
        // search leaves the change of reading mode pending. Closing therefore asks once, and with
        // the answer No the stored value is still "A".
        EXPECT_EQ(editor().MainTable->state(), DataSetState::Edit);
        EXPECT_TRUE(fecha());  // asked about the unsaved change, answered No
    });
    EXPECT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(db("select leitura_entrada from korva_pcp.mix_corte where id_mix_corte = 3"), "A");
}

// The grids' context menu acts on the grid it is used on.
TEST_F(MixTest, MenuDaGradeDeDerivadosAdicionaDerivado) {
    abre();
    Answers answers;
    const std::int64_t produto = produtoCco(0);
    alteraMix(3, [&] {
        derivadosPagina(editor());
        // Focus decides which list Adiciona1 adds to. A wrong choice would show three ways below:
        // the search statement, the five derived rows not becoming six, and a second origin row.
        editor().view_Derivados->setFocus();
        respondePesquisa(produto);
        editor().Adiciona1->trigger();
        pump();
        EXPECT_EQ(ultimaPesquisa, S16_PesquisaDerivado(3));
        EXPECT_EQ(editor().Q_Derivados->recordCount(), 6u);
        EXPECT_EQ(editor().Q_Origem->recordCount(), 1u);
        EXPECT_TRUE(fecha());
    });
    // The new row has to carry the defaults, label 0 and no pallet, besides the chosen product.
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado",
                    "id_mix_corte = 3 and reutiliza_etiqueta = 0 and paletizar = 0 and sequencial_produto = " +
                        std::to_string(produto)),
              1);
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "id_mix_corte = 3"), 1);
}

// --- refused derived rows -------------------------------------------------------------------

// A row refused by a rule stays in edit with its values, also across a
// close attempt, until the list is read again.
TEST_F(MixTest, LinhaRecusadaFicaAteReler) {
    // All rows start at 0, so the first "Reutilizar" is valid and gets stored, and just the second
    // is refused.
    hostExec("update korva_pcp.mix_corte_derivado set reutiliza_etiqueta = 0 where id_mix_corte = 6");
    abre();
    Answers answers;
    alteraMix(6, [&] {
        derivadosPagina(editor());
        auto* grade = editor().view_Derivados;
        grade->setGridRow(0);
        grade->editGridCell("view_DerivadosREUTILIZA_ETIQUETA", "Reutilizar");
        grade->setGridRow(1);
        grade->editGridCell("view_DerivadosREUTILIZA_ETIQUETA", "Reutilizar");
        EXPECT_EQ(editor().Q_Derivados->state(), DataSetState::Edit);
        EXPECT_FALSE(fecha());
        // One M4 comes from the cell edit and the other from the close attempt, which tries to
        // store the same row again.
        EXPECT_EQ(answers.texts(), (Texts{kMsgM4, kMsgM4}));
        editor().btnExcluirProdutoDerivado->click();  // M7 answered No: the list is read again
        pump();
        EXPECT_EQ(editor().Q_Derivados->state(), DataSetState::Browse);
        // Reading the list again dropped the refused value, so the one "Reutilizar" left is that
        // of row 0, and the editor can now close.
        EXPECT_EQ(editor().ContaReutilizarEtiqueta(), 1);
        EXPECT_TRUE(fecha());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 6 and reutiliza_etiqueta = 1"), 1);
}

// A cell the database refuses reaches the error dialog and does not block
// the changes after it.
TEST_F(MixTest, CelulaRecusadaPeloBancoNaoTravaAsSeguintes) {
    abre();
    Answers answers;
    alteraMix(1, [&] {
        derivadosPagina(editor());
        auto* grade = editor().view_Derivados;
        grade->setGridRow(0);
        grade->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "-5");
        // The refused value shows up as an error, not as a message. The count has to stay at one
        // after the next edit, which proves that the second row was stored without running into
        // the first one's refusal.
        EXPECT_EQ(errors.size(), 1u);
        grade->setGridRow(1);
        grade->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "7");
        EXPECT_EQ(errors.size(), 1u);
        forcaFechar(editor());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 1 and percentual_peso_entrada < 0"), 0);
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 1 and percentual_peso_entrada = 7"), 1);
}

// The same through a pallet model removed after the editor read the list:
// the database refuses the row (its key to the model), and the changes after
// it are stored.
TEST_F(MixTest, ModeloRemovidoDepoisDeLidoNaoTravaAsSeguintes) {
    // Inserted before the editor opens, so the model is among the choices it reads.
    ownerExec(
        "insert into korva_pcp.modelo_pallet (id_modelo_pallet, descricao, tipo, ativo) values (99, 'TEMPORARIO', "
        "'P', 1)");
    abre();
    Answers answers;
    alteraMix(1, [&] {
        derivadosPagina(editor());
        // Deleted behind the editor's back: its list still offers the model, and the row fails
        // only when it is stored.
        ownerExec("delete from korva_pcp.modelo_pallet where id_modelo_pallet = 99");
        auto* grade = editor().view_Derivados;
        grade->setGridRow(0);
        grade->editGridCell("view_DerivadosDESCRICAO_MODELO_PALLET", "TEMPORARIO");
        // ASSERT and not EXPECT, because the next line reads errors[0] and needs it to exist.
        ASSERT_EQ(errors.size(), 1u);
        // ORA-02291 is Oracle's error for a foreign key whose parent row does not exist.
        EXPECT_NE(errors[0].find("ORA-02291"), std::string::npos) << errors[0];
        grade->setGridRow(1);
        grade->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "7");
        EXPECT_EQ(errors.size(), 1u);
        forcaFechar(editor());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 1 and id_modelo_pallet = 99"), 0);
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 1 and percentual_peso_entrada = 7"), 1);
}

// Unticking "Paletizar" clears the pallet model; with "Não Imprimir" the
// row then cannot be stored.
struct PaletizarCase {
    const char* nome;
    // Stored label code: 0 is "Imprimir" and 2 is "Não Imprimir".
    int etiqueta;
    Texts mensagens;
    bool gravada;
};

class Paletizar : public MixTest, public ::testing::WithParamInterface<PaletizarCase> {};

TEST_P(Paletizar, DesmarcarLimpaOModelo) {
    const PaletizarCase& c = GetParam();
    // All derived rows of mix 5 start palletised with a model, so none of them matches the final
    // count until the edited row is stored.
    hostExec("update korva_pcp.mix_corte_derivado set paletizar = 1, id_modelo_pallet = 1, reutiliza_etiqueta = " +
             std::to_string(c.etiqueta) + " where id_mix_corte = 5");
    abre();
    Answers answers;
    alteraMix(5, [&] {
        derivadosPagina(editor());
        editor().view_Derivados->setGridRow(0);
        editor().view_Derivados->editGridCell("view_DerivadosPALETIZAR", "0");
        // The model is cleared in both cases. With code 2 this leaves a row that does not print
        // and has no pallet, so M3 refuses it and the cleared model stays in the dataset alone.
        EXPECT_TRUE(editor().Q_Derivados->fieldByName("ID_MODELO_PALLET").isNull());
        EXPECT_EQ(answers.texts(), c.mensagens);
        forcaFechar(editor());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 5 and paletizar = 0 and id_modelo_pallet is null"),
              c.gravada ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, Paletizar,
                         ::testing::Values(PaletizarCase{"Imprimir", 0, {}, true},
                                           PaletizarCase{"NaoImprimir", 2, Texts{kMsgM3}, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Grava with the last percentage still in its cell editor: the value the
// user sees is the one the rules count, and the first Grava saves.
TEST_F(MixTest, GravaComPercentualAindaNoEditorDaCelula) {
    // The stored shares total 90. The 40 typed over the 30 brings them to 100, so the save passes
    // only if the open cell's value is counted.
    derivadosCom(1, {"60", "30"});
    abre();
    Answers answers;
    alteraMix(1, [&] {
        derivadosPagina(editor());
        auto* grade = editor().view_Derivados;
        grade->setGridRow(1);
        const QModelIndex celula = grade->model()->index(1, editor().view_DerivadosPERCENTUAL_PESO_ENTRADA->index());
        grade->setCurrentIndex(celula);
        // Opens a real cell editor through the view. editGridCell is not used here because the
        // value has to be still uncommitted when Grava is clicked.
        grade->edit(celula);
        pump();
        // The open cell editor is found as the widget with the focus, hence the pump before it.
        auto* campo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(campo, nullptr) << "no cell editor open";
        campo->setText("40");
        // click() from code is no mouse press that takes the focus from the cell, so the save
        // itself has to fetch the value from the open editor.
        editor().B_Grava->click();
        pump();
        EXPECT_FALSE(editor().isVisible());
    });
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // 60 + 40 = 100; a sum of 90 would mean the typed value was lost on the way.
    EXPECT_EQ(db("select sum(percentual_peso_entrada) from korva_pcp.mix_corte_derivado where id_mix_corte = 1"),
              "100");
}

// A share below 0 never reaches the database: without the database's own
// check, 110 + (-10) would pass the 100% rule.
TEST_F(MixTest, PercentualNaoAceitaMenosQueZero) {
    derivadosCom(1, {"110", "0"});
    abre();
    Answers answers;
    alteraMix(1, [&] {
        derivadosPagina(editor());
        editor().view_Derivados->setGridRow(1);
        editor().view_Derivados->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "-10");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "O valor de \"Percentual\" não pode ser menor que 0.");
        // The refused value is dropped and the row is not left in edit, unlike a row refused by M3
        // or M4.
        EXPECT_EQ(editor().Q_Derivados->state(), DataSetState::Browse);
        // The sum is kept in hundredths as a whole number: 110 + 0 gives 11000, where 100% would
        // be 10000. Whole numbers make the comparison with 100% exact.
        EXPECT_EQ(editor().SomaPercentuais(), 11000);
        editor().B_Grava->click();
        pump();
        EXPECT_EQ(answers.texts(), Texts{kMsgM1});
        forcaFechar(editor());
    });
    EXPECT_EQ(conta("korva_pcp.mix_corte_derivado", "id_mix_corte = 1 and percentual_peso_entrada < 0"), 0);
}

// No transaction stays open while a message waits for the user: another
// workstation writes at once while the description warning is on screen.
TEST_F(MixTest, OutraEstacaoGravaEnquantoAMensagemEstaNaTela) {
    abre();
    // Both start values are the failing ones, so the test does not pass if the warning never
    // appears and nothing is tried.
    std::string escrita = "não tentou";
    bool transacaoAberta = true;
    // Takes over the part that Answers plays elsewhere, because the test has to act at the moment
    // the message is on screen.
    korva::widgets::setMessageResponder([&](const korva::widgets::MessageRequest& r) -> std::optional<MsgButton> {
        if (r.text.toStdString() == kMsgDescricao) {
            transacaoAberta = !korva::dataset::Database::withOpenTransaction().empty();
            // The other session updates mix 3 while this one waits in the middle of a save. The
            // call gives back an error text, and empty text means the write went through.
            escrita = outraEstacao("update korva_pcp.mix_corte set descricao = 'OUTRA ESTACAO' where id_mix_corte = 3");
        }
        // Questions get No, so the close below discards the new mix; plain notices get OK.
        return r.kind == korva::widgets::MsgKind::Confirmation ? MsgButton::No : MsgButton::OK;
    });
    comEditor(browse->B_Novo, [&] {
        editor().B_Grava->click();  // no description: the warning
        pump();
        EXPECT_TRUE(editor().isVisible());
        EXPECT_EQ(editor().MainTable->state(), DataSetState::Insert);
        EXPECT_TRUE(fecha());
    });
    // The responder refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    korva::widgets::setMessageResponder(nullptr);
    EXPECT_FALSE(transacaoAberta);
    EXPECT_EQ(escrita, "");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(lidoPorOutraEstacao("select descricao from korva_pcp.mix_corte where id_mix_corte = 3"), "OUTRA ESTACAO");
}

// --- read-only -----------------------------------------------------------------------------

TEST_F(MixTest, SemDireitoDeAlterarSoMostraESempreFecha) {
    // A total of 90 in mode T would stop a user with the right to alter from closing; a user who
    // can just look could never correct it, so the rule must not hold the editor open.
    derivadosCom(2, {"90"});
    abre("CONSULTA");
    Answers answers;
    alteraMix(2, [&] {
        EXPECT_FALSE(editor().B_Grava->isEnabled());
        EXPECT_FALSE(editor().btnInserirProdutoOrigem->isEnabled());
        EXPECT_FALSE(editor().btnExcluirProdutoDerivado->isEnabled());
        EXPECT_FALSE(editor().Adiciona1->isEnabled());
        EXPECT_TRUE(editor().view_Derivados->isReadOnly());
        // Qt ignores trigger on a disabled action, so no search opens. No search answer is queued
        // here either.
        editor().Adiciona1->trigger();
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace korva::cutmix::test
