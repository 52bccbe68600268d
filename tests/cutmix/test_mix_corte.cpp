/*
 * Tests the list of mixes: what its grid shows, and what its New, Alter, Delete and Print actions
 * do. A test prepares rows by SQL, opens the list with abre, and lets comEditor or alteraMix run
 * its steps while the editor is open. Answers replies to message boxes and keeps their texts, so
 * the tests can check both the question and its effect. Results are compared in three places, the
 * grid, the dataset behind it and the database, because a list can look right while one of the
 * others has moved on. The row counts assume eight mixes in the test data.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTimer>

#include "korva/dataset/query.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/cutmix/mensagens.h"
#include "mix_fixture.h"
#include "case_name.h"

namespace korva::cutmix::test {
namespace {

using korva::widgets::MsgButton;

TEST_F(MixTest, ListaComColunasEstiloESemFiltro) {
    // Done before the list opens, so the list reads mix 4 with a code that has no text and has to
    // show an empty cell for it.
    hostExec("update korva_pcp.mix_corte set forma_pesagem = 'X' where id_mix_corte = 4");
    abre();
    auto* grade = browse->cxGridPrinciplaDBTV;
    EXPECT_EQ(grade->gridRowCount(), 8);
    // Scripts drive the list by the grid's name as well as the view's.
    auto* porNome = dynamic_cast<korva::widgets::GridAccess*>(browse->findChild<QObject*>("cxGridPrincipla"));
    // findChild returns a plain QObject. The dynamic_cast crosses over to the GridAccess interface
    // and gives null if the object is absent or does not implement it.
    ASSERT_NE(porNome, nullptr);
    EXPECT_EQ(porNome->gridRowCount(), 8);
    const std::vector<std::pair<const char*, const char*>> colunas = {{"cxGridPrinciplaDBTVID_PRODUTO_MIX", "Código"},
                                                                      {"cxGridPrinciplaDBTVDESCRICAO", "Descrição"},
                                                                      {"cxGridPrinciplaFORMA_PESAGEM", "Pesagem"}};
    for (const auto& [nome, titulo] : colunas) EXPECT_EQ(grade->column(nome)->caption().toStdString(), titulo);
    // Pesagem by mode: 1 V, 2 T, 3 B, 4 unknown code.
    const std::vector<std::string> pesagem = {"Virtual na Saída", "Totalmente Virtual", "Balança", ""};
    // Row 0 is expected to be mix 1, row 1 mix 2 and so on, so this check also depends on the list
    // coming in key order.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grade->cellText(row, browse->cxGridPrinciplaFORMA_PESAGEM).toStdString(), pesagem[row]) << row;
    EXPECT_TRUE(grade->isReadOnly());
    // For a child widget isHidden tells whether it was hidden itself; it does not become true
    // merely because its window is not on screen.
    EXPECT_TRUE(browse->B_Filtro->isHidden());
    EXPECT_FALSE(browse->Filtro1->isVisible());
    const auto& s = grade->gridStyle();
    EXPECT_EQ(s.contentEven, QColor(241, 240, 237));
    EXPECT_EQ(s.header, QColor(222, 222, 188));
    EXPECT_EQ(s.footer, QColor(212, 208, 200));
    EXPECT_EQ(s.selection, QColor(10, 36, 106));
    EXPECT_EQ(s.fontFamily, "Verdana");
}

TEST_F(MixTest, NovoTrazChaveDaSequenciaEPadroes) {
    // Drawing from the sequence uses up a number, so the editor's own draw has to give the next
    // one: if this returns 20, the new mix shows 21. Nothing else may draw from the sequence in
    // between.
    const std::int64_t usada = std::stoll(db("select korva_pcp.sq_mix_corte.nextval from dual"));
    abre();
    Answers answers;
    comEditor(browse->B_Novo, [&] {
        EXPECT_EQ(editor().txtCodigo->text().toStdString(), std::to_string(usada + 1));
        EXPECT_EQ(editor().RGFormaPesagem->itemIndex(), 0);    // Balança
        EXPECT_EQ(editor().RgLeituraEntrada->itemIndex(), 3);  // Todos
        EXPECT_FALSE(editor().cbInserirLeituraEtiquetaIrma->isChecked());
        EXPECT_FALSE(editor().cbInserirLeituraEtiquetaIrma->isEnabled());
        EXPECT_TRUE(fecha());  // the defaults are changes: asked, answered No
    });
    EXPECT_EQ(answers.seen.size(), 1u);
    // The answer No leaves the table at its eight mixes, although a sequence number has been
    // spent.
    EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), 8);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MixTest, DescricaoVaziaAvisaEGravaDepois) {
    abre();
    Answers answers;
    std::string codigo;
    comEditor(browse->B_Novo, [&] {
        codigo = editor().txtCodigo->text().toStdString();
        editor().B_Grava->click();
        pump();
        // A failed ASSERT leaves just this lambda, so the checks after comEditor still run.
        ASSERT_TRUE(editor().isVisible());
        ASSERT_EQ(answers.texts(), std::vector<std::string>{kMsgDescricao});
        editor().edtDescricao->setFocus();
        editor().edtDescricao->setText("mix novo");
        Q_EMIT editor().edtDescricao->textEdited("mix novo");
        editor().B_Grava->click();
    });
    // Typed in lower case and stored in upper case, so the comparison covers the conversion as
    // well as the save.
    EXPECT_EQ(db("select descricao from korva_pcp.mix_corte where id_mix_corte = " + codigo), "MIX NOVO");
    // Re-read, with the new mix current in the list and on its grid.
    EXPECT_EQ(std::to_string(lista().fieldByName("ID_MIX_CORTE").asInteger()), codigo);
    EXPECT_EQ(browse->cxGridPrinciplaDBTV->gridCellText("Código").toStdString(), codigo);
}

// Back from the editor, saved or not, the list is read again and stays on
// the mix that was open, not on its first row.
TEST_F(MixTest, DepoisDoEditorAListaFicaNoMix) {
    abre();
    Answers answers;
    // One pass saves and the other closes without a change; both have to bring the list back to
    // mix 5, and neither may raise a message.
    for (const bool grava : {true, false}) {
        SCOPED_TRACE(grava ? "gravado" : "sem alterar");
        alteraMix(5, [&] {
            if (grava) {
                editor().edtDescricao->setFocus();
                editor().edtDescricao->setText("MIX CINCO");
                Q_EMIT editor().edtDescricao->textEdited("MIX CINCO");
                editor().B_Grava->click();
            } else {
                EXPECT_TRUE(fecha());
            }
        });
        EXPECT_EQ(lista().fieldByName("ID_MIX_CORTE").asInteger(), 5);
        EXPECT_EQ(browse->cxGridPrinciplaDBTV->gridCellText("Código").toStdString(), "5");
        EXPECT_NE(lista().recNo(), 1);  // not the first row, which a plain re-read leaves current
    }
    EXPECT_EQ(db("select descricao from korva_pcp.mix_corte where id_mix_corte = 5"), "MIX CINCO");
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty());
}

// The expected count applies to the grid and to the table alike, so a row that vanished from just
// one of them fails the test.
struct ExcluiCase {
    MsgButton resposta;
    int linhasDepois;
};

class Exclui : public MixTest, public ::testing::WithParamInterface<ExcluiCase> {};

TEST_P(Exclui, PerguntaETiraALinhaNaHora) {
    abre();
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{5})}));
    // Taken after locate, so rows fetched by the search for mix 5 are not mistaken for a second
    // reading of the list.
    const std::size_t lidas = lista().fetchedFromEngine();
    Answers answers({GetParam().resposta});
    browse->B_Exclui->click();
    pump();
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"Deseja excluir registro?"});
    EXPECT_EQ(browse->cxGridPrinciplaDBTV->gridRowCount(), GetParam().linhasDepois);
    EXPECT_EQ(conta("korva_pcp.mix_corte", "1 = 1"), GetParam().linhasDepois);
    EXPECT_EQ(lista().fetchedFromEngine(), lidas);  // the list was not read again
    EXPECT_TRUE(errors.empty());
}

// From eight mixes, Yes leaves seven and No leaves all eight.
INSTANTIATE_TEST_SUITE_P(Respostas, Exclui,
                         ::testing::Values(ExcluiCase{MsgButton::Yes, 7}, ExcluiCase{MsgButton::No, 8}),
                         [](const ::testing::TestParamInfo<ExcluiCase>& info) {
                             return std::string(info.param.resposta == MsgButton::Yes ? "Sim" : "Nao");
                         });

TEST_F(MixTest, DuploCliqueAlteraALinhaCorrente) {
    abre();
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{3})}));
    Answers answers;
    // Queued before the row is activated, so that it runs when events are next handled, with the
    // editor already open. It closes the editor, which the check after pump confirms.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(editor().txtCodigo->text().toStdString(), "3");
        EXPECT_TRUE(fecha());
    });
    browse->cxGridPrinciplaDBTV->activateGridRow();
    pump();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(answers.seen.empty());
}

TEST_F(MixTest, ListaVaziaDuploCliqueNaoFazNada) {
    // With no row left there is nothing to alter or print, so those buttons are off, while New
    // still works. Activating the grid is tried as well, because a double click does not go
    // through the Alter button.
    hostExec("delete from korva_pcp.mix_corte");
    abre();
    EXPECT_FALSE(browse->B_Altera->isEnabled());
    EXPECT_FALSE(browse->B_Print->isEnabled());
    EXPECT_TRUE(browse->B_Novo->isEnabled());
    browse->cxGridPrinciplaDBTV->activateGridRow();
    pump();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(MixTest, ImprimeAVisaoDaLista) {
    abre();
    korva::widgets::GridView* impressa = nullptr;
    QString titulo;
    // The hook takes the place of the real printing and records what it was handed. The null
    // pointer above makes the test fail if the hook is never called.
    browse->PrintListing = [&](const korva::framework::ListingGrid& g, const QString& t) {
        impressa = g.grid;
        titulo = t;
    };
    browse->B_Print->click();
    pump();
    EXPECT_EQ(impressa, browse->cxGridPrinciplaDBTV);
    EXPECT_EQ(titulo.toStdString(), "Listagem Produto Mix");
}

// Alter, Yield and Print are told apart by their glyphs on the tool bars.
TEST_F(MixTest, AlteraRendimentoEImprimeTemGlifosDistintos) {
    abre();
    // The yield button belongs to the editor, which is used here without opening a mix.
    const std::vector<QAbstractButton*> botoes = {browse->B_Altera, browse->B_Print,
                                                  editor().component<QAbstractButton>("B_SimulaRendimento")};
    std::vector<QImage> glifos;
    for (QAbstractButton* b : botoes) glifos.push_back(b->icon().pixmap(16, 16).toImage());
    // Compares each pair once, by the pixels of the 16 by 16 rendering, so two different icon
    // files with the same picture would still fail.
    for (std::size_t i = 0; i < glifos.size(); ++i)
        for (std::size_t j = i + 1; j < glifos.size(); ++j)
            EXPECT_NE(glifos[i], glifos[j])
                << botoes[i]->objectName().toStdString() << " " << botoes[j]->objectName().toStdString();
}

}  // namespace
}  // namespace korva::cutmix::test
