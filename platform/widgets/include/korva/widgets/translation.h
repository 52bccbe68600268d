#pragma once
// Screens keep their texts in Portuguese and carry a translation table with
// the Spanish and English cells. The dispatcher holds the active language;
// changing it re-labels every linked form, open or created later.

#include <map>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korva::widgets {

enum class Language { Portuguese = 1, Spanish = 2, English = 3 };

// A language number from the session (1, 2, 3); anything else is Portuguese.
Language languageFromNumber(int number);

// One text in the three languages. An empty Spanish or English cell keeps
// the Portuguese text.
struct Texts {
    QString pt, es, en;
    QString in(Language lang) const;
};

class TranslationTable;

class LanguageDispatcher {
public:
    Language active() const { return active_; }
    void setActive(Language lang);

    void link(TranslationTable* table);
    void unlink(TranslationTable* table);

    // Captions of the standard message boxes ("Yes", "No", "Cancel", "OK",
    // "Warning", "Error", "Information", "Confirm", ...). Tables linked later
    // override earlier ones for the keys they define.
    void setMessageCaption(const QString& key, Texts texts) { messages_[key] = std::move(texts); }
    QString messageCaption(const QString& key) const;

private:
    Language active_ = Language::Portuguese;
    std::vector<QPointer<TranslationTable>> tables_;
    std::map<QString, Texts> messages_;
};

// A form's translation table (object name like "siLang_F_EntryGrid5"), a
// child of the form: captions and hints by component name, named strings and
// message-box captions.
class TranslationTable : public QObject {
    Q_OBJECT
public:
    explicit TranslationTable(QWidget* form);
    ~TranslationTable() override;

    // Captions by component name: a button, menu item, label, check box,
    // group box, tab page, grid column or the form itself (its title).
    void setCaption(const QString& component, Texts texts) { captions_[component] = std::move(texts); }
    void setHint(const QString& component, Texts texts) { hints_[component] = std::move(texts); }
    void setString(const QString& id, Texts texts) { strings_[id] = std::move(texts); }
    void setMessageCaption(const QString& key, Texts texts) { messages_[key] = std::move(texts); }

    // Links to a dispatcher and shows its active language at once; call it
    // after the form's components exist.
    void link(LanguageDispatcher& dispatcher);
    LanguageDispatcher* dispatcher() const { return dispatcher_; }

    // A named string in the active language (Portuguese when unlinked).
    QString string(const QString& id) const;

    void apply(Language lang);
    Language language() const { return language_; }

private:
    friend class LanguageDispatcher;
    QWidget* form_;
    LanguageDispatcher* dispatcher_ = nullptr;
    Language language_ = Language::Portuguese;
    std::map<QString, Texts> captions_, hints_, strings_, messages_;
};

// Sets the visible caption of a component, whatever kind it is.
void setComponentCaption(QObject* component, const QString& text);
QString componentCaption(const QObject* component);

}  // namespace korva::widgets
