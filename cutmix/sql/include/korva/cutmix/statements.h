#pragma once
// Every statement of the cut-mix screens (list, editor lists, update
// statements, option lists and product searches), kept exactly as the ERP
// database receives them.

#include <cstdint>
#include <string>
#include <vector>

namespace korva::cutmix {

const std::vector<std::string>& S1_ListaMixCorte();
const std::vector<std::string>& S2_AlteraMixCorte();
const std::vector<std::string>& S3_InsereMixCorte();
const std::vector<std::string>& S4_ExcluiMixCorte();
const std::vector<std::string>& S5_Origem();
const std::vector<std::string>& S6_AlteraOrigem();
const std::vector<std::string>& S7_InsereOrigem();
const std::vector<std::string>& S8_ExcluiOrigem();
const std::vector<std::string>& S9_Derivados();
const std::vector<std::string>& S10_AlteraDerivado();
const std::vector<std::string>& S11_InsereDerivado();
const std::vector<std::string>& S12_ExcluiDerivado();
const std::vector<std::string>& S13_ModeloPallet();
const std::vector<std::string>& S14_EtiquetaProduto();
const std::string& S15_PesquisaOrigemPrefixo();
const std::string& S16_PesquisaDerivadoPrefixo();

// The product searches as one line: prefix, the mix's key in decimal digits,
// and the closing order. The key comes from the module's own sequence, so the
// text carries no user input.
std::string S15_PesquisaOrigem(std::int64_t idMixCorte);
std::string S16_PesquisaDerivado(std::int64_t idMixCorte);

// Sequences of the keys.
inline constexpr const char* kSqMixCorte = "KORVA_PCP.SQ_MIX_CORTE";
inline constexpr const char* kSqMixCorteOrigem = "KORVA_PCP.SQ_MIX_CORTE_ORIGEM";
inline constexpr const char* kSqMixCorteDerivado = "KORVA_PCP.SQ_MIX_CORTE_DERIVADO";

}  // namespace korva::cutmix
