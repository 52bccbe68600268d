#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies
// the database has just recorded, in a grid with a row count, and their
// printed report (company and period in the header, each description printed
// whole). The error dialog creates it for one showing and releases it.

#include <memory>

#include <QString>

#include "korva/framework/single_form5.h"
#include "korva/report/query_rows.h"
#include "korva/report/report.h"

namespace korva::widgets {
class DataSource;
class GridColumn;
class GridView;
class QueryComponent;
class ToolButton;
}  // namespace korva::widgets

namespace korva::reports {

class TF_ProcessarContabilizacaoInconsistencia : public korva::framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    korva::widgets::ToolButton* B_Imprime;
    korva::widgets::QueryComponent* Q_Inconsistencia;
    korva::widgets::DataSource* DS_Inconsistencia;
    QWidget* cxGrid1;
    korva::widgets::GridView* cxGrid1DBTableView1;
    korva::widgets::GridColumn* cxGrid1DBTableView1CODIGO_EMPRESA;

    // The printed report and what feeds it.
    korva::report::Report Relatorio;
    std::unique_ptr<korva::report::QueryRows> Q_Relatorio;
    korva::report::Element* pplbEmpresa;
    korva::report::Element* pplbPeriodo;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void B_ImprimeClick(QObject* sender);
    void RelatorioBeforePrint();

private:
    void montaGrade();
    void montaRelatorio();
};

}  // namespace korva::reports
