/*
 * Gives access to one column of a Query: a Field reads and writes its value through the owning
 * Query by column index. Text goes through setAsString, which converts it to the column's type and
 * passes it to setValue, so the read-only check and the empty-text rule hold for both ways in.
 */
#include "korva/dataset/field.h"

#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"

namespace korva::dataset {

const char* fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Unknown: return "Unknown";
        case FieldType::String: return "String";
        case FieldType::SmallInt: return "SmallInt";
        case FieldType::Integer: return "Integer";
        case FieldType::Float: return "Float";
        case FieldType::Currency: return "Currency";
        case FieldType::BCD: return "BCD";
        case FieldType::DateTime: return "DateTime";
        case FieldType::LargeInt: return "LargeInt";
        case FieldType::Blob: return "Blob";
        case FieldType::Memo: return "Memo";
    }
    return "Unknown";
}

bool isNumeric(FieldType type) {
    switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::LargeInt: return true;
        default: return false;
    }
}

// The label copies name before name_ moves it away, which relies on displayLabel being declared
// ahead of name_ in the class.
Field::Field(Query& owner, std::size_t index, std::string name, FieldType type)
    : displayLabel(name), owner_(owner), index_(index), name_(std::move(name)), type_(type) {}

Variant Field::value() const { return owner_.valueAt(index_); }
Variant Field::oldValue() const { return owner_.oldValueAt(index_); }
bool Field::blobModified() const { return owner_.blobModifiedAt(index_); }

std::string Field::asString() const {
    Variant v = value();
    // A date column can hold its value as text; that text is parsed first so that it shows in
    // display form too.
    if (type_ == FieldType::DateTime && v.kind() == Variant::Kind::Text) return v.toDateTime().toDisplay();
    return v.toString();
}

void Field::setValue(const Variant& v) {
    if (readOnly) throw DatasetError("Field '" + name_ + "' cannot be modified");
    Variant stored = v;
    // Empty text becomes null here, so the owner is never handed an empty string.
    if (v.kind() == Variant::Kind::Text && v.toString().empty()) stored = Variant();
    owner_.setValueAt(index_, stored);
}

void Field::setAsString(const std::string& text) {
    if (text.empty()) {
        setValue(Variant());
        return;
    }
    switch (type_) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt: setValue(Variant(text).toInt()); break;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD: setValue(Variant(text).toDouble()); break;
        case FieldType::DateTime: {
            auto d = DateTime::fromDisplay(text);
            // Display form is tried first and wins where a text fits both forms. If neither fits,
            // the throw comes before setValue, so the stored value stays.
            if (!d) d = DateTime::fromIso(text);
            if (!d) throw DatasetError("'" + text + "' is not a valid date for field '" + name_ + "'");
            setValue(*d);
            break;
        }
        default: setValue(text);
    }
}

}  // namespace korva::dataset
