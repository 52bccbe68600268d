#pragma once
// The named database the cut-mix screens read and write: the host's
// connection, as the library's start-up names it.

namespace korva::cutmix {

inline constexpr const char* kBancoDados = "Data_Base";

}  // namespace korva::cutmix
