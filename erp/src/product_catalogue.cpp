/*
 * Generates the demo product list by combining cuts with states, packings and markets. groups()
 * supplies the cuts, build() numbers and classifies the combinations, and productCatalogue() keeps
 * the one result for later calls. Codes and the inactive flag follow from position, so inserting
 * or reordering a cut, state, packing or market changes the entries after it. productDescription()
 * uses the same text builder as the list, which keeps the wording of both identical.
 */
#include "product_catalogue.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace korva::erp::detail {
namespace {

struct Group {
    // Leads every code of the group, so it must differ between groups and stay a single digit for
    // the code to have five.
    int prefix;
    const char* classification;
    std::vector<const char*> primals;  // sold chilled to the cutting room: 'CCO'
    std::vector<const char*> cuts;
    bool packed;  // by-products go out in bulk only
};

const std::array<const char*, 2> kStates{"RESF.", "CONG."};
const std::array<const char*, 7> kPackings{"PEÇA",        "GRANEL",      "CX 10KG", "CX 20KG",
                                           "BANDEJA 1KG", "VÁCUO 2,5KG", "IQF 1KG"};
// The empty entry is the domestic market; describe() skips it, which avoids a trailing blank.
const std::array<const char*, 3> kMarkets{"", "EXPORTAÇÃO", "FOOD SERVICE"};

std::vector<Group> groups() {
    return {
        {1,
         "PAC",
         {"MEIA CARCAÇA BOVINA", "QUARTO TRASEIRO BOVINO", "QUARTO DIANTEIRO BOVINO", "PONTA DE AGULHA BOVINA",
          "TRASEIRO SERROTE BOVINO"},
         {"ALCATRA BOVINA",      "PICANHA BOVINA", "MAMINHA BOVINA",         "CONTRAFILÉ BOVINO",  "FILÉ MIGNON BOVINO",
          "CUPIM BOVINO",        "ACÉM BOVINO",    "PALETA BOVINA",          "COXÃO MOLE BOVINO",  "COXÃO DURO BOVINO",
          "PATINHO BOVINO",      "LAGARTO BOVINO", "MÚSCULO BOVINO",         "FRALDINHA BOVINA",   "COSTELA BOVINA",
          "CAPA DE FILÉ BOVINA", "PEITO BOVINO",   "FILÉ DE COSTELA BOVINO", "CARNE MOÍDA BOVINA", "RETALHO BOVINO"},
         true},
        {2,
         "PAC",
         {"CARCAÇA SUÍNA", "MEIA CARCAÇA SUÍNA", "PERNIL SUÍNO C/ OSSO", "PALETA SUÍNA C/ OSSO", "LOMBO SUÍNO C/ OSSO",
          "BARRIGA SUÍNA C/ COSTELA"},
         {"PERNIL SUÍNO S/ OSSO", "PALETA SUÍNA S/ OSSO", "LOMBO SUÍNO", "FILÉ MIGNON SUÍNO", "CARRÉ SUÍNO",
          "COPA LOMBO SUÍNA", "COSTELA SUÍNA", "BARRIGA SUÍNA", "PANCETA SUÍNA", "TOUCINHO SUÍNO", "PELE SUÍNA",
          "PÉ SUÍNO", "ORELHA SUÍNA", "JOELHO SUÍNO", "RETALHO SUÍNO", "CARNE MOÍDA SUÍNA", "OSSO SUÍNO",
          "SOBREPALETA SUÍNA"},
         true},
        {3,
         "PAC",
         {"FRANGO INTEIRO", "PEITO DE FRANGO C/ OSSO", "COXA E SOBRECOXA DE FRANGO", "CARCAÇA DE FRANGO"},
         {"FILÉ DE PEITO DE FRANGO", "PEITO DE FRANGO S/ OSSO", "COXA DE FRANGO", "SOBRECOXA DE FRANGO",
          "ASA DE FRANGO", "COXINHA DA ASA DE FRANGO", "MEIO DA ASA DE FRANGO", "PONTA DA ASA DE FRANGO",
          "FILEZINHO SASSAMI DE FRANGO", "DORSO DE FRANGO", "PELE DE FRANGO", "CMS DE FRANGO"},
         true},
        {4,
         "MIU",
         {},
         {"FÍGADO BOVINO", "CORAÇÃO BOVINO", "LÍNGUA BOVINA", "RABO BOVINO", "BUCHO BOVINO", "RIM BOVINO",
          "FÍGADO SUÍNO", "CORAÇÃO SUÍNO", "LÍNGUA SUÍNA", "FÍGADO DE FRANGO", "CORAÇÃO DE FRANGO", "MOELA DE FRANGO",
          "PÉ DE FRANGO", "PESCOÇO DE FRANGO"},
         true},
        {5,
         "SUB",
         {},
         {"SEBO BOVINO", "OSSO BOVINO", "APARA DE GORDURA BOVINA", "APARA DE GORDURA SUÍNA", "SANGUE SUÍNO",
          "FARINHA DE CARNE E OSSO"},
         false},
    };
}

std::string describe(std::string_view cut, std::string_view state, std::string_view packing, std::string_view market) {
    std::string d(cut);
    d.append(" ").append(state).append(" ").append(packing);
    if (!market.empty()) d.append(" ").append(market);
    return d;
}

std::vector<ProductEntry> build() {
    std::vector<ProductEntry> out;
    for (const Group& group : groups()) {
        // Numbering restarts with each group: the first beef entry is 10001, the first pork entry
        // 20001. Four digits leave room for 9999 entries per group; beef uses 975, from 25 cuts
        // with 39 entries each.
        int next = 1;
        auto add = [&](const char* cut, const char* state, const char* packing, const char* market,
                       const char* classification) {
            char code[16];
            std::snprintf(code, sizeof code, "%d%04d", group.prefix, next++);
            // A few discontinued items, as any register has.
            bool active = out.size() % 23 != 22;
            // The inactive flag counts through the whole list, not per group: indexes 22, 45, 68
            // and so on are inactive, the first being code 10023.
            out.push_back({code, describe(cut, state, packing, market), classification, active});
        };
        // A packed cut yields 39 entries: 6 chilled and 7 frozen packings, each in 3 markets. A
        // cut of a bulk-only group yields two, one per state.
        auto addCut = [&](const char* cut, bool primal) {
            for (const char* state : kStates) {
                bool chilled = std::string_view(state) == "RESF.";
                // Only a chilled primal enters cutting. MEIA CARCAÇA BOVINA is therefore CCO as
                // RESF. but takes the group's PAC as CONG.
                const char* classification = primal && chilled ? "CCO" : group.classification;
                if (!group.packed) {
                    add(cut, state, "GRANEL", "", classification);
                    continue;
                }
                for (const char* packing : kPackings) {
                    if (chilled && std::string_view(packing) == "IQF 1KG") continue;  // IQF is frozen
                    for (const char* market : kMarkets) add(cut, state, packing, market, classification);
                }
            }
        };
        for (const char* cut : group.primals) addCut(cut, true);
        for (const char* cut : group.cuts) addCut(cut, false);
    }
    return out;
}

}  // namespace

const std::vector<ProductEntry>& productCatalogue() {
    // Built on the first call; the language guarantees a single initialisation even when threads
    // call at once. Callers may keep the reference while the program runs.
    static const std::vector<ProductEntry> catalogue = build();
    return catalogue;
}

// Gives "PICANHA BOVINA CONG. CX 10KG" for that cut, state and packing. The arguments are joined
// without a lookup, so a combination the list leaves out, such as RESF. with IQF 1KG, still
// returns a text.
std::string productDescription(const std::string& cut, const char* state, const char* packing) {
    return describe(cut, state, packing, "");
}

}  // namespace korva::erp::detail
