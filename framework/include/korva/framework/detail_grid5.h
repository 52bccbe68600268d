#pragma once
// TF_DetailGrid5: the base of every record editor. A modal window that
// inserts, alters, consults or deletes the current record of a browse
// screen's main query, which the browse hands over with each call. It owns
// the framework's save protocol (the cached change applied in one
// transaction, with OnCommit for the screen's detail queries), the question
// on closing with unsaved changes, and the read-only mode for users without
// the update right.
//
// A screen adds its data-aware controls bound to the browse's DS_MainTable,
// sets FirstTabField, and overrides the handlers it extends (calling the
// base first).

#include <functional>
#include <vector>

#include <QChar>
#include <QPointer>

#include "korva/widgets/form.h"

class QAction;

namespace korva::dataset {
class Query;
}
namespace korva::widgets {
class Bevel;
class GridColumn;
class Panel;
class PopupMenu;
class ToolBar;
class ToolButton;
class TranslationTable;
}  // namespace korva::widgets

namespace korva::framework {

// What the read-only pass changed on one component, to undo it; entry 0
// keeps the form's show handler instead.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;  // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;
};

class TF_DetailGrid5 : public korva::widgets::Form {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr);

    // --- components ---
    korva::widgets::Panel* Panel_ToolBar;
    korva::widgets::Bevel* Bevel_Panel;
    korva::widgets::Panel* Panel_TopToolBar;
    korva::widgets::ToolBar* ToolBar1;
    QWidget *Template_Separator1, *Template_Separator2;
    korva::widgets::ToolButton *B_Novo, *B_Grava, *B_Sair;
    korva::widgets::PopupMenu* PopupMenu1;
    QAction *Novo1, *Grava1, *N1, *Sair1;
    korva::widgets::PopupMenu* PopupMenu2;  // for the screen's detail grids; no handlers here
    QAction *Adiciona1, *Modifica1, *Exclui1;
    korva::widgets::TranslationTable* siLang_F_DetailGrid5;

    // Where the screen puts its controls (it gives it a layout).
    QWidget* clientArea() const { return client_; }

    // --- public fields ---
    korva::dataset::Query* MainTable = nullptr;   // the browse's query, from the first call on
    int ButtonResult = korva::widgets::mrNone;    // kept for screens; not used here
    QPointer<QWidget> FirstTabField;              // gets the focus at every showing
    std::function<void(bool deleting)> OnCommit;  // runs inside the save and delete transactions
    // Runs just before the save or delete transaction starts, the record
    // already in the cache: what must be read outside a transaction is read here.
    std::function<void(bool deleting)> OnBeforeTransaction;
    std::function<void()> OnCancel;  // kept for screens; never called here
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // --- entry points for the browse ---
    void NovoRegistro(korva::dataset::Query& query);
    void AlteraRegistro(korva::dataset::Query& query);
    void ConsultaRegistro(korva::dataset::Query& query);
    // Pergunta: ask IDS_0 first; otherwise Retorno is the answer taken
    // (mrYes deletes, anything else does nothing).
    void ExcluiRegistro(korva::dataset::Query& query, bool Pergunta, int Retorno);

    // --- operations for screens ---
    virtual void Novo();
    virtual void Altera();
    virtual void Grava();
    virtual void Cancela();
    virtual void ExecutaOnExit();
    virtual void CliqueTitulo(korva::widgets::GridColumn& column);

    // --- handlers; a screen that extends one calls the base first ---
    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    virtual void FormActivate(QObject* sender);
    virtual void FormClose(QObject* sender, korva::widgets::CloseAction& action);
    virtual void FormKeyPress(QObject* sender, QChar& key);
    virtual void B_NovoClick(QObject* sender);
    virtual void B_GravaClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    virtual void Novo1Click(QObject* sender);
    virtual void Grava1Click(QObject* sender);
    virtual void Sair1Click(QObject* sender);

    // What the last read-only pass recorded (entry 0 included).
    const std::vector<TSavedObject>& savedObjects() const { return SavedObjects; }
    int savedObjectsCount() const { return SavedObjectsCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildTranslations();
    void readRights();
    void restoreSavedObjects();
    void readOnlyPass();
    void cancelPendingRecord();
    void applyInsertRight();

    QWidget* client_;
    QString LogKorva;
    // Grows as needed: every component the pass changes is recorded, so each
    // can be restored, however many there are.
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool consulting_ = false;
    bool insertLocked_ = false;  // New disabled for want of the insert right
};

}  // namespace korva::framework
