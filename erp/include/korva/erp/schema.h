#pragma once
// Tables, system tables and demo data of a plant's database.

#include <sqlite3.h>

namespace korva::erp {

// Creates every table, index and system table (DUAL, KORVA_CATALOGUE,
// KORVA_SEQUENCES, KORVA_SERVER_SETTINGS, error texts) on an empty database.
// Runs inside the caller's transaction if there is one.
void createSchema(sqlite3* db);

// Companies with logos, products, pallet models, cut mixes, user rights and the
// test register; moves the sequences above every key it writes.
void loadDemoData(sqlite3* db);

// Appends count products with sequential keys from firstSequencial (codes are
// the key as seven or more digits, so they never meet the demo's five-digit
// codes), in one savepoint, then refreshes the product table's statistics.
void generateProducts(sqlite3* db, int count, int firstSequencial);

// Adds what a plant database created by an earlier version lacks (the cut
// mixes' history table and its sequence), in one savepoint. True when it
// added anything; a current plant is left as it is.
bool upgradePlantDatabase(sqlite3* db);

}  // namespace korva::erp
