#pragma once
#include <cstddef>

namespace korva::dataset {

class Field;
class Query;

// What a control bound to a query hears about it. Every callback has a no-op
// default so a control overrides only what it shows.
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void activeChanged(Query&) {}          // opened or closed
    virtual void dataSetChanged(Query&) {}         // rows added, removed or re-read
    virtual void recordChanged(Query&, Field*) {}  // a value of the current record (null: several)
    virtual void scrolled(Query&) {}               // another record became current
    virtual void stateChanged(Query&) {}           // browse / edit / insert
    virtual void rowsFetched(Query&, std::size_t /*newCount*/) {}
};

}  // namespace korva::dataset
