#pragma once
// The CSV text a spreadsheet program opens and saves: UTF-8 with a byte
// order mark, fields separated by ';', records ended by CR LF, a field
// quoted when it holds the separator, a quote or a line break (a quote
// inside doubled). Reading takes what such programs write back: a BOM or
// none, CR LF or LF, quoted fields spanning lines, a last record without a
// line end, and text saved in the Windows code page instead of UTF-8.
// No Qt: the reader is also a fuzz target.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korva::cutmix {

inline constexpr char kSeparadorCsv = ';';

// One record as read, with the file line on which it starts (1-based):
// a quoted field with line breaks makes a record span several lines.
struct RegistroCsv {
    std::size_t linha = 0;
    std::vector<std::string> campos;

    bool operator==(const RegistroCsv&) const = default;
};

// Why a record could not be read as the dialect writes it.
enum class FalhaCsv {
    AspasNaoFechadas,  // a quoted field runs to the end of the file
    TextoAposAspas,    // `"ab"c`: text between a closing quote and the separator
};

struct ErroCsv {
    std::size_t linha = 0;   // file line where the fault is seen
    std::size_t coluna = 0;  // 1-based field number
    FalhaCsv falha = FalhaCsv::AspasNaoFechadas;

    bool operator==(const ErroCsv&) const = default;
};

struct LeituraCsv {
    std::vector<RegistroCsv> registros;  // blank lines left out
    std::vector<ErroCsv> erros;
    bool tinhaBom = false;
    bool eraCodePage = false;  // not UTF-8: read as Windows-1252
};

// Reads the whole text. Never throws: what cannot be read is listed in
// erros, and the records around it are still read.
LeituraCsv leCsv(std::string_view texto, char separador = kSeparadorCsv);

// One field as written: quoted only when it must be.
std::string campoCsv(std::string_view valor, char separador = kSeparadorCsv);

// The whole file: BOM, then each record's fields and CR LF.
std::string escreveCsv(const std::vector<std::vector<std::string>>& registros, char separador = kSeparadorCsv);

// Whether TEXTO is valid UTF-8; and the Windows-1252 reading of bytes that
// are not.
bool utf8Valido(std::string_view texto);
std::string deWindows1252(std::string_view texto);

}  // namespace korva::cutmix
