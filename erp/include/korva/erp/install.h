#pragma once
// Stand-in for the server-side objects of the ERP's Oracle database.
//
// install() makes every SQLite connection that the process opens afterwards
// carry the ERP's stored functions and procedures (named OWNER__PACKAGE__NAME)
// with a session state of its own (current company, role, NLS), and the
// session-private table KORVA__KORVA_SESSION as a TEMP table. Connections
// opened before the call are not touched. Safe to call more than once.

namespace korva::erp {

void install();

}  // namespace korva::erp
