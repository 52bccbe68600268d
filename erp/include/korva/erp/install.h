#pragma once
// Stand-in for the server-side objects of the ERP's Oracle database.
//
// install() makes every SQLite connection that the process opens afterwards
// carry the ERP's stored functions and procedures (named OWNER__PACKAGE__NAME)
// with a session state of its own (current company, role, NLS), and the
// session-private table KORVA__KORVA_SESSION as a TEMP table, and switches
// foreign keys on (the cut-mix lists are removed with their mix by cascade).
// Connections opened before the call are not touched. Safe to call more than
// once. Opening a file that has no ERP schema (or is no database) behaves as
// plain SQLite does; the stored functions then fail with "no such table".

namespace korva::erp {

void install();

}  // namespace korva::erp
