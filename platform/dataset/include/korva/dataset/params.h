#pragma once
#include <string>
#include <vector>

#include "korva/dataset/field.h"
#include "korva/dataset/variant.h"

namespace korva::dataset {

struct Param {
    std::string name;
    FieldType dataType = FieldType::Unknown;
    Variant value;

    void setAsString(const std::string& v) {
        dataType = FieldType::String;
        value = v;
    }
    void setAsFloat(double v) {
        dataType = FieldType::Float;
        value = v;
    }
    void setAsInteger(std::int64_t v) {
        dataType = FieldType::Integer;
        value = v;
    }
    void setAsDateTime(DateTime v) {
        dataType = FieldType::DateTime;
        value = v;
    }
    void clear() { value = Variant(); }
};

// The parameters of a query, by name (without regard to case) and by position.
class Params {
public:
    std::size_t size() const { return items_.size(); }
    Param& operator[](std::size_t i) { return items_.at(i); }
    const Param& operator[](std::size_t i) const { return items_.at(i); }
    Param* find(const std::string& name);
    const Param* find(const std::string& name) const;
    Param& byName(const std::string& name);  // throws DatasetError when unknown
    // Rebuilds the list for new names, keeping the values of names that remain.
    void assignNames(const std::vector<std::string>& names);

private:
    std::vector<Param> items_;
};

}  // namespace korva::dataset
