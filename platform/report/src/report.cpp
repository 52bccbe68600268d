/*
 * Bands own their elements; the report looks them up by name across its bands and stamps the time
 * when printing begins.
 */
#include "korva/report/report.h"

#include <algorithm>
#include <cmath>

namespace korva::report {

Element& Band::add(Element e) {
    // A separate heap allocation per element keeps the returned reference valid as more are added.
    elements_.push_back(std::make_unique<Element>(std::move(e)));
    return *elements_.back();
}

double Band::nextLeft() const {
    const Element* rightmost = nullptr;
    for (const auto& e : elements_)
        if (!rightmost || e->left + e->width > rightmost->left + rightmost->width) rightmost = e.get();
    // Furthest right edge plus 10: left 5 and width 20 give 35; an empty band gives 1.
    return rightmost ? rightmost->left + rightmost->width + 10 : 1;
}

Element* Band::find(const QString& name) {
    for (const auto& e : elements_)
        if (e->name == name) return e.get();
    return nullptr;
}

void Band::remove(const Element* e) {
    // Matches by address and destroys the element, so the caller's pointer dangles afterwards.
    std::erase_if(elements_, [e](const auto& p) { return p.get() == e; });
}

double PageSetup::bandWidth() const { return std::round(pageWidth() - mm(leftMm) - mm(rightMm)); }

Report::Report() = default;

Element* Report::find(const QString& name) {
    for (Band* b : bands())
        if (Element* e = b->find(name)) return e;
    return nullptr;
}

void Report::begin() {
    // Set before the hook runs, so beforePrint can already read it.
    printedAt = QDateTime::currentDateTime();
    if (beforePrint) beforePrint();
}

}  // namespace korva::report
