/*
 * Keeps the inconsistency query's text and the single installed view. Both live in function-local
 * statics, built on first use, so they work even when reached before this file's dynamic
 * initialisers would have run.
 */
#include "korva/shell/inconsistency_view.h"

namespace korva::shell {

const std::vector<std::string>& sqlInconsistencia() {
    static const std::vector<std::string> lines = {
        "select i.*,",
        "       substr(i.descricao_erro, 1, 250) descricao",
        "  from korva_fis.inconsistencia_contabilizacao i",
        "order by i.data,",
        "         i.especie",
    };
    return lines;
}

namespace {
InconsistencyView& view() {
    static InconsistencyView v;
    return v;
}
}  // namespace

// Replaces the view installed before. An empty function uninstalls it, since the error dialog
// tests the view before calling it.
void setInconsistencyView(InconsistencyView v) { view() = std::move(v); }
const InconsistencyView& inconsistencyView() { return view(); }

}  // namespace korva::shell
