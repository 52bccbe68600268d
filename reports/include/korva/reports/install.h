#pragma once
// Plugs the reports into the framework and the error dialog: the listing
// becomes every browse screen's Print, the inconsistency window the error
// dialog's accounting view. Called once at the library's start, before any
// browse screen exists.

#include <functional>

namespace korva::dataset {
class Query;
}

namespace korva::reports {

// The framework's listing printer: the listing of the grid, titled, previewed.
void installListingPrinter();

// The cut-mix screens' sheets: the rule sheet (TF_FichaMix) and the cutting-test
// sheet (TF_FichaTesteCorte), and the yield tree's listing.
void installFichaMix();

// What the error dialog calls with its open inconsistency query: creates
// F_ProcessarContabilizacaoInconsistencia, reopens its query, shows it
// modally when there are rows, releases it.
void mostraInconsistencias(korva::dataset::Query& inconsistencias);

}  // namespace korva::reports
