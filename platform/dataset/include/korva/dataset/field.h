#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "korva/dataset/variant.h"

namespace korva::dataset {

class Query;

enum class FieldType { Unknown, String, SmallInt, Integer, Float, Currency, BCD, DateTime, LargeInt, Blob, Memo };

const char* fieldTypeName(FieldType type);
bool isNumeric(FieldType type);

// A column of an open query. Reads and writes go to the query's current
// record; a Field never owns a value itself.
class Field {
public:
    Field(Query& owner, std::size_t index, std::string name, FieldType type);

    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    std::size_t index() const { return index_; }
    Query& query() const { return owner_; }

    Variant value() const;     // current value (edit buffer while editing)
    Variant oldValue() const;  // value as read from the database; null for a new record
    bool isNull() const { return value().isNull(); }
    std::string asString() const;
    std::int64_t asInteger() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    DateTime asDateTime() const { return value().toDateTime(); }
    Variant asVariant() const { return value(); }

    // Writing needs the query in edit or insert state. Text is converted to the
    // field's type (dates as dd/mm/yyyy); the empty text stores null, as the
    // server does.
    void setValue(const Variant& v);
    void setAsString(const std::string& text);
    void clear() { setValue(Variant()); }

    bool blobModified() const;

    // Raised after a value was stored in the record buffer.
    std::function<void(Field&)> OnChange;

    std::string displayLabel;  // caption in grids and listings; defaults to the name
    bool readOnly = false;

private:
    Query& owner_;
    std::size_t index_;
    std::string name_;
    FieldType type_;
};

}  // namespace korva::dataset
