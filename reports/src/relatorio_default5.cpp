/*
 * Provides the common page of the listings: a header with logo and title, a footer with issue date
 * and page number, and the calls to preview or print. The constructor adds the elements and keeps
 * pointers to them, through which derived reports move or hide them and setTitle changes the
 * heading. The report calls back into the object before printing and before the header band, so
 * the object must outlive any preview or print.
 */
#include "korva/reports/relatorio_default5.h"

#include <QPainter>

#include "korva/report/preview.h"
#include "korva/report/render.h"
#include "korva/session/helpers.h"

namespace korva::reports {

using korva::report::Element;
using korva::report::ElementKind;
using korva::report::HAlign;

namespace {

// What the logo box holds until the company's logo is read; it never prints
// (the read replaces or clears it).
QImage placeholderLogo() {
    QImage image(145, 47, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::gray);
    // An outline covers one pixel more than the size given, so 144 by 46 reaches the last column
    // and row of the 145 by 47 image.
    p.drawRect(0, 0, 144, 46);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("LOGOTIPO"));
    return image;
}

// Builds a label that sizes itself to its text. The height is the font size in pixels at 96 per
// inch plus a quarter: 10 points give about 16.7 and 14 points about 23.3.
Element label(const QString& name, const QString& text, double left, double top, double points = 10) {
    Element e;
    e.name = name;
    e.kind = ElementKind::Label;
    e.text = text;
    e.left = left;
    e.top = top;
    e.autoSize = true;
    e.font.points = points;
    e.height = points * 96.0 / 72.0 * 1.25;
    return e;
}

// Reuses label so that date and page number get the same font and height as the captions beside
// them; the text stays empty because the kind supplies it.
Element sysData(const QString& name, ElementKind kind, double left, double top) {
    Element e = label(name, QString(), left, top);
    e.kind = kind;
    return e;
}

Element line(const QString& name, double top) {
    Element e;
    e.name = name;
    e.kind = ElementKind::HLine;
    e.top = top;
    return e;
}

}  // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject* owner)
    : QObject(owner), QRBand2(report.pageHeader), QRBand4(report.pageFooter) {
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    report.page = {};  // A4 portrait, 10 mm margins
    report.headerOnFirstPage = true;
    report.footerOnLastPage = true;
    report.printIfEmpty = true;
    report.title = QStringLiteral("Título do Relatório");

    QRBand2.name = QStringLiteral("QRBand2");
    QRBand2.height = 56;
    Element image;
    image.name = QStringLiteral("QRImage1");
    image.kind = ElementKind::Image;
    image.left = 4;
    image.top = 2;
    image.width = 145;
    image.height = 47;
    image.image = placeholderLogo();
    // The returned reference is to the element inside the band, so later changes through the
    // pointer reach the printed page.
    QRImage1 = &QRBand2.add(std::move(image));
    Element title = label(QStringLiteral("QRLabel1"), QStringLiteral("Título do Relatório"), 0, 26, 14);
    title.alignToBand = true;
    title.align = HAlign::Right;
    QRLabel1 = &QRBand2.add(std::move(title));
    QRShape2 = &QRBand2.add(line(QStringLiteral("QRShape2"), 49));

    QRBand4.name = QStringLiteral("QRBand4");
    QRBand4.height = 33;
    Element maker = label(QStringLiteral("QRLabel4"), QStringLiteral(" KORVA - Sistemas Corporativos"), 0, 8);
    maker.alignToBand = true;
    QRLabel4 = &QRBand4.add(std::move(maker));
    QRLabel5 = &QRBand4.add(label(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 388, 8));
    QRSysData1 = &QRBand4.add(sysData(QStringLiteral("QRSysData1"), ElementKind::SysDateTime, 446, 8));
    QRLabel6 = &QRBand4.add(label(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 624, 8));
    Element page = sysData(QStringLiteral("QRSysData2"), ElementKind::SysPageNumber, 0, 8);
    page.alignToBand = true;
    page.align = HAlign::Right;
    QRSysData2 = &QRBand4.add(std::move(page));
    ShapeRodape = &QRBand4.add(line(QStringLiteral("ShapeRodape"), 4));

    report.beforePrint = [this] { QuickRepBeforePrint(); };
    report.beforeBandPrint = [this](korva::report::Band& band) {
        // Called for every band, so the address picks out the header and the others pass
        // unchanged.
        if (&band == &QRBand2) QRBand2BeforePrint();
    };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::CarregaLogotipo() {
    // tag marks the logo as already read, so it is fetched at most once per report object. A
    // disabled image is not fetched at all.
    if (!QRImage1->enabled || QRImage1->tag != 0) return;
    // Marked and cleared before the read, so a failure is not retried and leaves an empty box
    // instead of the placeholder.
    QRImage1->tag = 1;
    QRImage1->image = QImage();
    try {
        if (const auto logo = korva::session::RetornaLogotipoEmpresa())
            QRImage1->image = QImage::fromData(logo->data(), static_cast<int>(logo->size()));
    } catch (...) {
        // The listing prints without the logo.
    }
}

// Keeps the heading on the page and the report's own title the same; setting only one would let
// them differ.
void TF_Relatorio_Default5::setTitle(const QString& title) {
    QRLabel1->text = title;
    report.title = title;
}

void TF_Relatorio_Default5::Preview(QWidget* parent) { korva::report::previewReport(report, parent); }

bool TF_Relatorio_Default5::Print(QWidget* parent) { return korva::report::printReport(report, parent); }

}  // namespace korva::reports
