#pragma once
// Statements of the cutting tests kept per mix (KORVA_PCP.MIX_CORTE_TESTE
// and its weights KORVA_PCP.MIX_CORTE_TESTE_PESO, in grams). Every value
// goes as a bound parameter.

#include <string>
#include <vector>

namespace korva::cutmix {

// A test. Parameters: id_mix_corte_teste, id_mix_corte, usuario, lote,
// peso_entrada_gramas, peso_perda_gramas (null: no loss weighed). The time
// comes from the database's clock.
const std::vector<std::string>& T1_InsereTeste();

// One product's weight in a test. Parameters: id_mix_corte_teste,
// sequencial_produto, peso_gramas.
const std::vector<std::string>& T2_InserePeso();

// A mix's tests, newest first. Parameter id_mix_corte.
const std::vector<std::string>& T3_TestesDoMix();

// The weights of a mix's tests. Parameter id_mix_corte.
const std::vector<std::string>& T4_PesosDosTestes();

// Reads nothing, and fails when the plant keeps no tests (a plant database
// from before them).
const std::vector<std::string>& T5_TestesExistem();

// The cuts' values kept for a mix (KORVA_PCP.MIX_CORTE_VALOR, cents per kg;
// product 0 is the entry's cost). Parameter id_mix_corte; V3 also
// sequencial_produto and centavos_kg.
const std::vector<std::string>& V1_ValoresDoMix();
const std::vector<std::string>& V2_ExcluiValores();
const std::vector<std::string>& V3_InsereValor();
// One product's value of a mix (parameters id_mix_corte, sequencial_produto).
const std::vector<std::string>& V4_ExcluiValor();

inline constexpr const char* kSqMixCorteTeste = "KORVA_PCP.SQ_MIX_CORTE_TESTE";

}  // namespace korva::cutmix
