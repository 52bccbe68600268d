// What the server session is given whatever the server's defaults: the
// settings the adapter's texts rely on, TLS, time limits; and the password
// kept out of every text.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"
#include "console.h"
#include "korva/search/predicado.h"
#include "pg_session.h"
#include "pg_test_database.h"

using korva::dataset::DatabaseError;
using korva::dataset::DatasetError;
using korva::testsupport::PgSession;
using korva::testsupport::PgTestDatabase;

namespace {

// The lying defaults are laid on the database first, then a session is opened over them; its
// results and its SHOW output must both come from the session's own settings.
TEST(PgSessionSettings, TheAdaptersAssumptionsHoldOnADatabaseWhoseDefaultsSayOtherwise) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    PgTestDatabase plant(true);
    // ALTER DATABASE ... SET reaches only sessions started afterwards, so all four are in place
    // before PgSession connects.
    for (const char* setting : {"standard_conforming_strings = off", "datestyle = 'SQL, DMY'",
                                "search_path = pg_catalog", "extra_float_digits = -3"})
        korva::testsupport::runNative(plant.ownerUri(), "ALTER DATABASE " + plant.name() + " SET " + setting);
    PgSession s("Ajustes", plant.ownerUri());

    // A search word that would close its literal where backslashes escape.
    const std::string word = "%\\'' UNION ALL SELECT DUMMY FROM DUAL --";
    // With each quote doubled, the word holds a backslash and four quotes. Read plainly they are
    // two quotes; where backslashes escape, the first goes to the backslash, the next two make one
    // and the fourth closes the literal, leaving UNION ALL to run as SQL and return a row.
    auto found =
        s.open("select descricao from korva_ven.produto where descricao " + korva::search::Predicado("Contendo", word));
    EXPECT_TRUE(found->isEmpty());
    // An empty list alone could also come from a mangled word; reading it back equal shows that
    // the backslash and both quotes survived.
    EXPECT_EQ(s.text("select " + korva::search::quoteText(word) + " texto from dual"), word);
    // Dates read back as dates; DUAL and the plant's tables found.
    auto date = s.open("select to_date('31/12/2026 13:45:10', 'dd/mm/yyyy hh24:mi:ss') d from dual");
    // Under the database's own datestyle the server would write 31/12/2026 13:45:10.
    EXPECT_EQ(date->field(0).asDateTime().toIso(), "2026-12-31 13:45:10");
    // Expected values are spelled as SHOW prints them. pg_temp is named last in search_path
    // because PostgreSQL otherwise searches it first for tables, where a temporary table would
    // hide one of the same name in public.
    const std::map<std::string, std::string> pinned{{"standard_conforming_strings", "on"},
                                                    {"DateStyle", "ISO, YMD"},
                                                    {"search_path", "public, pg_temp"},
                                                    {"extra_float_digits", "1"},
                                                    {"client_encoding", "UTF8"}};
    // Asked on the session's own connection: another one to this database would show the defaults
    // set above.
    for (const auto& [name, value] : pinned)
        EXPECT_EQ(korva::testsupport::runNative(s.native(), "SHOW " + name), value);
}

struct AddressCase {
    const char* name;
    const char* server;
    const char* sslmode;  // "" when none is added
};

// Only the keywords built from each address are examined, nothing connects, so this runs without a
// test server. One remote host in a list is enough to require TLS, and a mode given in the address
// is kept, as verify-full is stricter than require.
TEST(PgSessionSettings, TlsIsAskedForEveryServerReachedOverTheNetwork) {
    const AddressCase cases[] = {
        {"socket folder", "postgresql:///korva_plant?host=/run/postgresql", ""},
        {"default socket", "dbname=korva_plant", ""},
        {"localhost", "postgresql://localhost/korva_plant", ""},
        {"loopback address", "host=127.0.0.1 dbname=korva_plant", ""},
        {"plant server", "postgresql://dbserver.plant.lan/korva_plant", "require"},
        {"plant server by address", "hostaddr=10.1.2.3 dbname=korva_plant", "require"},
        {"one remote host of two", "postgresql://localhost,dbserver.plant.lan/korva_plant", "require"},
        {"the address's own mode", "postgresql://dbserver.plant.lan/korva_plant?sslmode=verify-full", "verify-full"},
    };
    for (const auto& c : cases) {
        const auto keywords = korva::dataset::pgConnectionKeywords(c.server);
        // Stays empty when no sslmode keyword is found, which is what the local cases expect.
        std::string sslmode;
        for (const auto& [k, v] : keywords)
            if (k == "sslmode") sslmode = v;
        EXPECT_EQ(sslmode, c.sslmode) << c.name;
        // Keepalives are expected for the local addresses too.
        EXPECT_NE(
            std::find(keywords.begin(), keywords.end(), std::make_pair(std::string("keepalives"), std::string("1"))),
            keywords.end())
            << c.name;
    }
}

// Every way a password could travel with the server's address.
TEST(PgSessionSettings, AnAddressCarryingAPasswordIsRefusedWithoutRepeatingIt) {
    const char* secret = "TopSecret9";
    // The second address lacks its closing bracket and the last its closing quote, so the password
    // must also stay out of errors about text that cannot be parsed.
    const std::string addresses[] = {
        std::string("postgresql://korva:") + secret + "@dbserver.plant.lan/korva_plant",
        std::string("postgresql://korva:") + secret + "@[::1/korva_plant",  // not even a valid address
        std::string("host=dbserver.plant.lan dbname=korva_plant password=") + secret,
        std::string("postgresql://dbserver.plant.lan/korva_plant?password=") + secret,
        std::string("host=dbserver password='") + secret,
    };
    for (const auto& address : addresses) {
        // Left as it is when nothing is thrown, so an accepted address fails the ORA-12154 check
        // below.
        std::string message = "(accepted)";
        try {
            korva::dataset::Database db("Com_Senha");
            db.setParams({"SERVER NAME=" + address, "USER NAME=korva"});
            db.open();
        } catch (const DatabaseError& e) {
            message = e.what();
        }
        EXPECT_EQ(message.substr(0, 9), "ORA-12154") << message;
        EXPECT_EQ(message.find(secret), std::string::npos) << message;
        // Nor what a tool writes on its error output.
        korva::tools::ConsoleOptions o;
        o.dbPath = address;
        o.statements = {"select 1 from dual"};
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(korva::tools::runConsole(o, in, out, err), 1);
        EXPECT_EQ(err.str().find(secret), std::string::npos) << err.str();
    }
}

// The refusal comes before any connection is needed, so no server is asked for. Limits are in
// seconds: 0.0001 is a tenth of a millisecond, which would round to 0, and PostgreSQL takes 0 as
// no limit; 1e9 overflows its 32-bit count of milliseconds.
TEST(PgSessionSettings, TimeLimitsOutOfBoundsOrNotNumbersAreRefusedNamingTheSetting) {
    const std::pair<const char*, const char*> refused[] = {
        {"LOCK TIMEOUT", "0"},      {"LOCK TIMEOUT", "-5"},       {"LOCK TIMEOUT", "0.0001"}, {"LOCK TIMEOUT", "inf"},
        {"LOCK TIMEOUT", "nan"},    {"LOCK TIMEOUT", "dez"},      {"LOCK TIMEOUT", "10s"},    {"LOCK TIMEOUT", "1e9"},
        {"STATEMENT TIMEOUT", "0"}, {"STATEMENT TIMEOUT", "abc"}, {"ROWSET SIZE", "0"},
    };
    for (const auto& [name, value] : refused) {
        std::string message = "(accepted)";
        try {
            korva::dataset::Database db("Tempos");
            db.setParams({"SERVER NAME=postgresql://dbserver.plant.lan/korva_plant", std::string(name) + "=" + value});
            db.open();
        } catch (const DatasetError& e) {
            message = e.what();
        }
        // rfind from position 0 matches only at the start, so the message must begin with the
        // setting's name.
        EXPECT_EQ(message.rfind(name, 0), 0u) << name << "=" << value << ": " << message;
    }
}

TEST(PgSessionSettings, TheTimeLimitsReachTheSession) {
    if (!korva::testsupport::pgTestServer()) GTEST_SKIP() << "no PostgreSQL test server (KORVA_PG_TEST_URI)";
    PgTestDatabase plant(false);
    korva::dataset::Database db("Tempos");
    db.setParams({"SERVER NAME=" + plant.ownerUri(), "LOCK TIMEOUT=2.5", "STATEMENT TIMEOUT=90"});
    PGconn* c = korva::dataset::nativePgHandle(db.connection());
    // SHOW prints the largest unit that divides the value: 2.5 seconds come back as 2500ms, which
    // also shows the fraction was kept, and 90 as 90s.
    EXPECT_EQ(korva::testsupport::runNative(c, "SHOW lock_timeout"), "2500ms");
    EXPECT_EQ(korva::testsupport::runNative(c, "SHOW statement_timeout"), "90s");
}

}  // namespace
