/*
 * Gathers the fixed warning, error and confirmation texts as inline constexpr pointers to
 * literals, so every source that includes them shares one definition and no start-up order
 * matters.
 */
#pragma once
// The cut-mix screens' own messages. They are Portuguese in every language.

namespace korva::cutmix {

inline constexpr const char* kMsgDescricao =
    "ATENÇÃO! É necessário informar a Descrição do Mix de Corte. Por favor verifique.";
// The total is exact, in hundredths where 10000 is 100,00: three shares of 33,33 make 9999 and do
// not meet it.
inline constexpr const char* kMsgM1 = "Atenção! A soma dos percentuais precisa ser 100%!";
inline constexpr const char* kMsgM2 =
    "Atenção! Ao marcar o produto derivado para \"Paletizar\" é obrigatório informar o \"Modelo do Pallet\"!";
inline constexpr const char* kMsgM3 =
    "Atenção! A opção \"Não Imprimir\" somente pode ser informada se \"Paletizar\" estiver selecionado.";
inline constexpr const char* kMsgM4 = "Apenas um produto derivado pode estar marcado para \"Reutilizar Etiqueta\"!";
// Complements kMsgM3: that text concerns choosing the label option on a row, this one changing the
// mode while such rows exist.
inline constexpr const char* kMsgM5 =
    "Atenção! Não é possível alterar a forma de pesagem do Mix de Corte para \"Balança\" quando há produtos "
    "derivados marcados para \"Paletizar\" e \"Não Imprimir\" etiqueta, .";
inline constexpr const char* kMsgM6 = "Falha ao Incluir o Novo Produto.";
inline constexpr const char* kMsgM7 = "Deseja excluir o registro selecionado?";

}  // namespace korva::cutmix
