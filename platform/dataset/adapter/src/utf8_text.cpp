/*
 * Changes the case of UTF-8 text and finds where its characters begin. Both jobs walk the text
 * with decode, which accepts one strictly valid sequence at a time; a byte it rejects is passed
 * over singly, so the walk always moves on. Case mapping re-encodes each mapped code point, using
 * a Unicode locale created once and shared by every call. If that locale cannot be created, only
 * ASCII letters change.
 */
#include "utf8_text.h"

#include <clocale>
#include <cstdint>
#include <locale.h>
#include <wctype.h>

namespace korva::sql::utf8 {
namespace {

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are not a valid sequence.
std::size_t decode(std::string_view text, std::size_t i, char32_t& cp) {
    // The caller must make sure that i is inside the text. cp may hold a partial value when 0 is
    // returned, so check the length before using it.
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms through min (C0 80 would decode to 0, below 0x80), values past the
    // end of Unicode, and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The reverse of decode: 0xE9 becomes C3 A9. It does not check cp, so callers must pass a valid
// code point.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The process locale may be anything the host chose; case mapping always uses
// a Unicode one of our own.
locale_t unicodeLocale() {
    // Initialised once, even with several threads, and kept for the life of the process. The
    // second name is another spelling some systems use; the result is null when neither exists.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

template <typename Map>
std::string mapCase(std::string_view text, Map map) {
    std::string out;
    // Only an estimate, since a mapped character may take more or fewer bytes than the original.
    out.reserve(text.size());
    const locale_t loc = unicodeLocale();
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decode(text, i, cp);
        if (len == 0) {
            out += text[i];
            ++i;
            continue;
        }
        // Without a locale, map receives null and does plain ASCII arithmetic, so other characters
        // are re-encoded unchanged.
        if (loc != static_cast<locale_t>(nullptr)) {
            cp = static_cast<char32_t>(map(static_cast<wint_t>(cp), loc));
        } else if (cp < 0x80) {
            cp = static_cast<char32_t>(map(static_cast<wint_t>(cp), loc));
        }
        encode(cp, out);
        i += len;
    }
    return out;
}

}  // namespace

std::string toUpper(std::string_view text) {
    return mapCase(text, [](wint_t c, locale_t loc) -> wint_t {
        if (loc == static_cast<locale_t>(nullptr)) return (c >= 'a' && c <= 'z') ? c - 32 : c;
        return towupper_l(c, loc);
    });
}

std::string toLower(std::string_view text) {
    return mapCase(text, [](wint_t c, locale_t loc) -> wint_t {
        if (loc == static_cast<locale_t>(nullptr)) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return towlower_l(c, loc);
    });
}

std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    starts.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        char32_t cp = 0;
        const std::size_t len = decode(text, i, cp);
        i += len == 0 ? 1 : len;
    }
    // The closing entry makes character k the bytes from starts[k] to starts[k + 1], the last one
    // included. "aé" gives 0, 1, 3, and empty text gives just 0, so size() - 1 is the character
    // count in every case.
    starts.push_back(text.size());
    return starts;
}

}  // namespace korva::sql::utf8
