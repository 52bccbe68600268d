/*
 * Gathers what the mix editor shows into one FichaMix, and turns stored codes, grams and
 * hundredths of a percent into readable text. fichaDoEditor first commits open cell editors, then
 * reads the mix, its sources, the pallet models and finally the derived products, which need the
 * models by key. The result holds copies of the texts and numbers, so it does not follow later
 * edits. The shared ImpressoraFichaMix is reached through impressoraFichaMix.
 */
#include "korva/cutmix/ficha_mix.h"

#include <map>

#include "korva/cutmix/mix_corte_detalhe.h"
#include "korva/cutmix/regras.h"
#include "korva/cutmix/rendimento.h"
#include "korva/dataset/query.h"
#include "korva/widgets/data/data_controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/number_format.h"

namespace korva::cutmix {

using korva::dataset::Query;

// One entry per derived product, in the same order as derivados, so positions in the two lists
// match.
std::vector<std::int64_t> FichaMix::centesimos() const {
    std::vector<std::int64_t> out;
    out.reserve(derivados.size());
    for (const Derivado& d : derivados) out.push_back(d.centesimos);
    return out;
}

// An unknown code gives an empty text here, whereas textoValor in the history gives the code
// itself.
std::string legendaFormaPesagem(const std::string& codigo) {
    if (codigo == "B") return "Balança";
    if (codigo == "V") return "Virtual na Saída";
    if (codigo == "T") return "Totalmente Virtual";
    return {};
}

std::string legendaLeituraEntrada(const std::string& codigo) {
    if (codigo == "U") return "Única";
    if (codigo == "M") return "Múltiplas";
    if (codigo == "G") return "Gancheira";
    if (codigo == "A") return "Todos";
    return {};
}

std::string legendaEtiqueta(std::int64_t codigo) {
    switch (codigo) {
        case kReutilizar: return "Reutilizar";
        case kImprimir: return "Imprimir";
        case kNaoImprimir: return "Não Imprimir";
        default: return {};
    }
}

// Takes the separators from the session's format settings at the time of the call, so the text
// follows the user's marks and not fixed ones.
std::string kgNaSessao(std::int64_t gramas) {
    const auto& marcas = korva::widgets::formatSettings();
    return formataKg(gramas, marcas.decimalSeparator.toLatin1(), marcas.thousandSeparator.toLatin1());
}

std::string percentualNaSessao(std::int64_t centesimos) {
    const auto& marcas = korva::widgets::formatSettings();
    return formataPercentual(centesimos, marcas.decimalSeparator.toLatin1(), marcas.thousandSeparator.toLatin1());
}

namespace {

// Values of the listed rows by field name; a list that is not open has none.
template <typename F>
void cadaLinha(Query& q, const F& f) {
    if (!q.active()) return;
    for (std::size_t i = 0; q.rowExists(i); ++i) f(q.row(i).values);
}

// Finds the column by name and reads it from the row passed in, not from the query's current row.
std::string texto(Query& q, const std::vector<korva::Variant>& v, const char* campo) {
    return v.at(q.fieldByName(campo).index()).toString();
}

}  // namespace

FichaMix fichaDoEditor(TF_MixCorteDetalhe& e) {
    // A value still in a cell's editor is what the user sees.
    for (korva::widgets::GridView* view : {e.view_Origem, e.view_Derivados}) view->commitOpenEditor();
    FichaMix f;
    Query& m = *e.MainTable;
    f.idMix = m.fieldByName("ID_MIX_CORTE").asInteger();
    f.descricao = m.fieldByName("DESCRICAO").asString();
    // The weighing form is read from the radio group, while the input reading below comes from the
    // field.
    f.formaPesagem = codigoFormaPesagem(e.RGFormaPesagem->itemIndex());
    f.leituraEntrada = m.fieldByName("LEITURA_ENTRADA").asString();
    // A null counts as not ticked, the same as a value other than 1.
    const korva::dataset::Field& irma = m.fieldByName("INCLUIR_ETIQUETAS_IRMAS");
    f.etiquetaIrma = !irma.isNull() && irma.asInteger() == 1;

    Query& origem = *e.Q_Origem;
    cadaLinha(origem, [&](const std::vector<korva::Variant>& v) {
        f.origens.push_back({texto(origem, v, "CODIGO_PRODUTO"), texto(origem, v, "DESCRICAO_PRODUTO")});
    });

    // A model picked a moment ago is in the row by its key only.
    std::map<std::int64_t, std::string> modelos;
    // Maps model key to description, so that a derived row holding just the key can still show a
    // name.
    Query& pallets = *e.Q_ModeloPallet;
    cadaLinha(pallets, [&](const std::vector<korva::Variant>& v) {
        const korva::Variant& id = v.at(pallets.fieldByName("ID_MODELO_PALLET").index());
        if (!id.isNull()) modelos[id.toInt()] = texto(pallets, v, "DESCRICAO");
    });

    Query& d = *e.Q_Derivados;
    cadaLinha(d, [&](const std::vector<korva::Variant>& v) {
        FichaMix::Derivado linha;
        linha.codigo = texto(d, v, "CODIGO_PRODUTO");
        linha.descricao = texto(d, v, "DESCRICAO_PRODUTO");
        linha.sequencial = v.at(d.fieldByName("SEQUENCIAL_PRODUTO").index()).toInt();
        // temPercentual keeps a missing percentage apart from one typed as 0, which centesimos
        // alone need not show.
        const korva::Variant& percentual = v.at(d.fieldByName("PERCENTUAL_PESO_ENTRADA").index());
        linha.temPercentual = !percentual.isNull();
        linha.centesimos = centesimos(percentual);
        const korva::Variant& etiqueta = v.at(d.fieldByName("REUTILIZA_ETIQUETA").index());
        // A null choice becomes -1, because 0 is itself a stored code: the history reads it as
        // "Imprimir".
        linha.etiqueta = etiqueta.isNull() ? -1 : etiqueta.toInt();
        const korva::Variant& paletizar = v.at(d.fieldByName("PALETIZAR").index());
        linha.paletizar = !paletizar.isNull() && paletizar.toInt() == 1;
        const korva::Variant& modelo = v.at(d.fieldByName("ID_MODELO_PALLET").index());
        if (!modelo.isNull()) {
            const auto found = modelos.find(modelo.toInt());
            // A model no longer active is not offered, yet the row keeps it.
            linha.modeloPallet = found != modelos.end() ? found->second : texto(d, v, "DESCRICAO_MODELO_PALLET");
        }
        f.derivados.push_back(std::move(linha));
    });
    return f;
}

// A function-local static, built on the first call; callers share the one object through the
// reference.
ImpressoraFichaMix& impressoraFichaMix() {
    static ImpressoraFichaMix impressora;
    return impressora;
}

}  // namespace korva::cutmix
