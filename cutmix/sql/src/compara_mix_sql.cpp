/*
 * Builds a search over every mix but one: id 7 ends the text with "<> 7 ORDER BY M.DESCRICAO ASC".
 */
#include "korva/cutmix/compara_mix_sql.h"

namespace korva::cutmix {

std::string C1_PesquisaMix(std::int64_t id) {
    return R"__(SELECT M.ID_MIX_CORTE "Código",        M.DESCRICAO "Descrição",        M.FORMA_PESAGEM "Pesagem"   FROM KORVA_PCP.MIX_CORTE M  WHERE M.ID_MIX_CORTE <> )__" +
           std::to_string(id) + " ORDER BY M.DESCRICAO ASC";
}

}  // namespace korva::cutmix
