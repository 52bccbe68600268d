// The Oracle-dialect adapter takes text from outside (the console, search
// words inside statements, the C calls). Whatever it is given, it must either
// refuse it with a TranslationError or write engine text that says what the
// input said and nothing more:
//  - every string literal of the input reaches the output unchanged;
//  - the output opens no comment, holds no ';' and no NUL, and leaves no quote
//    open (so no text of the input can become SQL of its own);
//  - no crash, no hang, no other exception.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korva/sql/oracle_adapter.h"
#include "lexer.h"

namespace {

using korva::sql::Catalogue;

const Catalogue& catalogue() {
    static const Catalogue c = [] {
        Catalogue k;
        k.schemas = {"KORVA", "KORVA_PCP", "KORVA_VEN", "KORVA_FIS", "SYS"};
        k.objects = {
            {"KORVA.PKG_KORVA.GET_EMPRESA", Catalogue::Kind::Function},
            {"KORVA.PKG_KORVA.SET_EMPRESA", Catalogue::Kind::Procedure},
            {"KORVA.PKG_ERRO.MENSAGEM_ERRO", Catalogue::Kind::Function},
            {"KORVA.SET_NLS_PARAMETERS", Catalogue::Kind::Procedure},
            {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", Catalogue::Kind::Procedure},
            {"KORVA_PCP.SQ_MIX_CORTE", Catalogue::Kind::Sequence},
        };
        k.functionTypes = {{"KORVA.PKG_KORVA.GET_EMPRESA", "NUMBER"}, {"KORVA.PKG_ERRO.MENSAGEM_ERRO", "VARCHAR2"}};
        k.tables["DUAL"] = {{"DUMMY", "TEXT"}};
        k.tables["KORVA_PCP__MIX_CORTE"] = {{"ID_MIX_CORTE", "INT"},
                                            {"DESCRICAO", "TEXT"},
                                            {"FORMA_PESAGEM", "TEXT"},
                                            {"INCLUIR_ETIQUETAS_IRMAS", "INTEGER"},
                                            {"LEITURA_ENTRADA", "TEXT"}};
        k.tables["KORVA_PCP__MODELO_PALLET"] = {
            {"ID_MODELO_PALLET", "INTEGER"}, {"DESCRICAO", "TEXT"}, {"TIPO", "TEXT"}, {"ATIVO", "INTEGER"}};
        k.tables["KORVA_VEN__PRODUTO"] = {{"SEQUENCIAL_PRODUTO", "INTEGER"},
                                          {"CODIGO_PRODUTO", "TEXT"},
                                          {"DESCRICAO", "TEXT"},
                                          {"TIPO_CLASSIFICACAO", "TEXT"}};
        return k;
    }();
    return c;
}

[[noreturn]] void fault(const char* what, std::string_view input, std::string_view output) {
    std::fprintf(stderr, "%s\ninput:  %.*s\noutput: %.*s\n", what, static_cast<int>(input.size()), input.data(),
                 static_cast<int>(output.size()), output.data());
    std::abort();
}

// Walks engine text as SQLite reads it; outside literals and quoted names
// there may be no comment and no ';', and every quote must close.
void checkShape(std::string_view input, std::string_view out) {
    if (out.find('\0') != std::string_view::npos) fault("NUL in the output", input, out);
    std::size_t i = 0;
    while (i < out.size()) {
        const char c = out[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            for (;;) {
                if (j >= out.size()) fault("a quote is left open", input, out);
                if (out[j] == close) {
                    if (close != ']' && j + 1 < out.size() && out[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        if (c == ';') fault("';' in the output", input, out);
        if (c == '-' && i + 1 < out.size() && out[i + 1] == '-') fault("'--' comment in the output", input, out);
        if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') fault("'/*' comment in the output", input, out);
        ++i;
    }
    if (!sqlite3_complete((std::string(out) + ";").c_str()))
        fault("the engine does not see one whole statement", input, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        korva::sql::parameterNames(input);
    } catch (const korva::sql::TranslationError&) {}
    korva::sql::Translation t;
    try {
        t = korva::sql::translate(input, catalogue(), korva::sql::Dialect::SQLite);
    } catch (const korva::sql::TranslationError& e) {
        if (std::string_view(e.what()).find('\0') != std::string_view::npos) fault("NUL in a message", input, e.what());
        return 0;
    }
    std::string all;
    for (const auto& s : t.statements) {
        checkShape(input, s.text);
        all += s.text;
        all += '\n';
    }
    // Literals as written; the empty one is the server's NULL.
    for (const auto& token : korva::sql::detail::tokenize(input))
        if (token.type == korva::sql::detail::TokenType::String && token.text != "''" &&
            all.find(token.text) == std::string::npos)
            fault(("a literal was not carried through: " + token.text).c_str(), input, all);
    return 0;
}
