#pragma once
// The editor's "Histórico" page: a mix's history, newest first (when, who,
// what, which product, old value, new value), read only for every user. A plant database
// from before the history table shows a line saying that it keeps none.

#include <QWidget>

#include "korva/dataset/variant.h"

class QLabel;
class QTabWidget;

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class DataSource;
class GridView;
struct GridStyle;
class QueryComponent;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::cutmix {

class Grade;

class PaginaHistorico : public QWidget {
    Q_OBJECT
public:
    // Adds itself as the last page of PAGES; FORM owns its translations.
    PaginaHistorico(QWidget& form, QTabWidget& pages, const korva::widgets::GridStyle& style);

    // Reads mix ID_MIX's history again (outside any transaction).
    void atualiza(const korva::Variant& idMix);
    // False for a plant without the history table (as of the last reading).
    bool mantido() const { return mantido_; }

    Grade* grd_Historico;
    korva::widgets::GridView* view_Historico;
    korva::dataset::Query* Q_Historico;
    korva::widgets::DataSource* DS_Historico;
    QLabel* lblSemHistorico;
    korva::widgets::TranslationTable* siLang_Historico;

private:
    korva::widgets::QueryComponent* consulta_;
    bool mantido_ = true;
};

}  // namespace korva::cutmix
