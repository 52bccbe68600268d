#pragma once
// A banded report: page setup, four bands with their elements, and the rows
// the detail band prints. Geometry is in units of 96 per inch, relative to
// the band's top left; the page's margins are in millimetres.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace korva::report {

constexpr double kUnitsPerInch = 96.0;
inline constexpr double mm(double millimetres) { return millimetres * kUnitsPerInch / 25.4; }
inline constexpr double toMm(double units) { return units * 25.4 / kUnitsPerInch; }

struct Font {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
    bool italic = false;
};

enum class ElementKind {
    Label,          // fixed text
    DataText,       // a field of the current row, one line, clipped to its box
    Memo,           // a field of the current row, wrapped; stretches its band
    Image,          // picture stretched to its box; nothing when empty
    HLine,          // horizontal line; across the band when its width is 0
    SysDateTime,    // date and time of printing
    SysPageNumber,  // page number
};

enum class HAlign { Left, Center, Right };

struct Element {
    QString name;
    ElementKind kind = ElementKind::Label;
    double left = 0, top = 0, width = 0, height = 0;
    QString text;   // Label
    QString field;  // DataText, Memo
    HAlign align = HAlign::Left;
    // Placed against the band's left or right edge, whatever its left; an
    // element aligned right follows the band when the page turns.
    bool alignToBand = false;
    // Width follows the text (labels, system data).
    bool autoSize = false;
    Font font;
    bool enabled = true;
    bool transparent = true;
    QColor background = Qt::white;
    int tag = 0;
    QImage image;
    double lineWidth = 1;
    // SysDateTime: how the moment of printing is written.
    QString dateFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");
};

enum class BandKind { PageHeader, ColumnHeader, Detail, PageFooter };

class Band {
public:
    Band(QString name, BandKind kind, double height) : name(std::move(name)), kind(kind), height(height) {}

    QString name;
    BandKind kind;
    double height;
    bool enabled = true;
    QColor background;      // invalid: none
    bool frameTop = false;  // a line along the band's top edge

    Element& add(Element e);
    // Places a new element right of the band's rightmost one, at that one's
    // left plus width plus 10; in an empty band at 1.
    double nextLeft() const;
    Element* find(const QString& name);
    void remove(const Element* e);
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

private:
    std::vector<std::unique_ptr<Element>> elements_;
};

struct PageSetup {
    double widthMm = 210, heightMm = 297;  // as in portrait
    bool landscape = false;
    double leftMm = 10, topMm = 10, rightMm = 10, bottomMm = 10;

    double pageWidth() const { return mm(landscape ? heightMm : widthMm); }
    double pageHeight() const { return mm(landscape ? widthMm : heightMm); }
    // What the bands may use across, in whole units.
    double bandWidth() const;
};

// The rows a report prints, read forward from the first: a row is asked for
// by its number only after the ones before it.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual bool rowExists(std::size_t row) = 0;
    // -1 when the source has no such field.
    virtual int fieldIndex(const QString& name) = 0;
    virtual QString text(std::size_t row, int field) = 0;
    // Rows already known to exist, for progress (0 when unknown).
    virtual std::size_t rowsKnown() const { return 0; }
};

class Report {
public:
    Report();
    virtual ~Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;  // the document's name (PDF title, file name offered)
    PageSetup page;
    Band pageHeader{QStringLiteral("PageHeader"), BandKind::PageHeader, 0};
    Band columnHeader{QStringLiteral("ColumnHeader"), BandKind::ColumnHeader, 0};
    Band detail{QStringLiteral("Detail"), BandKind::Detail, 0};
    Band pageFooter{QStringLiteral("PageFooter"), BandKind::PageFooter, 0};
    bool headerOnFirstPage = true;
    bool footerOnLastPage = true;
    bool printIfEmpty = true;

    // No source: the report prints as having no rows.
    RowSource* rows = nullptr;

    // The report is about to be generated; a band is about to print.
    std::function<void()> beforePrint;
    std::function<void(Band&)> beforeBandPrint;

    // Moment of printing, fixed when generation starts.
    QDateTime printedAt;

    double bandWidth() const { return page.bandWidth(); }
    std::vector<Band*> bands() { return {&pageHeader, &columnHeader, &detail, &pageFooter}; }
    Element* find(const QString& name);

    // Starts a generation: printing moment, beforePrint.
    void begin();
};

}  // namespace korva::report
