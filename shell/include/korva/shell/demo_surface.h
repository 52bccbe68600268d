#pragma once
// A demonstration surface beside the entry points: the framework's screens
// and dialogs that no screen of the cut-mix register opens, over the demo
// plant's products, so that a person (or an acceptance script) can use them.

#include <string>
#include <vector>

#include "korva/framework/entry_grid5.h"

namespace korva::widgets {
class ClassicGrid;
}

namespace korva::shell {

// A plain list screen over the plant's products (object and screen name
// F_Produtos), with Filter and Print.
class TF_Produtos : public korva::framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Produtos(QWidget* owner = nullptr);
    korva::widgets::ClassicGrid* DBGrid1;
};

// The names openDemo knows, in the order the usage lists them.
const std::vector<std::string>& demoNames();

// Opens NAME modally and returns what it printed: nothing for the list
// screen; "value=TEXT" for a single-value dialog; "list=none", or "list=N"
// and N lines "item=TEXT", for the multi-select one. Throws
// std::invalid_argument for an unknown name.
std::vector<std::string> openDemo(const std::string& name);

}  // namespace korva::shell
