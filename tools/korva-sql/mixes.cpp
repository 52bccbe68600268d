/*
 * Moves cut mixes between the database and a spreadsheet file, with korva::cutmix doing the
 * reading, checking and writing. An import checks the file first and reaches importaMixes only
 * without problems and outside a dry run.
 */
#include "mixes.h"

#include <ostream>

#include "korva/cutmix/planilha_mix.h"

namespace korva::tools {

namespace {
constexpr int kEnglish = 3;
}

int exportMixes(const std::string& file, std::ostream& out, std::ostream& err) {
    (void)err;
    const auto ids = korva::cutmix::todosOsMixes();
    korva::cutmix::gravaArquivo(file, korva::cutmix::exportaMixes(ids));
    out << "exported " << ids.size() << " mixes to " << file << "\n";
    return 0;
}

int importMixes(const std::string& file, bool dryRun, std::ostream& out, std::ostream& err) {
    const korva::cutmix::Planilha p =
        korva::cutmix::verificaPlanilha(korva::cutmix::leArquivo(file), korva::cutmix::cadastroDaPlanta());
    // Tested before dryRun, so a bad file returns 1 in both modes, and one problem holds back
    // every mix.
    if (!p.problemas.empty()) {
        err << "line\tcolumn\tproblem\tfix\n";
        for (const auto& q : p.problemas)
            err << q.linha << "\t" << q.coluna << "\t" << korva::cutmix::textoProblema(q, kEnglish) << "\t"
                << korva::cutmix::correcaoProblema(q, kEnglish) << "\n";
        err << p.problemas.size() << " problems; nothing was written\n";
        return 1;
    }
    int novos = 0;
    // A mix with no id counts as new: of 5 mixes, 2 without one give 2 new and 3 to update.
    for (const auto& m : p.mixes) novos += m.id ? 0 : 1;
    if (dryRun) {
        out << "no problems: " << novos << " new mixes, " << p.mixes.size() - novos
            << " mixes to update; nothing was written (dry run)\n";
        return 0;
    }
    const auto r = korva::cutmix::importaMixes(p.mixes);
    out << "created " << r.criados << " mixes, changed " << r.alterados << ", unchanged " << r.iguais << "\n";
    return 0;
}

}  // namespace korva::tools
