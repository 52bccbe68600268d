/*
 * Reads and writes separated text, with quoted fields, as UTF-8. leCsv drops a byte order mark,
 * converts input that is not valid UTF-8 from Windows-1252, and then splits it into records in one
 * pass; malformed quoting is noted in the result with line and field number, and reading goes on.
 * escreveCsv does the reverse, with campoCsv quoting the fields that need it. Reader and writer
 * have to be given the same separator.
 */
#include "korva/cutmix/planilha_csv.h"

#include <cstdint>

namespace korva::cutmix {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Appends one code point as one to three bytes, which is enough for the 16-bit values
// deWindows1252 passes in. U+20AC becomes E2 82 AC.
void poeUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Accepts empty text and strict UTF-8. Cut-off sequences, stray continuation bytes, surrogates and
// values above U+10FFFF are refused.
bool utf8Valido(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0, minimo = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // minimo is the smallest value that needs this many bytes. It refuses overlong forms:
            // C0 80 decodes to 0, which is below 0x80.
            n = 1, cp = c & 0x1F, minimo = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, minimo = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, minimo = 0x10000;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so there must be more than n. E2 82 at the end
        // leaves 2 with n = 2 and fails.
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Cannot fail, since each byte value has a result; this makes it the fallback for whatever
// utf8Valido refuses.
std::string deWindows1252(std::string_view s) {
    // 0x80-0x9F as the code page has them; the five it leaves undefined
    // become U+FFFD. The rest is Latin-1.
    static constexpr std::uint16_t alto[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                               0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Byte 0x80 is looked up and gives U+20AC; 0xE7 stands for itself and comes out as C3 A7.
        poeUtf8(out, c >= 0x80 && c < 0xA0 ? alto[c - 0x80] : c);
    }
    return out;
}

LeituraCsv leCsv(std::string_view entrada, char sep) {
    LeituraCsv r;
    if (entrada.substr(0, kBom.size()) == kBom) {
        r.tinhaBom = true;
        entrada.remove_prefix(kBom.size());
    }
    // Declared outside the if because entrada becomes a view of it and is read until the end of
    // the function.
    std::string convertido;
    if (!utf8Valido(entrada)) {
        r.eraCodePage = true;
        convertido = deWindows1252(entrada);
        entrada = convertido;
    }

    std::size_t linha = 1;
    std::size_t i = 0;
    // Measured after the conversion, which can make the text longer.
    const std::size_t n = entrada.size();
    auto fimDeLinha = [&](std::size_t k) { return entrada[k] == '\n' || entrada[k] == '\r'; };
    // Past one line end (CR LF, LF or a lone CR).
    auto passaFimDeLinha = [&] {
        if (entrada[i] == '\r' && i + 1 < n && entrada[i + 1] == '\n') ++i;
        ++i;
        ++linha;
    };

    while (i < n) {
        RegistroCsv reg;
        // The line where the record starts; quoted line breaks may carry it over several more.
        reg.linha = linha;
        std::string campo;
        bool registroAcabou = false;
        while (!registroAcabou) {
            campo.clear();
            // A quote counts only as the first character of a field; in a"b it is ordinary text.
            if (i < n && entrada[i] == '"') {
                const std::size_t linhaDoCampo = linha;
                ++i;
                bool fechou = false;
                while (i < n) {
                    if (entrada[i] == '"') {
                        // Two quotes inside a quoted field stand for one, so "a""b" reads as a"b.
                        if (i + 1 < n && entrada[i + 1] == '"') {
                            campo += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        fechou = true;
                        break;
                    }
                    if (entrada[i] == '\r' || entrada[i] == '\n') {
                        // A line break inside the field is kept as LF.
                        campo += '\n';
                        passaFimDeLinha();
                        continue;
                    }
                    campo += entrada[i++];
                }
                // The field has then swallowed the rest of the input. It is kept, and the error
                // names the line of its opening quote.
                if (!fechou) {
                    r.erros.push_back({linhaDoCampo, reg.campos.size() + 1, FalhaCsv::AspasNaoFechadas});
                } else if (i < n && entrada[i] != sep && !fimDeLinha(i)) {
                    // Text after the closing quote: kept, as the field goes on.
                    r.erros.push_back({linha, reg.campos.size() + 1, FalhaCsv::TextoAposAspas});
                    while (i < n && entrada[i] != sep && !fimDeLinha(i)) campo += entrada[i++];
                }
            } else {
                while (i < n && entrada[i] != sep && !fimDeLinha(i)) campo += entrada[i++];
            }
            reg.campos.push_back(campo);
            // After a separator another field always follows, even at the end of the input: "a;"
            // with separator ; gives "a" and an empty field.
            if (i < n && entrada[i] == sep) {
                ++i;
            } else {
                if (i < n) passaFimDeLinha();
                registroAcabou = true;
            }
        }
        // An empty line yields one empty field and is skipped, though still counted in linha. A
        // line with just a separator has two fields and is kept.
        const bool emBranco = reg.campos.size() == 1 && reg.campos[0].empty();
        if (!emBranco) r.registros.push_back(std::move(reg));
    }
    return r;
}

// Quotes only when the value holds the separator, a quote or a line break; a"b becomes "a""b".
std::string campoCsv(std::string_view v, char sep) {
    const bool aspas = v.find_first_of(std::string{sep, '"', '\r', '\n'}) != std::string_view::npos;
    if (!aspas) return std::string(v);
    std::string out = "\"";
    for (const char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string escreveCsv(const std::vector<std::vector<std::string>>& registros, char sep) {
    // The mark is written even when there are no records.
    std::string out(kBom);
    for (const auto& registro : registros) {
        for (std::size_t k = 0; k < registro.size(); ++k) {
            if (k) out += sep;
            out += campoCsv(registro[k], sep);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace korva::cutmix
