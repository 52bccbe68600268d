/*
 * Drives the cut-mix windows as a user would and prepares or checks the plant's database behind
 * them. abre must come first, because the editor and list helpers reach their windows through
 * browse. A click that opens a modal window does not return until that window closes, so comEditor
 * and respondePesquisa queue their work on a zero timer beforehand and it runs in the window's own
 * event loop. outraEstacao and lidoPorOutraEstacao open separate connections to the same file.
 */
#include "mix_fixture.h"

#include <QApplication>
#include <QTimer>

#include "korva/search/pesquisa_global5.h"
#include "korva/cutmix/pesquisa_produto.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/guard.h"
#include "korva/korva_plugin.h"

namespace korva::cutmix::test {

using korva::widgets::MsgButton;

// The browse goes before the base class tears down the plant beneath it. It is null when a test
// never called abre.
void MixTest::TearDown() {
    if (browse) browse->free();
    browse = nullptr;
    GuiPlantTest::TearDown();
}

TF_MixCorte& MixTest::abre(const std::string& user) {
    signIn(user, "F_MixCorte");
    browse = korva::widgets::Application::instance().createForm<TF_MixCorte>();
    browse->showForm();
    pump();
    return *browse;
}

void MixTest::comEditor(QAbstractButton* button, const std::function<void()>& step) {
    QTimer::singleShot(0, [this, step] {
        if (!editor().isVisible()) {
            ADD_FAILURE() << "the editor did not open";
            return;
        }
        korva::widgets::runGuarded(step);
        // The qualified call skips any override of done, so the editor closes without its own
        // checks.
        if (editor().isVisible()) {  // a failed step must not hang the run
            ADD_FAILURE() << "the editor is still open";
            editor().QDialog::done(0);
        }
    });
    button->click();
    pump();
}

void MixTest::alteraMix(int id, const std::function<void()>& step) {
    // A failed ASSERT leaves this function, so the editor never opens on whichever row happened to
    // be current.
    ASSERT_TRUE(lista().locate({"ID_MIX_CORTE"}, {korva::Variant(std::int64_t{id})})) << "mix " << id;
    comEditor(browse->B_Altera, step);
}

bool MixTest::fecha() {
    editor().B_Sair->click();
    pump();
    return !editor().isVisible();
}

// Call it before the action that opens the search. It serves one search only.
void MixTest::respondePesquisa(std::optional<std::int64_t> sequencial) {
    QTimer::singleShot(0, [this, sequencial] {
        korva::search::TF_PesquisaGlobal5& dialog = F_PesquisaGlobal5();
        if (!dialog.isVisible()) {
            ADD_FAILURE() << "the product search did not open";
            return;
        }
        korva::dataset::Query& q = dialog.Query->query();
        ultimaPesquisa = q.sql().size() > 1 ? q.sql()[1] : std::string();
        if (!sequencial) {
            dialog.B_Cancela->click();
            return;
        }
        for (std::size_t i = 0; q.rowExists(i); ++i)
            if (q.row(i).values.at(0).toInt() == *sequencial) {
                // Rows are counted from 0 and record numbers from 1, so a match in row 0 sets
                // record 1.
                q.setRecNo(static_cast<std::int64_t>(i) + 1);
                dialog.B_OK->click();
                return;
            }
        ADD_FAILURE() << "the search does not offer product " << *sequencial;
        dialog.B_Cancela->click();
    });
}

std::int64_t MixTest::produtoCco(int idMix) {
    return std::stoll(
        db("select min(p.sequencial_produto) from korva_ven.produto p where p.tipo_classificacao = 'CCO'"
           " and not exists (select 1 from korva_pcp.mix_corte_origem m where m.id_mix_corte = " +
           std::to_string(idMix) + " and m.sequencial_produto = p.sequencial_produto)"));
}

// Each pass takes the next higher product, so no product repeats. Keys come in blocks of 20 per
// mix: mix 3 starts at 9061 and mix 4 at 9081, so more than 20 percentages would run into the next
// block.
void MixTest::derivadosCom(int idMix, const std::vector<const char*>& percents) {
    const std::string mix = std::to_string(idMix);
    hostExec("delete from korva_pcp.mix_corte_derivado where id_mix_corte = " + mix);
    std::string produto = "0";
    int chave = 9000 + idMix * 20;
    for (const char* p : percents) {
        produto = db("select min(sequencial_produto) from korva_ven.produto where sequencial_produto > " + produto);
        hostExec(
            "insert into korva_pcp.mix_corte_derivado (id_mix_corte_derivado, id_mix_corte, sequencial_produto,"
            " reutiliza_etiqueta, percentual_peso_entrada, paletizar) values (" +
            std::to_string(++chave) + ", " + mix + ", " + produto + ", 0, " + p + ", 0)");
    }
}

std::string MixTest::outraEstacao(const std::string& sql) {
    char err[512] = "";
    korva_db* other = korva_db_open(file.c_str(), 0, err, sizeof err);
    if (!other) return err;
    const int rc = korva_db_exec(other, sql.c_str(), 0, nullptr, nullptr, err, sizeof err);
    korva_db_close(other);
    return rc == 0 ? std::string() : std::string(err);
}

// A failure comes back as the error text in place of the value, so the caller's comparison shows
// it.
std::string MixTest::lidoPorOutraEstacao(const std::string& sql) {
    char err[512] = "", out[4096] = "";
    korva_db* other = korva_db_open(file.c_str(), 0, err, sizeof err);
    if (!other) return err;
    const int rc = korva_db_query_text(other, sql.c_str(), out, sizeof out, err, sizeof err);
    korva_db_close(other);
    return rc == 0 ? std::string(out) : std::string(err);
}

int MixTest::conta(const std::string& table, const std::string& where) {
    return std::stoi(db("select count(*) from " + table + " where " + where));
}

}  // namespace korva::cutmix::test
