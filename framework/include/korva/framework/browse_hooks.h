#pragma once
// What the browse form needs from the filter builder and the listing
// generator, which live in other subsystems and plug in here at start-up.

#include <functional>
#include <memory>

#include <QString>

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class GridView;
}

namespace korva::framework {

class TF_EntryGrid5;

// The filter builder as the browse drives it: its criteria table, the run
// that lets the user edit them and applies the accepted ones to the list's
// query, and whether the user accepted. Destroying it releases the dialog.
class FilterDialog {
public:
    virtual ~FilterDialog() = default;
    virtual korva::dataset::Query& Q_Criterio() = 0;
    virtual void Filtro(korva::dataset::Query& mainTable) = 0;
    virtual bool OK() const = 0;
};

// Creates the filter builder, owned by the browse form.
using FilterDialogFactory = std::function<std::unique_ptr<FilterDialog>(TF_EntryGrid5& owner)>;

// The grid a listing is made from, by the kind the screen uses.
struct ListingGrid {
    enum class Kind { ClassicGrid, TableView, BandedTableView };
    Kind kind;
    korva::widgets::GridView* grid;
    // Long texts wrap within their column instead of being cut (a list of
    // messages, whose whole text is the point).
    bool wrapTexts = false;
};

// Builds the listing of GRID titled TITLE, shows its preview and frees it
// when the preview closes.
using ListingPrinter = std::function<void(const ListingGrid& grid, const QString& title)>;

// Installed once by the filter builder and the listing generator; the
// browse forms use them from then on. While unset, Filter and Print do
// nothing.
FilterDialogFactory& filterDialogFactory();
ListingPrinter& listingPrinter();

}  // namespace korva::framework
