#pragma once
// SQL functions that the Oracle adapter's SQLite output calls.

struct sqlite3;

namespace korva::sql {

// Registers on the connection, for UTF-8 text:
//   UPPER(x), LOWER(x)        every letter, not only A-Z (replace SQLite's own)
//   RPAD(s, n [, pad]), LPAD(s, n [, pad])
//                             Oracle padding and truncation to n characters
//   KORVA_SUBSTR(s, pos [, len])
//                             Oracle SUBSTR: position 0 counts as 1, negative
//                             positions count from the end; "" gives NULL
//   KORVA_CONCAT(a, b, ...)   Oracle ||: NULL counts as empty, empty gives NULL
//   KORVA_TO_DATE(text, fmt)  'YYYY-MM-DD HH:MM:SS'; raises "ORA-018xx: ..."
//   KORVA_SYSDATE()           local time in whole seconds as 'YYYY-MM-DD HH:MM:SS',
//                             moved by KORVA_SERVER_SETTINGS.VALUE days for
//                             NAME = 'CLOCK_OFFSET_DAYS' when that row exists
//   KORVA_TO_NUMBER(x)        Oracle's text-to-number conversion; text that is
//                             no number raises "ORA-01722: invalid number"
//   KORVA_DIVIDE(a, b)        a / b exactly; a zero divisor raises
//                             "ORA-01476: divisor is equal to zero"
// KORVA_NEXTVAL is not among them: sequences belong to the driver.
// Throws std::runtime_error when SQLite refuses a registration.
void registerOracleFunctions(sqlite3* db);

}  // namespace korva::sql
