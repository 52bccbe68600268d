/*
 * Runs SQL and plant maintenance from the command line, against an SQLite file or a PostgreSQL
 * server. parseArguments refuses contradictory options before a database is touched. runConsole
 * then opens, creates, copies or upgrades the plant, attaches it under the name "Data_Base", by
 * which the queries find it, and either moves mixes or runs statements from -e or from
 * splitScript. Failures travel as exceptions and end as a message on err with exit code 1.
 */
#include "korva/sql/ascii.h"
#include "console.h"
#include "mixes.h"

#include <cctype>
#include <filesystem>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/erp/pg_plant.h"
#include "korva/erp/upgrade.h"
#include "korva/session/deployment_settings.h"

namespace korva::tools {
namespace {

const char* kUsage =
    "usage: korva-sql --db FILE|URI [--init|--upgrade] [--set NAME=VALUE]... [-e SQL]...\n"
    "       korva-sql --copy FILE URI [-e SQL]...\n"
    "       korva-sql --db FILE|URI --export-mixes FILE | --import-mixes FILE [--dry-run]\n"
    "  --db URI         a PostgreSQL server: postgresql://host/database or libpq keywords; the account\n"
    "                   comes from the deployment settings\n"
    "  --init           create FILE (or the empty database at URI) with the plant schema and demo data\n"
    "                   (never overwrites); on a server, as the database's owner: the plant's role\n"
    "                   korva_user_<database> must exist or the owner needs CREATEROLE\n"
    "  --copy FILE URI  move the plant file into the empty database at URI, in one transaction\n"
    "  --upgrade        add what this version adds to a plant made by an earlier one (the cut\n"
    "                   mixes' history, indexes, on a server the plant's own role and rights);\n"
    "                   nothing when the plant is up to date\n"
    "  --set NAME=VALUE value for the parameter :NAME of the statements that use it\n"
    "  --export-mixes FILE  write every cut mix to FILE, a CSV file a spreadsheet opens (UTF-8, ;)\n"
    "  --import-mixes FILE  check FILE and, when nothing is wrong, create and update its mixes in one\n"
    "                   transaction; the problems print one a line (line, column, problem, fix)\n"
    "  --dry-run        with --import-mixes: check only, write nothing\n"
    "  -e SQL           run one statement or BEGIN ... END; block; without -e, statements\n"
    "                   are read from standard input, each ended by a line holding only /";

// Applied both to the names from --set and to the statement's parameters, so the two match in any
// mix of cases.
std::string upper(std::string s) {
    s = korva::sql::upperAscii(s);
    return s;
}

// Text of blanks only must return early, since there is no first character to cut from. For " ab "
// b is 1 and e is 2, so two characters are kept.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Whether a statement returns rows: its first word, past comments and
// opening parentheses, is SELECT or WITH.
bool returnsRows(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        // The cast is needed because isspace is undefined for negative char values, which UTF-8
        // bytes can be.
        if (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(') {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            // Stops on the newline, which the next round skips as a blank. A comment that runs to
            // the end leaves no statement, hence false.
            i = sql.find('\n', i);
            if (i == std::string::npos) return false;
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos) return false;
            i += 2;
        } else {
            break;
        }
    }
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += sql[i++];
    word = upper(word);
    return word == "SELECT" || word == "WITH";
}

void printUpgrade(const std::vector<std::string>& added, std::ostream& out) {
    for (const std::string& what : added) out << "added " << what << "\n";
    if (added.empty()) out << "the plant is up to date\n";
}

// Writes a header line and then one line a row, with tabs between the fields.
void printRows(korva::dataset::Query& q, std::ostream& out) {
    for (std::size_t i = 0; i < q.fieldCount(); ++i) out << (i ? "\t" : "") << q.field(i).name();
    out << "\n";
    for (q.first(); !q.eof(); q.next()) {
        for (std::size_t i = 0; i < q.fieldCount(); ++i) {
            korva::dataset::Field& f = q.field(i);
            // A blob is shown by its size, such as "<12 bytes>", so that raw bytes do not reach
            // the output; a null blob prints as nothing.
            std::string text = f.type() == korva::dataset::FieldType::Blob
                                   ? (f.isNull() ? "" : "<" + std::to_string(f.value().bytes().size()) + " bytes>")
                                   : f.asString();
            out << (i ? "\t" : "") << text;
        }
        out << "\n";
    }
}

// Connects to the server with the deployment settings' account; creates the
// plant (--init) or copies a plant file into it (--copy), both only into an
// empty database. Null (with the reason on err) when it refuses.
korva_db* openServer(const ConsoleOptions& o, std::ostream& out, std::ostream& err) {
    auto settings = korva::session::DeploymentSettings::load();
    std::vector<std::string> params = {"SERVER NAME=" + o.dbPath, "USER NAME=" + settings.userName,
                                       "PASSWORD=" + settings.password};
    // The same limits on waiting as the module's own connection.
    for (std::string& line : settings.timeoutParams()) params.push_back(std::move(line));
    auto connection = korva::dataset::openConnection(params);
    // Used only while connection is still held here; the last line moves connection into the
    // handle.
    pg_conn* native = korva::dataset::nativePgHandle(*connection);
    if (o.init || !o.copyFrom.empty()) {
        // Asked before the first write, so a database that holds anything is left as it was.
        if (!korva::erp::isEmptyPgDatabase(native)) {
            err << "korva-sql: a plant (or other data) already exists in the database at the given address; --init and "
                   "--copy only fill an empty database\n";
            return nullptr;
        }
        // Comes before both branches, because creating and copying each pass on
        // settings.rolePassword.
        settings.ensureRolePassword();
        if (o.init) {
            korva::erp::createPgPlantDatabase(native, {settings.rolePassword, true});
        } else {
            if (!std::filesystem::exists(o.copyFrom)) {
                err << "korva-sql: " << o.copyFrom << " does not exist\n";
                return nullptr;
            }
            auto source = korva::dataset::openSqlite(o.copyFrom, false);
            korva::erp::copyPlantToPg(korva::dataset::nativeHandle(*source), native, settings.rolePassword);
        }
        // The tables were made through the native handle after the connection was opened, so its
        // catalogue has to be read again.
        korva::dataset::reloadPgCatalogue(*connection);
        const std::string role = korva::erp::pgModuleRole(native);
        out << "korva-sql: the plant's workstations log in with accounts that hold its module role " << role
            << " (GRANT \"" << role << "\" TO <account>;)\n";
    }
    // Never follows a create or copy in the same run, since parseArguments refuses that
    // combination.
    if (o.upgrade) printUpgrade(korva::erp::upgradePgPlant(native, settings.rolePassword), out);
    // The connection now belongs to the handle, which runConsole frees.
    return korva::dataset::newHandle(std::move(connection));
}

}  // namespace

// Reads all options first and checks their combinations afterwards, so their order does not
// matter. Each refusal, and --help too, is thrown as std::invalid_argument with the usage text.
ConsoleOptions parseArguments(int argc, char** argv) {
    ConsoleOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i itself, so the loop does not see the value as an option. --copy calls it
        // twice, first for the file and then for the address.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(what) + " needs a value\n" + kUsage);
            return argv[++i];
        };
        if (a == "--db") {
            o.dbPath = value("--db");
        } else if (a == "--copy") {
            o.copyFrom = value("--copy");
            o.dbPath = value("--copy");
        } else if (a == "--init") {
            o.init = true;
        } else if (a == "--upgrade") {
            o.upgrade = true;
        } else if (a == "--set") {
            std::string kv = value("--set");
            // Splits at the first equals sign: "A=b=c" sets A to "b=c" and "A=" sets it to an
            // empty text, while "=x" has no name and is refused.
            auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                throw std::invalid_argument("--set takes NAME=VALUE, not '" + kv + "'\n" + kUsage);
            // A repeated name keeps the last value.
            o.params[upper(kv.substr(0, eq))] = kv.substr(eq + 1);
        } else if (a == "--import-mixes") {
            o.importMixes = value("--import-mixes");
        } else if (a == "--export-mixes") {
            o.exportMixes = value("--export-mixes");
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "-e") {
            o.statements.push_back(value("-e"));
        } else if (a == "-h" || a == "--help") {
            throw std::invalid_argument(kUsage);
        } else {
            throw std::invalid_argument("unknown argument '" + a + "'\n" + kUsage);
        }
    }
    if (o.dbPath.empty()) throw std::invalid_argument(std::string("--db FILE is required\n") + kUsage);
    if (o.upgrade && (o.init || !o.copyFrom.empty()))
        throw std::invalid_argument(std::string("--upgrade is for a plant that exists, without --init or --copy\n") +
                                    kUsage);
    // --copy has put its second value into dbPath, so this checks that the target is a server.
    if (!o.copyFrom.empty() && (o.init || !korva::dataset::isPostgresServerName(o.dbPath)))
        throw std::invalid_argument(
            std::string("--copy takes a plant file and a postgresql:// address, without --init\n") + kUsage);
    const bool mixes = !o.importMixes.empty() || !o.exportMixes.empty();
    // Allows at most one of the two; runConsole relies on this when it picks import or export by a
    // single test.
    if (mixes && (o.init || !o.copyFrom.empty() || o.upgrade || !o.statements.empty() ||
                  (!o.importMixes.empty() && !o.exportMixes.empty())))
        throw std::invalid_argument(
            std::string("--import-mixes and --export-mixes go alone with --db, one at a time\n") + kUsage);
    if (o.dryRun && o.importMixes.empty())
        throw std::invalid_argument(std::string("--dry-run goes with --import-mixes\n") + kUsage);
    return o;
}

// Only a line holding just a slash ends a statement. Semicolons do not, so a BEGIN ... END; block
// stays in one piece.
std::vector<std::string> splitScript(std::istream& in) {
    std::vector<std::string> out;
    std::string current, line;
    while (std::getline(in, line)) {
        // getline leaves the "\r" of a Windows line end in place; it is dropped here so it does
        // not get into the SQL.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line) == "/") {
            // Two slash lines in a row, or one at the start, add no empty statement.
            if (!trim(current).empty()) out.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    // The last statement counts even without a closing slash.
    if (!trim(current).empty()) out.push_back(current);
    return out;
}

int runConsole(const ConsoleOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    // db and handle stand outside the try block so that the catch can release them. Every way out
    // after attach detaches db first and frees the handle second, because db still refers to it
    // until then.
    korva::dataset::Database db("Data_Base");
    korva_db* handle = nullptr;
    try {
        korva::erp::install();
        if (korva::dataset::isPostgresServerName(o.dbPath)) {
            handle = openServer(o, out, err);
            // openServer has already written the reason, and nothing is attached yet.
            if (!handle) return 1;
        } else if (o.init) {
            if (std::filesystem::exists(o.dbPath)) {
                err << "korva-sql: " << o.dbPath << " already exists; --init never overwrites a database\n";
                return 1;
            }
            auto settings = korva::session::DeploymentSettings::load();
            settings.ensureRolePassword();
            korva::erp::createPlantDatabase(o.dbPath, {settings.rolePassword, true});
        } else if (!std::filesystem::exists(o.dbPath)) {
            err << "korva-sql: " << o.dbPath << " does not exist (use --init to create it)\n";
            return 1;
        }
        // Still null for a file, also after --init, so a plant just created is opened here like an
        // existing one.
        if (!handle) {
            auto connection = korva::dataset::openSqlite(o.dbPath, false);
            if (o.upgrade) printUpgrade(korva::erp::upgradePlant(korva::dataset::nativeHandle(*connection)), out);
            handle = korva::dataset::newHandle(std::move(connection));
        }
        db.attach(handle);
        if (!o.importMixes.empty() || !o.exportMixes.empty()) {
            // The mix functions decide the exit code, which is handed on after the handle is
            // released.
            const int code = o.exportMixes.empty() ? importMixes(o.importMixes, o.dryRun, out, err)
                                                   : exportMixes(o.exportMixes, out, err);
            db.detach();
            korva::dataset::freeHandle(handle);
            return code;
        }

        std::vector<std::string> statements = o.statements;
        // Standard input is read only when there is nothing else to do. --init, --copy and
        // --upgrade can therefore run alone without waiting for input.
        if (statements.empty() && !o.init && o.copyFrom.empty() && !o.upgrade) statements = splitScript(in);
        for (const std::string& sql : statements) {
            korva::dataset::Query q("Data_Base");
            q.setSql(sql);
            for (std::size_t i = 0; i < q.params().size(); ++i) {
                auto& p = q.params()[i];
                // A parameter without a --set value is left as it is, and a --set name that a
                // statement does not use is ignored.
                auto it = o.params.find(upper(p.name));
                if (it != o.params.end()) p.setAsString(it->second);
            }
            // Statements that return rows must be opened to be read; the others are only executed.
            if (returnsRows(sql)) {
                q.open();
                printRows(q, out);
            } else {
                q.execSQL();
            }
        }
    } catch (const std::exception& e) {
        // The first failure ends the run, so later statements are not tried.
        err << e.what() << "\n";
        db.detach();
        korva::dataset::freeHandle(handle);
        return 1;
    }
    db.detach();
    korva::dataset::freeHandle(handle);
    return 0;
}

}  // namespace korva::tools
