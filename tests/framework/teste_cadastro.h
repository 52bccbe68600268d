#pragma once
// A list and editor pair over the stand-in's test register
// KORVA.TESTE_CADASTRO, built the way a screen derives from the framework.

#include "korva/framework/detail_grid5.h"
#include "korva/framework/entry_grid5.h"

namespace korva::widgets {
class ClassicGrid;
class DataSource;
class DBEdit;
class GridView;
}  // namespace korva::widgets

namespace korva::framework::test {

class F_TesteCadastroDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    F_TesteCadastroDetalhe(korva::widgets::DataSource* source, QWidget* owner);
    korva::widgets::DBEdit* edtDescricao;
    korva::widgets::DBEdit* edtValor;
};

class F_TesteCadastro : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit F_TesteCadastro(QWidget* owner = nullptr);

    void FormCreate(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;

    korva::widgets::GridView* cxGridPrincipalDBTV;  // the list, as a table view
    korva::widgets::ClassicGrid* grdClassico;       // the same list in a classic grid
    F_TesteCadastroDetalhe* F_TesteCadastroDetalhe_ = nullptr;
    bool fillDefaults = true;  // a new record gets its key and value at once
};

}  // namespace korva::framework::test
