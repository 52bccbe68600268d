#pragma once
// TF_MixCorte (F_MixCorte): the cut-mix list the host opens. A browse form
// over statement S1 whose New, Alter and Delete go through its one editor
// F_MixCorteDetalhe; the editor binds its master controls to DS_MainTable,
// so every store of a mix runs this form's AfterInsert and BeforePost.

#include "korva/cutmix/grade.h"
#include "korva/framework/entry_grid5.h"
#include "korva/widgets/data/grid_view.h"

namespace korva::cutmix {

class TF_MixCorteDetalhe;

class TF_MixCorte : public korva::framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_MixCorte(QWidget* owner = nullptr);

    Grade* cxGridPrincipla;  // holds the view, below the tool bar
    korva::widgets::GridView* cxGridPrinciplaDBTV;
    korva::widgets::GridColumn* cxGridPrinciplaDBTVID_PRODUTO_MIX;
    korva::widgets::GridColumn* cxGridPrinciplaDBTVDESCRICAO;
    korva::widgets::GridColumn* cxGridPrinciplaFORMA_PESAGEM;
    // The style sheet "Windows Standard" of this grid and of the editor's two.
    korva::widgets::GridStyle Default;

    TF_MixCorteDetalhe* F_MixCorteDetalhe = nullptr;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    virtual void B_NovoClick(QObject* sender);
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;
    void B_LocalizaClick(QObject* sender) override;
    void B_PrintClick(QObject* sender) override;
    virtual void MainTableAfterInsert(korva::dataset::Query& dataSet);
    virtual void MainTableBeforePost(korva::dataset::Query& dataSet);

private:
    void buildGrid();
    void releMantendoMixAtual();
};

}  // namespace korva::cutmix
