// libpq's functions as the module calls them, forwarding to libpq.so.5 once
// a server connection is first asked for. The declarations come from libpq's
// own header, so a forwarder whose type drifts from the library's does not
// compile.
#include <libpq-fe.h>

#include "library_on_demand.h"

namespace {

// The handle map in symbol() is keyed by this text, so the forwarders below share one opened
// library. The 5 is the major ABI version: a system that has only another major version fails to
// load it.
constexpr const char* kLibpqSoname = "libpq.so.5";
// Used only in the error text, to say what to install when the library or one of its functions is
// not found.
constexpr const char* kLibpqPackage = "libpq5";

}  // namespace

// The library's function of the same name, looked up once.
#define KORVA_LIBPQ(name)                                                                                             \
    ([] {                                                                                                             \
        static const auto function = korva::ondemand::resolve<decltype(&::name)>(kLibpqSoname, kLibpqPackage, #name); \
        return function;                                                                                              \
    }())

extern "C" {

// Each forwarder keeps its own static pointer: the first call looks the function up under
// symbol()'s lock, later calls go straight to it. When the lookup throws, the static stays unset
// and the next call tries again. A library that cannot be loaded therefore reaches the caller as
// std::runtime_error, not as a null or failed PGconn.
PGconn* PQconnectdb(const char* conninfo) { return KORVA_LIBPQ(PQconnectdb)(conninfo); }
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    return KORVA_LIBPQ(PQconnectdbParams)(keywords, values, expand_dbname);
}
// Resolved like the others, so even a null connection opens the library if nothing has yet.
void PQfinish(PGconn* conn) { KORVA_LIBPQ(PQfinish)(conn); }
void PQreset(PGconn* conn) { KORVA_LIBPQ(PQreset)(conn); }
// The option array and the text left in errmsg are allocated by libpq; they go back through
// PQconninfoFree and PQfreemem.
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    return KORVA_LIBPQ(PQconninfoParse)(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions) { KORVA_LIBPQ(PQconninfoFree)(connOptions); }
ConnStatusType PQstatus(const PGconn* conn) { return KORVA_LIBPQ(PQstatus)(conn); }
PGTransactionStatusType PQtransactionStatus(const PGconn* conn) { return KORVA_LIBPQ(PQtransactionStatus)(conn); }
char* PQerrorMessage(const PGconn* conn) { return KORVA_LIBPQ(PQerrorMessage)(conn); }
char* PQdb(const PGconn* conn) { return KORVA_LIBPQ(PQdb)(conn); }
char* PQhost(const PGconn* conn) { return KORVA_LIBPQ(PQhost)(conn); }
char* PQport(const PGconn* conn) { return KORVA_LIBPQ(PQport)(conn); }
int PQserverVersion(const PGconn* conn) { return KORVA_LIBPQ(PQserverVersion)(conn); }
int PQbackendPID(const PGconn* conn) { return KORVA_LIBPQ(PQbackendPID)(conn); }

// This does not call itself, though the names are equal: dlsym searches from the handle of the
// opened library, so it finds libpq's PQexec and not this forwarder.
PGresult* PQexec(PGconn* conn, const char* query) { return KORVA_LIBPQ(PQexec)(conn, query); }
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    return KORVA_LIBPQ(PQexecParams)(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
                                     resultFormat);
}
PGresult* PQgetResult(PGconn* conn) { return KORVA_LIBPQ(PQgetResult)(conn); }
int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
    return KORVA_LIBPQ(PQputCopyData)(conn, buffer, nbytes);
}
int PQputCopyEnd(PGconn* conn, const char* errormsg) { return KORVA_LIBPQ(PQputCopyEnd)(conn, errormsg); }

void PQclear(PGresult* res) { KORVA_LIBPQ(PQclear)(res); }
ExecStatusType PQresultStatus(const PGresult* res) { return KORVA_LIBPQ(PQresultStatus)(res); }
char* PQresultErrorMessage(const PGresult* res) { return KORVA_LIBPQ(PQresultErrorMessage)(res); }
char* PQresultErrorField(const PGresult* res, int fieldcode) { return KORVA_LIBPQ(PQresultErrorField)(res, fieldcode); }
int PQntuples(const PGresult* res) { return KORVA_LIBPQ(PQntuples)(res); }
int PQnfields(const PGresult* res) { return KORVA_LIBPQ(PQnfields)(res); }
char* PQfname(const PGresult* res, int field_num) { return KORVA_LIBPQ(PQfname)(res, field_num); }
Oid PQftype(const PGresult* res, int field_num) { return KORVA_LIBPQ(PQftype)(res, field_num); }
Oid PQftable(const PGresult* res, int field_num) { return KORVA_LIBPQ(PQftable)(res, field_num); }
// The pointer lies inside the result and dies with PQclear. A null column yields an empty string
// here, so PQgetisnull is needed to tell the two apart.
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    return KORVA_LIBPQ(PQgetvalue)(res, tup_num, field_num);
}
int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    return KORVA_LIBPQ(PQgetlength)(res, tup_num, field_num);
}
int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    return KORVA_LIBPQ(PQgetisnull)(res, tup_num, field_num);
}
char* PQcmdTuples(PGresult* res) { return KORVA_LIBPQ(PQcmdTuples)(res); }
char* PQcmdStatus(PGresult* res) { return KORVA_LIBPQ(PQcmdStatus)(res); }
unsigned char* PQunescapeBytea(const unsigned char* strtext, size_t* retbuflen) {
    return KORVA_LIBPQ(PQunescapeBytea)(strtext, retbuflen);
}
// Memory from PQunescapeBytea must be released by the library that allocated it, hence a forwarder
// and not a plain free().
void PQfreemem(void* ptr) { KORVA_LIBPQ(PQfreemem)(ptr); }

}  // extern "C"
