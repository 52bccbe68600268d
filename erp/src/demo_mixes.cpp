/*
 * Writes the demo plant's cut mixes from a table held in code. mixes() builds that table in
 * memory, with small helpers that fill in the codes a derived row needs, and loadDemoMixes() then
 * inserts each mix followed by its origins and derived products. Products are named by description
 * and turned into keys by the insert itself, so the product rows must be stored first. A
 * description that finds no product stops the load with an exception.
 */
#include "demo_mixes.h"

#include "product_catalogue.h"
#include "sqlite_util.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korva::erp::detail {
namespace {

// An empty optional is stored as NULL, which is not the same as 0: the row of mix 8 built without
// a helper has all four empty, whereas scaled() and weighed() always set label and pallet.
struct Derived {
    std::string product;  // description in the demo catalogue
    std::optional<double> percent;
    std::optional<int> label;   // REUTILIZA_ETIQUETA
    std::optional<int> pallet;  // PALETIZAR
    std::optional<int> model;   // ID_MODELO_PALLET
};

// The id is written as it stands and links the origin and derived rows to the mix. In the table
// below, mixes weighed as V or T give each derived product a percentage, and those weighed as B
// give none.
struct Mix {
    int id;
    const char* description;
    const char* weighing;
    std::optional<int> siblingLabels;
    const char* entryReading;  // nullptr stores NULL
    std::vector<std::string> origins;
    std::vector<Derived> derived;
};

// The result must equal the stored DESCRICAO character for character, accents and abbreviations
// included, since the inserts compare the two with a plain equals sign.
std::string p(const char* cut, const char* state, const char* packing) {
    return productDescription(cut, state, packing);
}

// The palletising code follows from the model, so the two cannot disagree. Ending the arguments
// with 12.0, 2, 3 gives label 2, pallet 1 and model 3; ending them with 5.0 gives label 0, pallet
// 0 and no model.
Derived scaled(const char* cut, const char* state, const char* packing, double percent, int label = 0,
               std::optional<int> model = std::nullopt) {
    return {p(cut, state, packing), percent, label, model ? 1 : 0, model};
}

// For mixes without percentages: percent and model are stored as NULL and the palletising code is
// 0.
Derived weighed(const char* cut, const char* state, const char* packing, int label = 0) {
    return {p(cut, state, packing), std::nullopt, label, 0, std::nullopt};
}

// Where percentages are given, those of one mix add up to 100; mix 1 has 72.5 + 12 + 10.5 + 5.
// Keep that sum when changing a row. Model numbers refer to the rows of loadPalletModels in
// demo_data.cpp.
std::vector<Mix> mixes() {
    return {
        {1,
         "DESOSSA PERNIL SUÍNO",
         "V",
         0,
         "U",
         {p("PERNIL SUÍNO C/ OSSO", "RESF.", "GRANEL"), p("PERNIL SUÍNO C/ OSSO", "RESF.", "PEÇA")},
         {scaled("PERNIL SUÍNO S/ OSSO", "CONG.", "CX 20KG", 72.5, 0, 1),
          scaled("TOUCINHO SUÍNO", "CONG.", "CX 20KG", 12.0, 2, 3), scaled("OSSO SUÍNO", "RESF.", "GRANEL", 10.5, 1),
          scaled("RETALHO SUÍNO", "CONG.", "CX 10KG", 5.0)}},
        {2,
         "DESOSSA QUARTO TRASEIRO BOVINO",
         "T",
         1,
         "M",
         {p("QUARTO TRASEIRO BOVINO", "RESF.", "PEÇA"), p("TRASEIRO SERROTE BOVINO", "RESF.", "PEÇA")},
         {scaled("PICANHA BOVINA", "RESF.", "VÁCUO 2,5KG", 8.0, 0, 2),
          scaled("ALCATRA BOVINA", "RESF.", "VÁCUO 2,5KG", 12.0, 0, 2),
          scaled("MAMINHA BOVINA", "RESF.", "VÁCUO 2,5KG", 4.0, 0, 2),
          scaled("COXÃO MOLE BOVINO", "RESF.", "CX 20KG", 15.0, 2, 1),
          scaled("COXÃO DURO BOVINO", "RESF.", "CX 20KG", 13.0, 2, 1),
          scaled("PATINHO BOVINO", "RESF.", "CX 20KG", 11.0, 0, 1), scaled("LAGARTO BOVINO", "RESF.", "CX 20KG", 6.0),
          scaled("FILÉ MIGNON BOVINO", "RESF.", "VÁCUO 2,5KG", 4.5),
          scaled("CONTRAFILÉ BOVINO", "RESF.", "VÁCUO 2,5KG", 14.5, 0, 5),
          scaled("MÚSCULO BOVINO", "CONG.", "CX 20KG", 5.0), scaled("RETALHO BOVINO", "CONG.", "CX 20KG", 7.0, 1)}},
        {3,
         "CORTE FRANGO INTEIRO",
         "B",
         0,
         "A",
         {p("FRANGO INTEIRO", "RESF.", "GRANEL")},
         {weighed("PEITO DE FRANGO C/ OSSO", "CONG.", "CX 20KG", 1), weighed("COXA DE FRANGO", "CONG.", "IQF 1KG"),
          weighed("SOBRECOXA DE FRANGO", "CONG.", "IQF 1KG"), weighed("ASA DE FRANGO", "CONG.", "IQF 1KG"),
          weighed("DORSO DE FRANGO", "CONG.", "CX 20KG")}},
        {4,
         "DESOSSA PALETA SUÍNA",
         "B",
         0,
         "G",
         {p("PALETA SUÍNA C/ OSSO", "RESF.", "GRANEL")},
         {weighed("PALETA SUÍNA S/ OSSO", "RESF.", "CX 20KG"), weighed("SOBREPALETA SUÍNA", "RESF.", "CX 10KG"),
          weighed("PELE SUÍNA", "CONG.", "CX 20KG"), weighed("OSSO SUÍNO", "RESF.", "GRANEL", 1)}},
        {5,
         "DESOSSA QUARTO DIANTEIRO BOVINO",
         "V",
         0,
         "A",
         {p("QUARTO DIANTEIRO BOVINO", "RESF.", "PEÇA"), p("PONTA DE AGULHA BOVINA", "RESF.", "PEÇA")},
         {scaled("ACÉM BOVINO", "CONG.", "CX 20KG", 30.0, 0, 1),
          scaled("PALETA BOVINA", "CONG.", "CX 20KG", 25.0, 0, 1),
          scaled("PEITO BOVINO", "CONG.", "CX 20KG", 15.0, 2, 3), scaled("CUPIM BOVINO", "RESF.", "VÁCUO 2,5KG", 5.0),
          scaled("MÚSCULO BOVINO", "CONG.", "CX 20KG", 10.0), scaled("RETALHO BOVINO", "CONG.", "CX 20KG", 10.0, 1),
          scaled("OSSO BOVINO", "RESF.", "GRANEL", 5.0)}},
        {6,
         "CORTE PEITO DE FRANGO",
         "T",
         0,
         "U",
         {p("PEITO DE FRANGO C/ OSSO", "RESF.", "GRANEL")},
         {scaled("FILÉ DE PEITO DE FRANGO", "CONG.", "IQF 1KG", 68.0, 0, 4),
          scaled("FILEZINHO SASSAMI DE FRANGO", "CONG.", "IQF 1KG", 9.0, 0, 4),
          scaled("PELE DE FRANGO", "CONG.", "CX 20KG", 5.0), scaled("CMS DE FRANGO", "CONG.", "CX 20KG", 18.0, 1)}},
        {7,
         "CORTE COXA E SOBRECOXA",
         "B",
         1,
         "M",
         {p("COXA E SOBRECOXA DE FRANGO", "RESF.", "GRANEL"), p("FRANGO INTEIRO", "RESF.", "GRANEL")},
         {weighed("COXA DE FRANGO", "RESF.", "BANDEJA 1KG"), weighed("SOBRECOXA DE FRANGO", "RESF.", "BANDEJA 1KG")}},
        // Carried over from the previous system: no entry reading, no sibling
        // option, derived rows without label or palletising codes.
        {8,
         "LOMBO SUÍNO - MIX MIGRADO",
         "B",
         std::nullopt,
         nullptr,
         {p("LOMBO SUÍNO C/ OSSO", "RESF.", "PEÇA")},
         {{p("LOMBO SUÍNO", "CONG.", "CX 20KG"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
          weighed("CARRÉ SUÍNO", "CONG.", "CX 20KG")}},
    };
}

}  // namespace

// Each mix's master row goes in before its origins and derived rows, which refer to it by
// ID_MIX_CORTE.
void loadDemoMixes(sqlite3* db) {
    Statement master(db,
                     "INSERT INTO KORVA_PCP__MIX_CORTE"
                     " (ID_MIX_CORTE, DESCRICAO, FORMA_PESAGEM, INCLUIR_ETIQUETAS_IRMAS, LEITURA_ENTRADA)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)");
    // Selecting from the product table turns the description into its key within the insert. An
    // unknown description selects nothing and so inserts nothing without any SQL error, which is
    // why the row count is checked afterwards.
    Statement origin(db,
                     "INSERT INTO KORVA_PCP__MIX_CORTE_ORIGEM (ID_MIX_CORTE_ORIGEM, ID_MIX_CORTE, SEQUENCIAL_PRODUTO)"
                     " SELECT ?1, ?2, SEQUENCIAL_PRODUTO FROM KORVA_VEN__PRODUTO WHERE DESCRICAO = ?3");
    // ?3 serves only to find the product; the other parameters are stored.
    Statement derived(
        db,
        "INSERT INTO KORVA_PCP__MIX_CORTE_DERIVADO"
        " (ID_MIX_CORTE_DERIVADO, ID_MIX_CORTE, SEQUENCIAL_PRODUTO, REUTILIZA_ETIQUETA,"
        "  PERCENTUAL_PESO_ENTRADA, PALETIZAR, ID_MODELO_PALLET)"
        " SELECT ?1, ?2, SEQUENCIAL_PRODUTO, ?4, ?5, ?6, ?7 FROM KORVA_VEN__PRODUTO WHERE DESCRICAO = ?3");
    // Both cases other than 1 are refused: 0 means the description matched no product, more than 1
    // that it matched several. It has to be asked before another insert changes the count.
    auto requireOneRow = [](const Statement& s, const std::string& product) {
        if (s.changes() != 1) throw std::logic_error("Demo cut mix names a product not in the catalogue: " + product);
    };
    // These keys run on across mixes instead of restarting: mix 1 takes origins 1 and 2 and
    // derived rows 1 to 4, so mix 2 begins at origin 3 and derived row 5.
    int originKey = 0, derivedKey = 0;
    for (const Mix& mix : mixes()) {
        master.bind(1, mix.id).bind(2, mix.description).bind(3, mix.weighing).bind(4, mix.siblingLabels);
        // The null is bound explicitly because SQLite keeps a parameter's value across a reset;
        // otherwise mix 8 could be stored with the reading of mix 7.
        if (mix.entryReading)
            master.bind(5, mix.entryReading);
        else
            master.bindNull(5);
        master.run();
        for (const auto& product : mix.origins) {
            origin.bind(1, ++originKey).bind(2, mix.id).bind(3, std::string_view(product));
            while (origin.step()) {}
            requireOneRow(origin, product);
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            origin.reset();
        }
        for (const auto& row : mix.derived) {
            derived.bind(1, ++derivedKey)
                .bind(2, mix.id)
                .bind(3, std::string_view(row.product))
                .bind(4, row.label)
                .bind(5, row.percent)
                .bind(6, row.pallet)
                .bind(7, row.model);
            while (derived.step()) {}
            requireOneRow(derived, row.product);
            derived.reset();
        }
    }
}

}  // namespace korva::erp::detail
