/*
 * Gives screens small lookups and checks: company name and logo, current company, sequence values,
 * server time, and whether a record was changed. The database routines each build a local Query on
 * the connection named "Data_Base", so that database must exist before they are called, and the
 * query's destructor ends it even when an exception passes. Failures are handled differently: the
 * sequence lookup replaces the cause with one fixed message, the logo lookup swallows it outside a
 * transaction, and the others let it through.
 */
#include "korva/session/helpers.h"

#include "korva/sql/ascii.h"
#include <cctype>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"

namespace korva::session {

using korva::Variant;
using korva::dataset::DataSetState;
using korva::dataset::FieldType;
using korva::dataset::Query;

namespace {

// Legal names carry accents ("Frigorífico"): upper case must know them.
std::string upperText(const std::string& s) {
    // Created once, at the first call, and kept for the life of the process. Where the system
    // lacks this locale, only ASCII letters are raised.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!utf8) {
        return sql::upperAscii(s);
    }
    struct UseLocale {  // this thread only, restored on every path
        locale_t old;
        explicit UseLocale(locale_t l) : old(uselocale(l)) {}
        ~UseLocale() { uselocale(old); }
    } scope(utf8);
    std::string out;
    std::mbstate_t in{}, outState{};
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        wchar_t wc;
        std::size_t n = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &in);
        // The two large values mean an invalid or an incomplete sequence. Zero means a NUL
        // character, which must be handled here too, since adding n = 0 to p would loop forever.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            out += *p++;  // not UTF-8: keep the byte
            in = std::mbstate_t{};
            continue;
        }
        char buf[MB_LEN_MAX];
        // The upper-case form is encoded anew and its length m may differ from n. For í the bytes
        // C3 AD become C3 8D. A character that cannot be encoded keeps its original bytes.
        std::size_t m = std::wcrtomb(buf, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wc))), &outState);
        if (m == static_cast<std::size_t>(-1))
            out.append(p, n);
        else
            out.append(buf, m);
        // Advances by the length read, not by the length written.
        p += n;
    }
    return out;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

// The check for zero or less comes before the query is built, which is why "<Todas>" needs no
// database.
std::string RetornaNomeEmpresa(double codigo_empresa) {
    if (codigo_empresa <= 0) return "<Todas>";
    Query q("Data_Base");
    q.setSql("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.open();
    std::string nome = q.fieldByName("NOME").asString();
    return nome.empty() ? nome : upperText(nome);
}

// Takes no company code: the statement itself asks the database session which company is current.
std::optional<korva::Bytes> RetornaLogotipoEmpresa() {
    try {
        Query q("Data_Base");
        q.setSql(std::vector<std::string>{"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA",
                                          " WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"});
        q.open();
        if (q.isEmpty()) return std::nullopt;
        Variant v = q.fieldByName("LOGOTIPO").value();
        // A null column or an empty picture counts as no logo, so a caller that gets a value has
        // at least one byte.
        if (v.kind() != Variant::Kind::Bytes || v.bytes().empty()) return std::nullopt;
        return v.bytes();
    } catch (...) {
        // A missing logo never stops a screen or a report; inside a
        // transaction, though, no failure is passed over.
        const korva::dataset::Database* db = korva::dataset::Database::find("Data_Base");
        if (db && db->inTransaction()) throw;
        return std::nullopt;
    }
}

Variant RetornaEmpresa() {
    Query q("Data_Base");
    q.setSql("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
    q.open();
    return Variant(q.fieldByName("EMPRESA").asInteger());
}

// The name is trimmed outside the try block, because the handler needs it for the message.
double ProximoSequencial(const std::string& nome_sequencia) {
    const std::string nome = trim(nome_sequencia);
    try {
        // The name becomes part of the statement text: only a plain
        // (optionally schema-qualified) identifier may get that far.
        bool valid = !nome.empty() && nome.front() != '.' && nome.back() != '.';
        // KORVA.SEQ_1 passes, while "SEQ 1" fails on its inner space. The cast matters: isalnum is
        // undefined for a negative char, which an accented letter can be.
        for (char c : nome) valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.');
        // Thrown inside the try block, so a malformed name ends in the same message as a sequence
        // that does not exist.
        if (!valid) throw korva::dataset::DatasetError("not a sequence name");
        Query q("Data_Base");
        q.setSql("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
        q.open();
        return q.fieldByName("SEQUENCIAL").asFloat();
    } catch (...) {
        throw korva::dataset::DatasetError("Sequence " + nome + " não existe!");
    }
}

korva::DateTime DataHoraServidor() {
    Query q("Data_Base");
    q.setSql("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    return q.fieldByName("Data").asDateTime();
}

bool RegistroAlterado(Query* query) {
    // Without an open query on a record there is nothing to compare, and a null pointer is
    // accepted.
    if (!query || !query->active() || query->isEmpty()) return false;
    const DataSetState state = query->state();
    for (std::size_t i = 0; i < query->fieldCount(); ++i) {
        korva::dataset::Field& f = query->field(i);
        // Large fields are judged by their modified flag, in whatever state the query is; their
        // contents are not compared.
        if (f.type() == FieldType::Blob || f.type() == FieldType::Memo) {
            if (f.blobModified()) return true;
        } else if (state == DataSetState::Edit) {
            // Compares the values as text with those before the edit, so 10 changed to 12 and back
            // to 10 counts as unchanged.
            if (f.value().toString() != f.oldValue().toString()) return true;
        } else if (state == DataSetState::Insert) {
            // A new record has no earlier values, so one field that is not null is enough.
            if (!f.isNull()) return true;
        }
    }
    return false;
}

// The rows are consumed: a second call finds none and sets the caller's string to empty unless new
// rows were written in between.
void SincronizaSessaoBDE(std::string& parametros) {
    Query q("data_base");
    q.setSql("select * from korva.korva_session where name like '*BDE*%' order by n_value");
    q.open();
    std::string lines;
    for (; !q.eof(); q.next()) {
        std::string name = q.fieldByName("name").asString();
        // Removes each occurrence of the five-character marker, so *BDE*LANGDRIVER becomes
        // LANGDRIVER.
        for (std::size_t p; (p = name.find("*BDE*")) != std::string::npos;) name.erase(p, 5);
        if (!lines.empty()) lines += "\n";
        lines += name + "=" + q.fieldByName("c_value").asString();
    }
    q.close();
    q.setSql("delete korva.korva_session where name like '*BDE*%'");
    q.execSQL();
    // Assigned last: if the select or the delete throws, the caller's string keeps its old
    // content.
    parametros = lines;
}

// A function, not an operator: both results are evaluated before the call, so neither may depend
// on the condition to be valid.
Variant IIF(const Variant& condicao, const Variant& verdadeiro, const Variant& falso) {
    return condicao.toBool() ? verdadeiro : falso;
}

}  // namespace korva::session
