#pragma once
// "Exportar" and "Importar" on the list of mixes: the mixes the list shows
// written to a spreadsheet file, and a file read back through a dry run
// whose problems are listed line by line in F_ImportaMixes (printable and
// copied to the clipboard) before anything is written.

#include <functional>
#include <optional>

#include <QString>

#include "korva/cutmix/planilha_regras.h"
#include "korva/widgets/form.h"

class QLabel;
class QPushButton;

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class DataSource;
class GridView;
class QueryComponent;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::cutmix {

class Grade;
class TF_MixCorte;

// The window of the dry run: the file's problems, or what it would write.
class TF_ImportaMixes : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_ImportaMixes(QWidget* owner);
    ~TF_ImportaMixes() override;

    QLabel* lblArquivo;
    QLabel* lblResumo;
    Grade* grd_Problemas;
    korva::widgets::GridView* view_Problemas;
    QPushButton *B_Grava, *B_Imprime, *B_Copia, *B_Fechar;
    korva::dataset::Query* Q_Problemas;
    korva::widgets::DataSource* DS_Problemas;
    korva::widgets::TranslationTable* siLang_F_ImportaMixes;

    // Shows the outcome of checking ARQUIVO modally; true when the user
    // asked to write it (possible only without problems).
    bool Executa(const QString& arquivo, const Planilha& planilha);

    // The problems as tab-separated text, a header line first.
    QString textoProblemas() const;

    void B_ImprimeClick();
    void B_CopiaClick();

private:
    korva::widgets::QueryComponent* consulta_;
    std::vector<Problema> problemas_;
    bool gravar_ = false;
};

// The file dialogs, answered by tests and scripts without a person: SALVAR
// picks a file to write, otherwise one to read; nothing when cancelled.
using RespostaArquivo = std::function<std::optional<QString>(bool salvar)>;
void setRespostaArquivo(RespostaArquivo resposta);
std::optional<QString> escolheArquivoPlanilha(QWidget* parent, bool salvar);

// Puts "Exportar" (B_Exporta, Exporta1 Ctrl+E) and "Importar" (B_Importa,
// Importa1 Ctrl+I) on the list's tool bar and menu. Import needs the rights
// to insert and to change mixes.
void instalaPlanilha(TF_MixCorte& form);

}  // namespace korva::cutmix
