/*
 * Switches forms between Portuguese, Spanish and English while they are open. Each
 * TranslationTable holds the captions, hints, strings and messages of one form and links itself to
 * a LanguageDispatcher, which keeps weak pointers to the tables and the active language. setActive
 * changes the number marks and then has each living table apply the language; a table linked later
 * gets the active language at once. setComponentCaption and componentCaption hide where each kind
 * of component keeps its text.
 */
#include "korva/widgets/translation.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include "korva/widgets/number_format.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"

namespace korva::widgets {

namespace {

// The standard message-box captions as the screens ship them.
const std::map<QString, Texts>& builtInMessages() {
    // Cells run Portuguese, Spanish, English. An empty Spanish cell falls back through Texts::in,
    // so "Abort" in Spanish gives "&Aborta".
    static const std::map<QString, Texts> texts = {
        {"Abort", {"&Aborta", "", "&Abort"}},
        {"All", {"&All", "", "&All"}},
        {"Cancel", {"Cancela", "Cancela", "Cancel"}},
        {"Confirm", {"Confirmação", "", "Confirm"}},
        {"Error", {"Erro", "Error", "Error"}},
        {"Help", {"&Help", "", "&Help"}},
        {"Ignore", {"&Ignore", "", "&Ignore"}},
        {"Information", {"Informação", "Informacíon", "Information"}},
        {"No", {"&Não", "&No", "&No"}},
        {"No To All", {"N&o to All", "", "N&o to All"}},
        {"OK", {"OK", "OK", "OK"}},
        {"Retry", {"&Retry", "", "&Retry"}},
        {"Warning", {"Advertência", "", "Warning"}},
        {"Yes", {"&Sim", "&Si", "&Yes"}},
        {"Yes To All", {"Yes to &All", "", "Yes to &All"}},
    };
    return texts;
}

// QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
// grandparent. A page of a plain stack gives null.
QTabWidget* tabOfPage(const QWidget* page) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

}  // namespace

// Numbers other than 2 and 3, 0 and negatives included, mean Portuguese.
Language languageFromNumber(int number) {
    switch (number) {
        case 2: return Language::Spanish;
        case 3: return Language::English;
        default: return Language::Portuguese;
    }
}

QString Texts::in(Language lang) const {
    const QString& cell = lang == Language::Spanish ? es : lang == Language::English ? en : pt;
    return cell.isEmpty() ? pt : cell;
}

void LanguageDispatcher::setActive(Language lang) {
    active_ = lang;
    // Numbers follow the language too: an English reader takes "1,000" for
    // a thousand.
    FormatSettings& marks = formatSettings();
    const bool english = lang == Language::English;
    marks.decimalSeparator = QLatin1Char(english ? '.' : ',');
    marks.thousandSeparator = QLatin1Char(english ? ',' : '.');
    // Drops entries whose table has been destroyed. The null test in the walk below is still
    // needed, since applying one table may destroy another.
    std::erase_if(tables_, [](const QPointer<TranslationTable>& t) { return t.isNull(); });
    const auto tables = tables_;  // a table's apply must not disturb the walk
    for (const auto& t : tables)
        if (t) t->apply(lang);
}

void LanguageDispatcher::link(TranslationTable* table) {
    // Linking the same table again adds no second entry, but does merge its messages and apply the
    // language anew.
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.emplace_back(table);
    // Messages are shared by all forms: for the same key the table linked last wins, and unlink
    // leaves its texts in place.
    for (const auto& [key, texts] : table->messages_) messages_[key] = texts;
    table->apply(active_);
}

void LanguageDispatcher::unlink(TranslationTable* table) {
    std::erase_if(tables_, [table](const QPointer<TranslationTable>& t) { return t.isNull() || t == table; });
}

// Looks first in the linked tables' messages, then in the built-in captions; an unknown key comes
// back as its own caption.
QString LanguageDispatcher::messageCaption(const QString& key) const {
    if (auto it = messages_.find(key); it != messages_.end()) return it->second.in(active_);
    const auto& builtIn = builtInMessages();
    if (auto it = builtIn.find(key); it != builtIn.end()) return it->second.in(active_);
    return key;
}

// The form is also the QObject parent, so the table is deleted with it.
TranslationTable::TranslationTable(QWidget* form) : QObject(form), form_(form) {}

TranslationTable::~TranslationTable() {
    if (dispatcher_) dispatcher_->unlink(this);
}

void TranslationTable::link(LanguageDispatcher& dispatcher) {
    // A table belongs to one dispatcher at a time; without this the former one would go on
    // applying its language to the form.
    if (dispatcher_ && dispatcher_ != &dispatcher) dispatcher_->unlink(this);
    dispatcher_ = &dispatcher;
    dispatcher.link(this);
}

// An unknown id gives a null string. Before the table is linked, texts come in Portuguese.
QString TranslationTable::string(const QString& id) const {
    auto it = strings_.find(id);
    if (it == strings_.end()) return {};
    return it->second.in(dispatcher_ ? dispatcher_->active() : Language::Portuguese);
}

void TranslationTable::apply(Language lang) {
    language_ = lang;
    // The form's own name is matched here, so a table can also caption the window itself.
    auto find = [this](const QString& name) -> QObject* {
        if (name == form_->objectName()) return form_;
        return findComponent(form_, name);
    };
    for (const auto& [name, texts] : captions_)
        if (QObject* c = find(name)) setComponentCaption(c, texts.in(lang));
    for (const auto& [name, texts] : hints_) {
        // A name that is not found leaves c null; each cast then gives null and the hint is
        // skipped.
        QObject* c = find(name);
        if (auto* tb = qobject_cast<ToolButton*>(c))
            tb->setHint(texts.in(lang), !tb->toolTip().isEmpty());
        else if (auto* w = qobject_cast<QWidget*>(c))
            w->setToolTip(texts.in(lang));
        else if (auto* a = qobject_cast<QAction*>(c))
            a->setToolTip(texts.in(lang));
    }
}

// The order of the tests decides which text changes. A top-level window takes its title whatever
// its class, and a label or group box that is itself a tab page gets its own text, not the tab's.
void setComponentCaption(QObject* component, const QString& text) {
    if (auto* w = qobject_cast<QWidget*>(component)) {
        if (w->isWindow()) return w->setWindowTitle(text);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text);
        if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text);
        if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(text);
        if (QTabWidget* tab = tabOfPage(w)) return tab->setTabText(tab->indexOf(w), text);
    }
    if (auto* a = qobject_cast<QAction*>(component)) return a->setText(text);
    // indexOfProperty finds only declared properties, so setProperty never creates a dynamic one
    // here.
    if (component->metaObject()->indexOfProperty("caption") >= 0)
        component->setProperty("caption", text);
    else if (component->metaObject()->indexOfProperty("text") >= 0)
        component->setProperty("text", text);
}

// Tests in the same order as setComponentCaption, so a text set there is read back from the same
// place. A component without either property gives an empty string.
QString componentCaption(const QObject* component) {
    if (auto* w = qobject_cast<const QWidget*>(component)) {
        if (w->isWindow()) return w->windowTitle();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
        if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
        if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
        if (QTabWidget* tab = tabOfPage(w)) return tab->tabText(tab->indexOf(const_cast<QWidget*>(w)));
    }
    if (auto* a = qobject_cast<const QAction*>(component)) return a->text();
    if (component->metaObject()->indexOfProperty("caption") >= 0) return component->property("caption").toString();
    return component->property("text").toString();
}

}  // namespace korva::widgets
