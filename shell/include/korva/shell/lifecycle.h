#pragma once
// The library's life as the host drives it: the start-up block, then DBSync,
// Ex_F_MixCorte (any number of times) and LibExit. The exported C functions
// call these; tests call them directly in their own process.

#include <functional>

#include "korva/dataset/variant.h"

struct korva_db;

namespace korva::shell {

// Creates the six shared objects in order and sets the short date format.
// No database work.
void StartUp();

// Adopts the host's connection and the session's parameters and language.
void DBSync(korva_db* handle);

// Creates F_MixCorte; modal: clock check, show, destroy; else show and return.
void Ex_F_MixCorte(bool modal);

// Frees the six shared objects in order, then ends the widget layer's work
// (every window the library still has goes with it).
void LibExit();

// True between StartUp and LibExit.
bool started();

// The library's short date format ("dd/mm/yyyy").
const char* shortDateFormat();

// The warning of a modal opening whose server clock is too far off.
inline constexpr const char* kClockMessage = "Data/hora do servidor é muito diferente do computador local.";

// Whether the server's clock, read between the local readings before and
// after, is more than 0.125 day away from the local clock. Both clocks run in
// whole seconds; the server may have read its clock at any moment between
// the two local readings, so only a difference that holds for both counts.
bool clocksDiffer(korva::DateTime server, korva::DateTime localBefore, korva::DateTime localAfter);

}  // namespace korva::shell
