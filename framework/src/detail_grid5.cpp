#include "korva/framework/detail_grid5.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

#include "korva/dataset/abort.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"
#include "korva/dataset/transaction.h"
#include "korva/framework/control_roles.h"
#include "korva/framework/editing.h"
#include "korva/framework/enter_key.h"
#include "korva/framework/focus.h"
#include "korva/framework/screen_rights.h"
#include "korva/framework/title_sort.h"
#include "korva/framework/toolbar_strip.h"
#include "korva/session/helpers.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/data/grid_view.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::framework {

using korva::dataset::Query;
using korva::widgets::MessageDlg;
using korva::widgets::MsgButton;
using korva::widgets::MsgKind;
using korva::widgets::PopupMenu;

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner) : Form(owner) {
    setObjectName("F_DetailGrid5");
    applyScreenFace(this, QStringLiteral("F_DetailGrid5"));
    // Fixed single border: system menu and minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    keyPreview = true;
    buildToolbar();
    buildMenus();

    client_ = new QWidget(this);
    client_->setObjectName("ClientArea");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(client_, 1);

    buildTranslations();

    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { FormShow(this); };
    OnActivate = [this] { FormActivate(this); };
    OnClose = [this](korva::widgets::CloseAction& action) { FormClose(this, action); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(this, key); };
}

void TF_DetailGrid5::buildToolbar() {
    const ToolbarStrip strip = buildToolbarStrip(this);
    Panel_ToolBar = strip.panel;
    Bevel_Panel = strip.bevel;
    Panel_TopToolBar = strip.topMargin;
    ToolBar1 = strip.toolBar;
    Template_Separator1 = ToolBar1->addSeparator("Template_Separator1", 5);
    B_Novo = ToolBar1->addButton("B_Novo", "&Novo", "Gravar e inserir um registro", true);
    B_Grava = ToolBar1->addButton("B_Grava", "&Grava", "Gravar e fechar a tela", true);
    Template_Separator2 = ToolBar1->addSeparator("Template_Separator2", 8);
    B_Sair = ToolBar1->addButton("B_Sair", "&Sair", "Fechar a janela", true);
    ToolBar1->addStretch();
    B_Novo->setGlyph(korva::widgets::standardGlyph(QStyle::SP_FileIcon));
    B_Grava->setGlyph(korva::widgets::standardGlyph(QStyle::SP_DialogSaveButton));
    B_Sair->setGlyph(korva::widgets::standardGlyph(QStyle::SP_DialogCloseButton));
    B_Novo->OnClick = [this] { B_NovoClick(B_Novo); };
    B_Grava->OnClick = [this] { B_GravaClick(B_Grava); };
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
}

void TF_DetailGrid5::buildMenus() {
    PopupMenu1 = make<PopupMenu>(nullptr, "PopupMenu1");
    Novo1 = PopupMenu1->addItem("Novo1", "&Novo", QKeySequence(Qt::Key_Insert), [this] { Novo1Click(Novo1); });
    Grava1 =
        PopupMenu1->addItem("Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Grava1Click(Grava1); });
    N1 = PopupMenu1->addSeparatorItem("N1");
    Sair1 = PopupMenu1->addItem("Sair1", "&Sair", QKeySequence(Qt::Key_Escape), [this] { Sair1Click(Sair1); });
    PopupMenu1->attachTo(this);

    PopupMenu2 = make<PopupMenu>(nullptr, "PopupMenu2");
    Adiciona1 = PopupMenu2->addItem("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert), nullptr);
    Modifica1 = PopupMenu2->addItem("Modifica1", "&Modifica", QKeySequence(Qt::Key_Return), nullptr);
    Exclui1 = PopupMenu2->addItem("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr);
}

// --- rights and the read-only pass ---------------------------------------------

void TF_DetailGrid5::readRights() {
    const ScreenRights r = readScreenRights();
    NO_Insert = r.noInsert;
    NO_Update = r.noUpdate;
    NO_Delete = r.noDelete;
}

void TF_DetailGrid5::applyInsertRight() {
    // "Save and insert another" inserts: without the insert right it is off.
    if (NO_Insert) {
        B_Novo->setEnabled(false);
        Novo1->setEnabled(false);
        insertLocked_ = true;
    } else if (insertLocked_) {
        B_Novo->setEnabled(true);
        Novo1->setEnabled(true);
        insertLocked_ = false;
    }
}

void TF_DetailGrid5::restoreSavedObjects() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& entry = SavedObjects[static_cast<std::size_t>(i)];
        if (i == 0) {
            if (entry.OnShow) OnShow = entry.OnShow;
            continue;
        }
        QObject* c = entry.SavedObject;
        if (!c) continue;  // gone since the pass
        if (entry.SavedClass == "TSpeedButton")
            static_cast<QWidget*>(c)->setEnabled(entry.Enabled);
        else if (entry.SavedClass == "TMenuItem")
            static_cast<QAction*>(c)->setEnabled(entry.Enabled);
        else if (entry.SavedClass == "TDBGrid")
            setGridReadOnly(static_cast<QWidget*>(c), entry.ReadOnly);
    }
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

void TF_DetailGrid5::readOnlyPass() {
    if (!isVisible()) return;  // runs again at the next activation
    // Controls still disabled by an earlier pass would otherwise be recorded
    // disabled, and the next New would "restore" them to that.
    if (SavedObjectsCount > 0) restoreSavedObjects();
    SavedObjects.assign(1, TSavedObject{});
    SavedObjects[0].SavedObject = this;
    SavedObjects[0].OnShow = std::exchange(OnShow, nullptr);
    SavedObjectsCount = 1;

    auto record = [this](QObject* c, const char* cls, bool enabled, bool readOnly) {
        TSavedObject entry;
        entry.SavedObject = c;
        entry.SavedClass = QString::fromLatin1(cls);
        entry.Enabled = enabled;
        entry.ReadOnly = readOnly;
        SavedObjects.push_back(std::move(entry));
        ++SavedObjectsCount;
    };
    // The form's components are its named objects (Qt's own helpers have no
    // name or a "qt_" one); only the three base classes are touched.
    const auto components = findChildren<QObject*>();
    for (QObject* c : components) {
        if (isExactlySpeedButton(c) && c != B_Sair) {
            auto* b = static_cast<QWidget*>(c);
            record(c, "TSpeedButton", b->isEnabled(), false);
            b->setEnabled(false);
        } else if (isExactlyMenuItem(c) && c != Sair1 && !c->objectName().isEmpty()) {
            auto* a = static_cast<QAction*>(c);
            record(c, "TMenuItem", a->isEnabled(), false);
            a->setEnabled(false);
        } else if (isExactlyClassicGrid(c)) {
            auto* g = static_cast<QWidget*>(c);
            record(c, "TDBGrid", false, gridReadOnly(g));
            setGridReadOnly(g, true);
        }
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid5::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    // Activation normally runs the pass; it runs here too, so that the
    // window is never usable before it, whatever the window system does
    // about activating it.
    if (SaveObjectsNow) korva::widgets::runGuarded([this] { FormActivate(this); });
}

// --- entry points ----------------------------------------------------------------

void TF_DetailGrid5::cancelPendingRecord() {
    if (MainTable && isEditing(*MainTable)) MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(Query& query) {
    MainTable = &query;
    readRights();
    restoreSavedObjects();
    applyInsertRight();
    try {
        Novo();
    } catch (...) {
        // A new record whose defaults failed (its key, say) must not stay
        // half-inserted in the browse's list.
        bestEffort([this] { cancelPendingRecord(); });
        throw;
    }
    showModal();
    cancelPendingRecord();
}

void TF_DetailGrid5::AlteraRegistro(Query& query) {
    MainTable = &query;
    readRights();
    if (!OnShow && SavedObjectsCount > 0 && SavedObjects[0].OnShow) OnShow = SavedObjects[0].OnShow;
    applyInsertRight();
    SaveObjectsNow = NO_Update;
    try {
        Altera();
    } catch (...) {
        SaveObjectsNow = false;
        bestEffort([this] { cancelPendingRecord(); });
        throw;
    }
    showModal();
    cancelPendingRecord();
}

void TF_DetailGrid5::ConsultaRegistro(Query& query) {
    MainTable = &query;
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    consulting_ = true;
    showModal();
    consulting_ = false;
    B_Grava->setEnabled(grava);
    Grava1->setEnabled(grava);
    B_Novo->setEnabled(novo);
    Novo1->setEnabled(novo);
    // Nothing typed while consulting stays behind in the browse's query.
    cancelPendingRecord();
}

void TF_DetailGrid5::ExcluiRegistro(Query& query, bool Pergunta, int Retorno) {
    if (Pergunta)
        Retorno = MessageDlg(siLang_F_DetailGrid5->string("IDS_0"), MsgKind::Confirmation,
                             MsgButton::Yes | MsgButton::No) == MsgButton::Yes
                      ? korva::widgets::mrYes
                      : korva::widgets::mrNo;
    if (Retorno != korva::widgets::mrYes) return;
    MainTable = &query;
    // The browse offers Delete only with the right; a screen that calls this
    // anyway is refused here, silently, as the button would have been.
    readRights();
    if (NO_Delete) throw korva::Abort();

    // The delete goes into the cache before the transaction starts: what a
    // screen checks before a delete may tell the user something, and nobody
    // may wait on a message while the transaction holds the write lock.
    try {
        if (query.cachedUpdates) query.remove();
        if (OnBeforeTransaction) OnBeforeTransaction(true);
        korva::dataset::runInTransaction(query.database(), [&] {
            if (!query.cachedUpdates) query.remove();  // written as it is deleted
            query.applyUpdates();
            if (OnCommit) OnCommit(true);
        });
    } catch (...) {
        bestEffort([&] { Cancela(); });
        throw;
    }
    query.commitUpdates();
}

// --- operations --------------------------------------------------------------------

void TF_DetailGrid5::Novo() { MainTable->insert(); }

void TF_DetailGrid5::Altera() { MainTable->edit(); }

void TF_DetailGrid5::Grava() {
    Query& q = *MainTable;
    // The store and the checks before it (which may tell the user what is
    // missing) run before the transaction takes the database's write lock:
    // nobody may wait on a message while other workstations wait on the lock.
    // A refused store leaves the record in edit and starts nothing.
    if (q.cachedUpdates) q.post();
    try {
        if (OnBeforeTransaction) OnBeforeTransaction(false);
        korva::dataset::runInTransaction(q.database(), [&] {
            q.post();  // a query without a cache writes as it posts
            q.applyUpdates();
            if (OnCommit) OnCommit(false);
        });
    } catch (...) {
        // Back to editing, the change still in the cache, so the user can
        // correct it and save again.
        bestEffort([&] { q.edit(); });
        throw;
    }
    // Only now is what was applied the data as read: cleared any earlier, a
    // failed commit step would leave nothing to save again.
    q.commitUpdates();
}

void TF_DetailGrid5::Cancela() { MainTable->cancelUpdates(); }

void TF_DetailGrid5::ExecutaOnExit() {
    QWidget* focused = focusWidget();
    struct GiveBack {
        QPointer<QWidget> control;
        ~GiveBack() {
            if (control && control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus)
                control->setFocus();
        }
    } giveBack{focused};
    // The widget layer's data-aware edit has no exit event of its own to
    // detach: leaving it only writes its text into the field.
    takeFocusAway(this);
}

void TF_DetailGrid5::CliqueTitulo(korva::widgets::GridColumn& column) {
    auto* grid = qobject_cast<korva::widgets::GridView*>(column.parent());
    Query* q = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
    if (!q)
        throw korva::dataset::DatasetError("A grade da coluna " + column.caption().toStdString() +
                                           " não está ligada a uma consulta");
    sortQuery(*q, column.fieldName.toStdString(), {}, WhereMarkerRule::WhenNoOrderByMarker);
}

// --- handlers --------------------------------------------------------------------------

void TF_DetailGrid5::FormCreate(QObject*) {
    OnCommit = [](bool) {};
    OnCancel = [] {};
    if (!FirstTabField) FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow(QObject*) {
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisible() &&
        FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

void TF_DetailGrid5::FormActivate(QObject*) {
    if (SaveObjectsNow) readOnlyPass();
}

void TF_DetailGrid5::FormClose(QObject*, korva::widgets::CloseAction& action) {
    if (!MainTable || NO_Update || consulting_) return;
    if (isEditing(*MainTable)) ExecutaOnExit();
    if (!MainTable->cachedUpdates) return;
    if (!MainTable->updatesPending() && !korva::session::RegistroAlterado(MainTable)) return;
    switch (MessageDlg(siLang_F_DetailGrid5->string("IDS_1"), MsgKind::Confirmation,
                       MsgButton::Yes | MsgButton::No | MsgButton::Cancel)) {
        case MsgButton::Yes:
            Grava();  // a failure keeps the editor open (the close is refused)
            break;
        case MsgButton::No: Cancela(); break;
        default: action = korva::widgets::CloseAction::None; break;
    }
}

void TF_DetailGrid5::FormKeyPress(QObject*, QChar& key) { handleEnterKey(*this, key, MemoEnter::NewLine); }

void TF_DetailGrid5::B_NovoClick(QObject* sender) {
    if (NO_Insert) throw korva::Abort();
    ExecutaOnExit();
    Grava();
    Novo();
    FormShow(sender);
}

void TF_DetailGrid5::B_GravaClick(QObject*) {
    ExecutaOnExit();
    Grava();
    closeForm();
}

void TF_DetailGrid5::B_SairClick(QObject*) { closeForm(); }

void TF_DetailGrid5::Novo1Click(QObject*) { B_Novo->click(); }
void TF_DetailGrid5::Grava1Click(QObject*) { B_Grava->click(); }
void TF_DetailGrid5::Sair1Click(QObject*) { B_Sair->click(); }

}  // namespace korva::framework
