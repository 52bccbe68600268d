/*
 * Reads and writes the prices per kilo stored for mixes, keyed by mix and product.
 * valoresGuardados loads one mix as a map, while guardaValores replaces single entries, possibly
 * of several mixes, in one transaction.
 */
#include "korva/cutmix/valores_guardados.h"

#include "korva/cutmix/banco.h"
#include "korva/cutmix/teste_corte_sql.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"

namespace korva::cutmix {

using korva::Variant;
using korva::dataset::Query;

// A mix without rows gives an empty map. Database errors are not caught here and reach the caller.
std::map<std::int64_t, std::int64_t> valoresGuardados(std::int64_t idMix) {
    std::map<std::int64_t, std::int64_t> valores;
    Query v(kBancoDados);
    v.setSql(V1_ValoresDoMix());
    v.paramByName("id_mix_corte").value = Variant(idMix);
    v.open();
    for (; !v.eof(); v.next())
        valores[v.fieldByName("SEQUENCIAL_PRODUTO").asInteger()] = v.fieldByName("CENTAVOS_KG").asInteger();
    return valores;
}

void guardaValores(const std::vector<ValorGuardado>& valores) {
    korva::dataset::Database& db = Query(kBancoDados).database();
    korva::dataset::runInTransaction(db, [&] {
        Query apaga(kBancoDados);
        apaga.setSql(V4_ExcluiValor());
        Query insere(kBancoDados);
        insere.setSql(V3_InsereValor());
        // Deleting before inserting covers new and existing prices alike, and if a product is
        // listed twice for a mix the later entry wins.
        for (const ValorGuardado& v : valores) {
            apaga.paramByName("id_mix_corte").value = Variant(v.idMix);
            apaga.paramByName("sequencial_produto").value = Variant(v.produto);
            apaga.execSQL();
            // With no price the deletion stands alone, which is how a stored price is removed.
            if (!v.centavosKg) continue;
            insere.paramByName("id_mix_corte").value = Variant(v.idMix);
            insere.paramByName("sequencial_produto").value = Variant(v.produto);
            insere.paramByName("centavos_kg").value = Variant(*v.centavosKg);
            insere.execSQL();
        }
    });
}

}  // namespace korva::cutmix
