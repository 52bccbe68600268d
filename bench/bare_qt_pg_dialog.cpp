// The baseline of the start-up benchmark on the server: the least a Qt
// program does to show a dialog with eight rows of a plant's cut mixes read
// from PostgreSQL through libpq, then close it and end.
//
//   bare_qt_pg_dialog URI
#include <libpq-fe.h>

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    PGconn* conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) return 1;
    PGresult* rows = PQexec(conn,
                            "SELECT \"ID_MIX_CORTE\", \"DESCRICAO\", \"FORMA_PESAGEM\" FROM \"KORVA_PCP\".\"MIX_CORTE\""
                            " ORDER BY \"DESCRICAO\" LIMIT 8");
    if (PQresultStatus(rows) != PGRES_TUPLES_OK) return 1;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Produto Mix"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(PQntuples(rows), 3, &dialog);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Pesagem")});
    for (int r = 0; r < PQntuples(rows); ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(PQgetvalue(rows, r, c))));
    PQclear(rows);
    layout->addWidget(table);
    dialog.resize(685, 469);
    QTimer::singleShot(0, &dialog, [&dialog] { QTimer::singleShot(0, &dialog, &QDialog::accept); });
    dialog.exec();
    PQfinish(conn);
    return 0;
}
