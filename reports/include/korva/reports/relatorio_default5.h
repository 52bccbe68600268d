#pragma once
// TF_Relatorio_Default5: the page frame of the module's printed lists. A page
// header with the company's logo and the title at the right, a page footer
// with the maker's line, the emission date and time and the page number; A4
// portrait with 10 mm margins, Arial 10. The header and footer print on the
// first and last page too, and the report prints even without rows.

#include <QObject>

#include "korva/report/report.h"

class QWidget;

namespace korva::reports {

class TF_Relatorio_Default5 : public QObject {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject* owner = nullptr);
    ~TF_Relatorio_Default5() override;

    korva::report::Report report;

    korva::report::Band& QRBand2;  // page header
    korva::report::Band& QRBand4;  // page footer
    korva::report::Element* QRImage1;
    korva::report::Element* QRLabel1;
    korva::report::Element* QRShape2;
    korva::report::Element* QRLabel4;
    korva::report::Element* QRLabel5;
    korva::report::Element* QRSysData1;
    korva::report::Element* QRLabel6;
    korva::report::Element* QRSysData2;
    korva::report::Element* ShapeRodape;

    // Reads the current company's logo into QRImage1, once per report: the
    // image's tag records the try. No logo, or any failure: an empty box.
    void CarregaLogotipo();

    // The report's title (QRLabel1) and the document's name.
    void setTitle(const QString& title);

    // The preview window, modal; returns when the user closes it. With the
    // engine's print-to file set, the report is written there instead.
    void Preview(QWidget* parent = nullptr);
    // The print dialog and the printer; false when the user cancelled.
    bool Print(QWidget* parent = nullptr);

    void QuickRepBeforePrint() { CarregaLogotipo(); }
    void QRBand2BeforePrint() { CarregaLogotipo(); }
};

}  // namespace korva::reports
