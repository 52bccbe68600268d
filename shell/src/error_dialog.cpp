#include "korva/shell/error_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>

#include "error_artwork.h"
#include "korva/dataset/abort.h"
#include "korva/dataset/query.h"
#include "korva/shell/inconsistency_view.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/message_dlg.h"

namespace korva::shell {

namespace {

constexpr int kWidth = 479;
constexpr int kHeight = 208;
const QColor kNavy(0, 0, 128);

// The accounting package's blocks, each sent as one statement line.
constexpr const char* kGravaInconsistencia[] = {
    "BEGIN", "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;"};
constexpr const char* kZeraInconsistencia[] = {"BEGIN", "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                                               "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"};

// The lines joined without separators, sent as one statement line.
template <std::size_t N>
void executa(const char* const (&partes)[N]) {
    std::string linha;
    for (const char* parte : partes) linha += parte;
    korva::dataset::Query q("Data_Base");
    q.setSql(std::vector<std::string>{linha});
    q.execSQL();
}

QFont msSansSerif(bool bold = false) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(bold);
    return f;
}

// Memo lines from text that may break lines with CR LF, LF or CR.
QString asMemoText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

TF_Erro::TF_Erro(QWidget* owner) : Form(owner) {
    setObjectName(QStringLiteral("F_Erro"));
    setCaption(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setFont(msSansSerif());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Made at start-up for an error that may never come: the picture and the
    // controls are made when the window is first needed.
    korva::widgets::deferBuild(this, [this] { buildComponents(); });
}

void TF_Erro::buildComponents() {
    Image1 = make<QLabel>(this, QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setScaledContents(true);
    Image1->setPixmap(artwork::errorBackground(479, 209));
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    Image2 = make<QLabel>(this, QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(artwork::errorIcon(48, 49));
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    Memo1 = make<QPlainTextEdit>(this, QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(msSansSerif());
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Text, kNavy);
    memoPal.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPal);

    SpeedButton1 = make<korva::widgets::ToolButton>(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFixedSize(100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFont(msSansSerif(true));
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };

    PopupMenu1 = make<korva::widgets::PopupMenu>(this, QStringLiteral("PopupMenu1"));
    PopupMenu1->addItem(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("Copiar informações técnicas"),
                        QKeySequence(), [this] { Copiarinformaestcnicas1Click(); });
    PopupMenu1->addItem(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return),
                        [this] { SpeedButton1Click(); });
    PopupMenu1->attachTo(Memo1);

    Memo1->setFocus();
}

QString textoSemServidor(const QString& mensagem, korva::widgets::Language language) {
    static const korva::widgets::Texts kPerdida{
        QStringLiteral("A conexão com o servidor do banco de dados caiu. Quando ele voltar a responder, a próxima "
                       "ação conecta de novo; confira se o último trabalho foi gravado antes de repeti-lo."),
        QStringLiteral("Se perdió la conexión con el servidor de la base de datos. Cuando vuelva a responder, la "
                       "próxima acción se conecta de nuevo; verifique si el último trabajo fue grabado antes de "
                       "repetirlo."),
        QStringLiteral("The connection to the database server was lost. When it answers again, the next action "
                       "connects again; check whether the last work was saved before repeating it.")};
    static const korva::widgets::Texts kSemConexao{
        QStringLiteral("O servidor do banco de dados não responde. Tente de novo quando ele voltar."),
        QStringLiteral("El servidor de la base de datos no responde. Intente de nuevo cuando vuelva."),
        QStringLiteral("The database server does not answer. Try again when it is back.")};
    if (mensagem.startsWith(QLatin1String("ORA-03113"))) return kPerdida.in(language);
    if (mensagem.startsWith(QLatin1String("ORA-03114"))) return kSemConexao.in(language);
    return {};
}

void TF_Erro::Translate(QObject* /*Sender*/, const std::exception& E) {
    try {
        const QString mensagem = QString::fromUtf8(E.what());
        if (mensagem.contains(QLatin1String(kAccountingTag), Qt::CaseSensitive))
            caminhoContabil(mensagem);
        else
            caminhoNormal(mensagem);
    } catch (...) {
        // Nothing may leave the application's last line of defence.
    }
}

void TF_Erro::caminhoNormal(const QString& mensagem) {
    sMensagemTecnica = mensagem;
    QString texto;
    try {
        korva::dataset::Query q("Data_Base");
        q.setSql("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
        q.paramByName("1").setAsString(mensagem.toStdString());
        q.open();
        const auto& campo = q.fieldByName("mensagem");
        texto = campo.isNull() ? QString() : QString::fromStdString(campo.asString());
        // No readable text for this error: an empty window would tell the
        // user nothing, so the error is shown in its own words.
        if (texto.trimmed().isEmpty()) texto = mensagem;
    } catch (...) {
        // No readable text to be had (no connection, the function missing or
        // failing): a lost connection is worded here, any other error is
        // shown in its own words; the technical text is one click away.
        texto = textoSemServidor(mensagem, korva::widgets::Application::instance().languages().active());
        if (texto.isEmpty()) texto = mensagem;
    }
    mostra(texto);
}

void TF_Erro::caminhoContabil(const QString& mensagem) {
    bool falhou = false;
    auto tenta = [&](auto&& passo) {
        try {
            passo();
        } catch (const korva::Abort&) {
            // The form has told the user already.
        } catch (...) {
            falhou = true;
        }
    };
    tenta([] { executa(kGravaInconsistencia); });
    if (!falhou) tenta([this] { mostraInconsistencias(); });
    // The recorded inconsistencies are cleared on every path.
    tenta([] { executa(kZeraInconsistencia); });
    // A step that failed leaves the user without the inconsistencies: show
    // the accounting error itself, as raised, instead.
    if (falhou) {
        sMensagemTecnica = mensagem;
        mostra(mensagem);
    }
}

void TF_Erro::mostraInconsistencias() {
    korva::dataset::Query Q_Inconsistencia("Data_Base");
    Q_Inconsistencia.setSql(sqlInconsistencia());
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    if (Q_Inconsistencia.isEmpty()) return;
    if (const auto& view = inconsistencyView()) view(Q_Inconsistencia);
}

void TF_Erro::mostra(const QString& texto) {
    korva::widgets::ensureBuilt(this);
    Memo1->setPlainText(asMemoText(texto));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
    showModal();
}

void TF_Erro::SpeedButton1Click() { setModalResult(korva::widgets::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click() {
    const QStringList linhas = {
        QStringLiteral("****** Mensagem Exibida ******"),
        Memo1->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n")),
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        sMensagemTecnica,
    };
    QString texto;
    for (const QString& linha : linhas) texto += linha + QStringLiteral("\r\n");
    korva::widgets::setClipboardText(texto);
}

}  // namespace korva::shell
