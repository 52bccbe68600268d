// A mix's history: written with every save in the save's own transaction,
// shown newest first on the editor's "Histórico" page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QTabWidget>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "korva/cutmix/historico.h"
#include "korva/cutmix/mensagens.h"
#include "korva/cutmix/pagina_historico.h"
#include "korva/dataset/query.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/upgrade.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/translation.h"
#include "mix_fixture.h"

namespace korva::cutmix {

// Readable lines when a case fails.
void PrintTo(const Alteracao& a, std::ostream* os) {
    *os << static_cast<char>(a.item) << static_cast<char>(a.operacao) << " "
        << (a.sequencialProduto ? std::to_string(*a.sequencialProduto) : std::string("-")) << " [" << a.produto << "] "
        << a.campo << ": '" << a.anterior << "' -> '" << a.novo << "'";
}

}  // namespace korva::cutmix

namespace korva::cutmix::test {
namespace {

using korva::Variant;
using korva::dataset::UpdateKind;
using korva::widgets::MsgButton;
using Texts = std::vector<std::string>;


// The history page's "what" column, with the product when there is one, top to bottom.
Texts listaDaPagina(TF_MixCorteDetalhe& e) {
    // Reads the rows by position from the page's own query, in the order the query holds them, so
    // a comparison with the result also checks the sorting. A line without a product comes out as
    // "Mix: Descrição", one with a product as "Derivado incluído | 20001 - X".
    Texts out;
    korva::dataset::Query& q = *e.tsHistorico->Q_Historico;
    // The column positions are looked up once, since the rows are then read as plain value arrays.
    const std::size_t oQue = q.fieldByName("ALTERACAO").index(), produto = q.fieldByName("PRODUTO").index();
    for (std::size_t i = 0; q.rowExists(i); ++i) {
        const std::string p = q.row(i).values.at(produto).toString();
        out.push_back(q.row(i).values.at(oQue).toString() + (p.empty() ? "" : " | " + p));
    }
    return out;
}

// Saves the page as a picture when KORVA_TEST_SCREENSHOTS names a folder.
void retrata(QWidget& w, const char* nome) {
    // With the variable unset nothing is written. Set but empty, it leaves a bare file name, and
    // the picture goes to the working directory. The result of save() is not looked at, so a bad
    // folder does not fail a test.
    if (const char* pasta = std::getenv("KORVA_TEST_SCREENSHOTS"))
        w.grab().save(QString::fromUtf8((std::filesystem::path(pasta) / nome).string().c_str()));
}

// Shared steps for the tests that go through the windows. The plant is either a PostgreSQL server
// or an SQLite file, and the two helpers that change its tables handle both.
class Historico : public MixTest {
protected:
    // Mix 1 with two derived rows of 60 and 40 of products that are no
    // origin (CCO) products, so that any CCO product can still be added.
    void preparaMix1() {
        // The mix's own derived rows go first, so the two new ones are the only rows in the grid
        // and their percentages add up to 100.
        hostExec("delete from korva_pcp.mix_corte_derivado where id_mix_corte = 1");
        // Carries the last product chosen into the next pass: the first takes the lowest number
        // above 0, the second the lowest above that, so the two rows hold different products.
        std::string produto = "0";
        // Raised before use, so the rows get the keys 9101 and 9102.
        int chave = 9100;
        for (const char* p : {"60", "40"}) {
            produto =
                db("select min(sequencial_produto) from korva_ven.produto where tipo_classificacao <> 'CCO'"
                   " and sequencial_produto > " +
                   produto);
            hostExec(
                "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte,"
                " sequencial_produto, reutiliza_etiqueta, percentual_peso_entrada, paletizar) values (" +
                std::to_string(++chave) + ", 1, " + produto + ", 0, " + p + ", 0)");
        }
    }
    // Takes a bare condition; "1 = 1" counts the whole table, which the tests use to show that
    // nothing else was recorded.
    int linhas(const std::string& where) { return conta("korva_pcp.mix_corte_historico", where); }
    // The plant as an earlier version made it, and what korva-sql --upgrade
    // does to it, each on a connection of its own.
    void tiraATabela() {
        // A non-null server means PostgreSQL, where the table sits in a quoted schema. SQLite has
        // no such schema here, and the schema's name is a prefix of the table's.
        if (server) {
            PGconn* c = PQconnectdb(server->ownerUri().c_str());
            PQclear(PQexec(c, "DROP TABLE \"KORVA_PCP\".\"MIX_CORTE_HISTORICO\""));
            PQfinish(c);
        } else {
            sqlite3* c = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &c), SQLITE_OK);
            sqlite3_exec(c, "DROP TABLE KORVA_PCP__MIX_CORTE_HISTORICO", nullptr, nullptr, nullptr);
            sqlite3_close(c);
        }
    }
    // Returns what the upgrade says it added, so that a test can tell a real upgrade from one that
    // found nothing to do.
    std::vector<std::string> atualizaAPlanta() {
        std::vector<std::string> acrescentado;
        if (server) {
            // As korva-sql --upgrade runs: as the plant's owner.
            PGconn* c = PQconnectdb(server->ownerUri().c_str());
            acrescentado = korva::erp::upgradePgPlant(c, kRolePassword);
            PQfinish(c);
        } else {
            // The upgrade works on the native handle of this connection, so c has to stay alive
            // until it returns.
            auto c = korva::dataset::openSqlite(file.string());
            acrescentado = korva::erp::upgradePlant(korva::dataset::nativeHandle(*c));
        }
        return acrescentado;
    }
    // Builds the text the page shows for a product, its code and description as in "20001 - X",
    // from the product's sequence number.
    std::string produto(const std::string& sequencial) {
        return db("select codigo_produto from korva_ven.produto where sequencial_produto = " + sequencial) + " - " +
               db("select descricao from korva_ven.produto where sequencial_produto = " + sequencial);
    }
};

// A master change, two derived percentages, a derived row added and an
// origin row removed, in one sitting: each leaves its line, with the old and
// new values and the user; the page lists them newest first.
TEST_F(Historico, CadaGravacaoDeixaSuaLinhaEAPaginaMostraAMaisNovaPrimeiro) {
    // Five changes are made and five lines expected. The order on the page shows when each was
    // stored: a cell as it is edited, the description when the derived row is inserted, although
    // it was typed first, and the removal last.
    preparaMix1();
    abre();
    const std::int64_t novo = produtoCco(1);
    // The first origin row as the list orders them.
    const std::string origem =
        db("select o.sequencial_produto from korva_pcp.mix_corte_origem o, korva_ven.produto p"
           " where p.sequencial_produto = o.sequencial_produto and o.id_mix_corte = 1"
           " order by p.codigo_produto");
    std::string seq[2], antes[2], depois[2];
    Answers answers({MsgButton::Yes});  // M7: remove the origin row
    alteraMix(1, [&] {
        // Typed in small letters and expected in capitals below, as the description is stored that
        // way.
        digita(editor(), "desossa pernil revista");
        editor().PageControl1->setCurrentIndex(1);
        auto* grade = editor().view_Derivados;
        // A row of 60 gives "60,00" before and "61,00" after if it comes first, and the other then
        // goes from "40,00" to "39,00"; the sum stays 100. The cell is given just the first two
        // characters, which works because these percentages have two digits.
        for (int r : {0, 1}) {  // one point from the second row to the first
            grade->setGridRow(r);
            seq[r] = editor().Q_Derivados->fieldByName("SEQUENCIAL_PRODUTO").asString();
            const std::int64_t p = editor().Q_Derivados->fieldByName("PERCENTUAL_PESO_ENTRADA").asInteger();
            antes[r] = std::to_string(p) + ",00";
            depois[r] = std::to_string(r == 0 ? p + 1 : p - 1) + ",00";
            grade->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA",
                                QString::fromStdString(depois[r].substr(0, 2)));
        }
        // The answer to the product search is set up before the click that opens the search.
        respondePesquisa(novo);
        editor().btnInserirProdutoDerivado->click();
        pump();
        editor().PageControl1->setCurrentIndex(0);
        // Row 0 is the product read into origem above, as that query sorts by product code like
        // the grid.
        editor().view_Origem->setGridRow(0);
        editor().btnExcluirProdutoOrigem->click();
        pump();
        editor().B_Grava->click();
        pump();
    });
    // The removal's question is the only one asked in the whole sitting.
    EXPECT_EQ(answers.texts(), (Texts{kMsgM7}));
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Ends in "and " so that each check can add its own condition. The user and a filled
    // description are thereby required of every line checked with it.
    const std::string mix1 = "id_mix_corte = 1 and usuario = 'ADMIN' and descricao_mix is not null and ";
    // One for the description, two for the percentages, one for the added row and one for the
    // removed row. A sixth would mean that the final save recorded something a second time.
    EXPECT_EQ(linhas("id_mix_corte = 1"), 5);
    EXPECT_EQ(linhas(mix1 + "item = 'M' and operacao = 'A' and campo = 'Descrição'"
                            " and valor_anterior = 'DESOSSA PERNIL SUÍNO' and valor_novo = 'DESOSSA PERNIL REVISTA'"),
              1);
    for (int r : {0, 1})
        EXPECT_EQ(linhas(mix1 + "item = 'D' and operacao = 'A' and campo = 'Percentual' and sequencial_produto = " +
                         seq[r] + " and valor_anterior = '" + antes[r] + "' and valor_novo = '" + depois[r] + "'"),
                  1)
            << antes[r] << " -> " << depois[r];
    // A whole row added has no field name, and its values come as one text. The percentage and the
    // pallet model are still null and are left out of it.
    EXPECT_EQ(linhas(mix1 + "item = 'D' and operacao = 'I' and campo is null and sequencial_produto = " +
                     std::to_string(novo) + " and valor_novo = 'Etiqueta Produto: Imprimir; Paletizar: Não'"),
              1);
    EXPECT_EQ(linhas(mix1 + "item = 'O' and operacao = 'E' and sequencial_produto = " + origem), 1);

    // Opens the editor anew, so the page shows what was stored and not what the first sitting held
    // in memory.
    alteraMix(1, [&] {
        editor().PageControl1->setCurrentWidget(editor().tsHistorico);
        pump();
        retrata(editor(), "historico.png");
        EXPECT_EQ(editor().tsHistorico->grd_Historico->gridRowCount(), 5);
        EXPECT_EQ(editor().PageControl1->tabText(editor().PageControl1->currentIndex()).toStdString(), "&Histórico");
        // The second row's percentage stands above the first's because it was edited later.
        EXPECT_EQ(listaDaPagina(editor()),
                  (Texts{"Origem excluída | " + produto(origem), "Derivado incluído | " + produto(std::to_string(novo)),
                         "Mix: Descrição", "Derivado: Percentual | " + produto(seq[1]),
                         "Derivado: Percentual | " + produto(seq[0])}));
        EXPECT_EQ(editor().tsHistorico->grd_Historico->gridCellText("view_HistoricoUSUARIO").toStdString(), "ADMIN");
        EXPECT_TRUE(fecha());
    });
}

// A save the database refuses leaves no history: a derived cell against a
// check of the table, and a master whose row another user deleted meanwhile.
TEST_F(Historico, GravacaoRecusadaNaoDeixaHistorico) {
    // Gives the grid a row 0 whose percentage can be edited.
    preparaMix1();
    abre();
    Answers answers;
    alteraMix(1, [&] {
        editor().PageControl1->setCurrentIndex(1);
        editor().view_Derivados->setGridRow(0);
        // The cell is stored as soon as it is edited, so the refusal arrives here, before the save
        // button is used.
        editor().view_Derivados->editGridCell("view_DerivadosPERCENTUAL_PESO_ENTRADA", "-5");
        EXPECT_EQ(errors.size(), 1u);
        digita(editor(), "nunca gravada");
        // Deleted from outside after the description was typed, so the save that follows finds no
        // row to update.
        outraEstacao("delete from korva_pcp.mix_corte where id_mix_corte = 1");
        editor().B_Grava->click();
        pump();
        EXPECT_EQ(errors.size(), 2u);
        // Ends the dialog directly, past any override of done(), as the refused description is
        // still pending in it.
        editor().QDialog::done(0);
    });
    // The table is empty as a whole, so the other station's plain SQL delete left no line either:
    // history comes from the program's saves.
    EXPECT_EQ(linhas("1 = 1"), 0);
}

// Deleting a mix keeps what was recorded of it, and records the deletion
// under the key and description the mix had.
TEST_F(Historico, ExcluirOMixMantemSeuHistorico) {
    abre();
    // The one Yes is meant for the deletion further down, not for the save in the editor.
    Answers answers({MsgButton::Yes});
    alteraMix(5, [&] {
        digita(editor(), "dianteiro a excluir");
        editor().B_Grava->click();
        pump();
    });
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {Variant(std::int64_t{5})}));
    browse->B_Exclui->click();
    pump();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(conta("korva_pcp.mix_corte", "id_mix_corte = 5"), 0);
    // The earlier change outlives the mix, so history rows must not be deleted along with their
    // master.
    EXPECT_EQ(linhas("id_mix_corte = 5 and item = 'M' and operacao = 'A'"), 1);
    // The description is the one saved a moment before, not the one the mix had when the test
    // began. The pattern is open at its end, so the values after the weighing mode are not fixed
    // here.
    EXPECT_EQ(linhas("id_mix_corte = 5 and item = 'M' and operacao = 'E' and descricao_mix = 'DIANTEIRO A EXCLUIR'"
                     " and valor_anterior like 'Descrição: DIANTEIRO A EXCLUIR; Pesagem: Virtual na Saída;%'"),
              1);
}

// A new mix is recorded with the values it was created with, under its key.
TEST_F(Historico, NovoMixRegistraSuaInclusao) {
    abre();
    Answers answers;
    std::string codigo;
    comEditor(browse->B_Novo, [&] {
        // The key is there as soon as the editor opens, before anything is saved.
        codigo = editor().txtCodigo->text().toStdString();
        digita(editor(), "mix novo");
        editor().B_Grava->click();
        pump();
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    // A creation leaves a single line with all its values, not one line for each field.
    EXPECT_EQ(linhas("id_mix_corte = " + codigo), 1);
    // Only the description was typed; the other three values are the defaults of a new mix,
    // written as their labels and not as codes.
    EXPECT_EQ(linhas("id_mix_corte = " + codigo +
                     " and item = 'M' and operacao = 'I' and usuario = 'ADMIN'"
                     " and valor_novo = 'Descrição: MIX NOVO; Pesagem: Balança; Etiqueta irmã: Não;"
                     " Leituras Entrada: Todos'"),
              1);
}

// Without the update right the page still shows the history, read only; the
// framework's languages reach its captions.
TEST_F(Historico, SemDireitoDeAlterarVeOHistoricoSomenteLeitura) {
    // Put in by SQL because the user of this test has no right to make a change that would record
    // one.
    hostExec(
        "insert into korva_pcp.mix_corte_historico (id_mix_corte_historico, id_mix_corte, descricao_mix,"
        " data_hora, usuario, item, operacao, campo, alteracao, valor_anterior, valor_novo) values"
        " (korva_pcp.sq_mix_corte_historico.nextval, 2, 'X', sysdate, 'ADMIN', 'M', 'A', 'Pesagem',"
        " 'Mix: Pesagem', 'Balança', 'Totalmente Virtual')");
    abre("CONSULTA");
    Answers answers;
    auto& idiomas = korva::widgets::Application::instance().languages();
    alteraMix(2, [&] {
        EXPECT_EQ(listaDaPagina(editor()), (Texts{"Mix: Pesagem"}));
        EXPECT_TRUE(editor().tsHistorico->view_Historico->isReadOnly());
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // just because another page is in front.
        EXPECT_FALSE(editor().tsHistorico->grd_Historico->isHidden());
        idiomas.setActive(korva::widgets::Language::English);
        const int aba = editor().PageControl1->indexOf(editor().tsHistorico);
        EXPECT_EQ(editor().PageControl1->tabText(aba).toStdString(), "&History");
        // The active language belongs to the one application object that the tests share, so it
        // has to be set back before the test ends. This also shows that the caption changes in
        // both directions.
        idiomas.setActive(korva::widgets::Language::Portuguese);
        EXPECT_EQ(editor().PageControl1->tabText(aba).toStdString(), "&Histórico");
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(answers.seen.empty()) << answers.texts().front();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The page is reached from the keyboard in every language: its caption has
// an accelerator that no other page or button of the editor takes.
TEST_F(Historico, PaginaTemAceleradorProprioEmCadaLingua) {
    // Two captions with the same letter would make Qt move between them instead of turning to the
    // page, so the letters are compared afresh in each language.
    abre();
    Answers answers;
    auto& idiomas = korva::widgets::Application::instance().languages();
    alteraMix(2, [&] {
        TF_MixCorteDetalhe& e = editor();
        const int aba = e.PageControl1->indexOf(e.tsHistorico);
        // Portuguese comes last so that the shared application is left in it.
        for (auto lingua : {korva::widgets::Language::Spanish, korva::widgets::Language::English,
                            korva::widgets::Language::Portuguese}) {
            idiomas.setActive(lingua);
            // "&Histórico" gives Alt+H; a caption without an accelerator gives an empty sequence.
            const QKeySequence tecla = QKeySequence::mnemonic(e.PageControl1->tabText(aba));
            SCOPED_TRACE(e.PageControl1->tabText(aba).toStdString());
            // Needed for the comparisons below: a button without an accelerator also gives an
            // empty sequence, and two empty ones would be equal.
            EXPECT_FALSE(tecla.isEmpty());
            for (int i = 0; i < e.PageControl1->count(); ++i) {
                if (i != aba) {
                    EXPECT_NE(QKeySequence::mnemonic(e.PageControl1->tabText(i)), tecla);
                }
            }
            // findChildren goes through all levels, so the buttons on pages that are not in front
            // are compared as well.
            for (QAbstractButton* b : e.findChildren<QAbstractButton*>())
                EXPECT_NE(QKeySequence::mnemonic(b->text()), tecla) << b->objectName().toStdString();
        }
        EXPECT_TRUE(fecha());
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A plant database from before the history table: saves work as before and
// the page says that the plant keeps no history.
TEST_F(Historico, PlantaSemTabelaGravaEAvisa) {
    // The table goes before the list opens, so the module has not seen it at any time.
    tiraATabela();
    abre();
    Answers answers;
    const std::int64_t novo = produtoCco(3);
    alteraMix(3, [&] {
        // Two kinds of write are tried, the master's description and a new origin row, since both
        // would record history if there were a table.
        digita(editor(), "frango sem historico");
        respondePesquisa(novo);
        editor().btnInserirProdutoOrigem->click();
        pump();
        EXPECT_FALSE(editor().tsHistorico->mantido());
        editor().PageControl1->setCurrentWidget(editor().tsHistorico);
        pump();
        retrata(editor(), "sem_historico.png");
        // The notice and the grid take each other's place, so both are checked.
        EXPECT_FALSE(editor().tsHistorico->lblSemHistorico->isHidden());
        EXPECT_TRUE(editor().tsHistorico->grd_Historico->isHidden());
        editor().B_Grava->click();
        pump();
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(db("select descricao from korva_pcp.mix_corte where id_mix_corte = 3"), "FRANGO SEM HISTORICO");
    EXPECT_EQ(conta("korva_pcp.mix_corte_origem", "id_mix_corte = 3 and sequencial_produto = " + std::to_string(novo)),
              1);
}

// A plant given the table while the module runs keeps history from the
// next save on, the master's and each product's, without reopening.
TEST_F(Historico, TabelaAcrescentadaComOModuloAbertoGravaDaProximaVezEmDiante) {
    // Starts like the test before it, but the table comes back while the editor is open on mix 3.
    tiraATabela();
    abre();
    Answers answers;
    const std::int64_t antes = produtoCco(3);
    std::vector<std::string> acrescentado;
    std::int64_t depois = 0;
    alteraMix(3, [&] {
        // This text is stored, without history, by the product insert that follows. That is why it
        // appears below as the old value of the second change.
        digita(editor(), "antes da tabela");
        respondePesquisa(antes);
        editor().btnInserirProdutoOrigem->click();
        pump();
        // Runs on a connection of its own, so the module is not told and has to notice the table
        // by itself at its next write.
        acrescentado = atualizaAPlanta();
        // Looked up again now that the first product is in the mix, so that the second insert can
        // use another one.
        depois = produtoCco(3);
        respondePesquisa(depois);
        editor().btnInserirProdutoOrigem->click();
        pump();
        digita(editor(), "depois da tabela");
        editor().B_Grava->click();
        pump();
    });
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Fatal: if the upgrade had added nothing, the counts below would say nothing about a table
    // that arrived late.
    ASSERT_FALSE(acrescentado.empty());
    EXPECT_EQ(
        linhas("id_mix_corte = 3 and item = 'O' and operacao = 'I' and sequencial_produto = " + std::to_string(depois)),
        1);
    EXPECT_EQ(linhas("id_mix_corte = 3 and item = 'M' and operacao = 'A' and valor_anterior = 'ANTES DA TABELA'"
                     " and valor_novo = 'DEPOIS DA TABELA'"),
              1);
    // Two in all, so the description and the product stored before the upgrade were not recorded
    // afterwards.
    EXPECT_EQ(linhas("1 = 1"), 2);
    alteraMix(3, [&] {
        EXPECT_TRUE(editor().tsHistorico->mantido());
        EXPECT_TRUE(fecha());
    });
}

// --- the lines of one record's change, without windows ------------------------------

struct CasoRegistro {
    const char* nome;
    ItemHistorico item;
    UpdateKind kind;
    // The names of the record's columns; the value lists below follow the same order, position by
    // position.
    std::vector<std::string> campos;
    // The values as read and as they are now. An insert has no read values and a delete no current
    // ones, so that list is empty.
    std::vector<Variant> lidos, atuais;
    // Compared in order, so the lines have to come in the order shown; an empty list means that
    // the change leaves no history.
    std::vector<Alteracao> esperado;
};

class LinhasDoRegistro : public ::testing::TestWithParam<CasoRegistro> {};

TEST_P(LinhasDoRegistro, Casos) {
    const CasoRegistro& c = GetParam();
    // Works on plain values, with no window or database, so a failure here points at the wording
    // or the comparison of values and not at the saving.
    EXPECT_EQ(alteracoesDoRegistro(c.item, c.kind, c.campos, c.lidos, c.atuais), c.esperado);
}

using I = ItemHistorico;
using O = OperacaoHistorico;
// The third value of a case is thus the product's number, the fifth and sixth its code and
// description. The last column, the pallet model's name, gives no line: when the model goes from
// null to 3 and the name to "OLD", only "Modelo Pallet" with "3" is expected.
const std::vector<std::string> kDerivado = {"ID_MIX_CORTE_DERIVADO",   "ID_MIX_CORTE",   "SEQUENCIAL_PRODUTO",
                                            "REUTILIZA_ETIQUETA",      "CODIGO_PRODUTO", "DESCRICAO_PRODUTO",
                                            "PERCENTUAL_PESO_ENTRADA", "PALETIZAR",      "ID_MODELO_PALLET",
                                            "DESCRICAO_MODELO_PALLET"};
// DESCRICAO_FORMA_PESAGEM is passed in but not relied on: in the case where the mode goes from B
// to V it still says "Balança", and the expected line reads "Virtual na Saída", taken from the
// code.
const std::vector<std::string> kMix = {
    "ID_MIX_CORTE",   "DESCRICAO", "FORMA_PESAGEM", "DESCRICAO_FORMA_PESAGEM", "INCLUIR_ETIQUETAS_IRMAS",
    "LEITURA_ENTRADA"};

// Values are compared as they are shown: 33.33 and 33.330000000001 both read "33,33" and give no
// line, while 0.1 + 0.2 after a null reads "0,30". A null is an empty text in a change and is left
// out of a whole row's list, as "Etiqueta irmã" is for the deleted mix. A reading code of 0 has no
// label and is written as "0". Inserts fill only the new value and deletes only the old one.
INSTANTIATE_TEST_SUITE_P(
    Historico, LinhasDoRegistro,
    ::testing::Values(
        // Two decimals as the grid shows them: a float's noise is no change.
        CasoRegistro{"percentual_sem_mudanca_visivel",
                     I::Derivado,
                     UpdateKind::Modify,
                     kDerivado,
                     {1, 1, 7, 0, "20001", "X", 33.33, 0, Variant(), Variant()},
                     {1, 1, 7, 0, "20001", "X", 33.330000000001, 0, Variant(), Variant()},
                     {}},
        CasoRegistro{"percentual_de_nulo_e_paletizar",
                     I::Derivado,
                     UpdateKind::Modify,
                     kDerivado,
                     {1, 1, 7, 0, "20001", "X", Variant(), 0, Variant(), Variant()},
                     {1, 1, 7, 2, "20001", "X", 0.1 + 0.2, 1, 3, "OLD"},
                     {{I::Derivado, O::Alteracao, 7, "20001 - X", "Etiqueta Produto", "Imprimir", "Não Imprimir"},
                      {I::Derivado, O::Alteracao, 7, "20001 - X", "Percentual", "", "0,30"},
                      {I::Derivado, O::Alteracao, 7, "20001 - X", "Paletizar", "Não", "Sim"},
                      {I::Derivado, O::Alteracao, 7, "20001 - X", "Modelo Pallet", "", "3"}}},
        // A new row has no code yet: the product is looked up when written.
        CasoRegistro{"derivado_incluido",
                     I::Derivado,
                     UpdateKind::Insert,
                     kDerivado,
                     {},
                     {5, 1, 9, 0, Variant(), Variant(), Variant(), 0, Variant(), Variant()},
                     {{I::Derivado, O::Inclusao, 9, "", "", "", "Etiqueta Produto: Imprimir; Paletizar: Não"}}},
        CasoRegistro{"mix_modos_e_leituras",
                     I::Mix,
                     UpdateKind::Modify,
                     kMix,
                     {4, "A", "B", "Balança", 0, std::int64_t{0}},
                     {4, "A", "V", "Balança", 1, "M"},
                     {{I::Mix, O::Alteracao, std::nullopt, "", "Pesagem", "Balança", "Virtual na Saída"},
                      {I::Mix, O::Alteracao, std::nullopt, "", "Etiqueta irmã", "Não", "Sim"},
                      {I::Mix, O::Alteracao, std::nullopt, "", "Leituras Entrada", "0", "Múltiplas"}}},
        CasoRegistro{"mix_excluido",
                     I::Mix,
                     UpdateKind::Delete,
                     kMix,
                     {4, "A", "T", "Totalmente Virtual", Variant(), "G"},
                     {},
                     {{I::Mix, O::Exclusao, std::nullopt, "", "",
                       "Descrição: A; Pesagem: Totalmente Virtual; Leituras Entrada: Gancheira", ""}}}),
    [](const ::testing::TestParamInfo<CasoRegistro>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace korva::cutmix::test
