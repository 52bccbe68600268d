// The baseline of the start-up benchmark: the least a Qt program does to show
// a dialog with an eight-row table, then close it and end.
#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Produto Mix"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(8, 3, &dialog);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Pesagem")});
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("ITEM %1.%2").arg(r).arg(c)));
    layout->addWidget(table);
    dialog.resize(685, 469);
    // Closed once shown and painted, as the host's script closes the list.
    QTimer::singleShot(0, &dialog, [&dialog] { QTimer::singleShot(0, &dialog, &QDialog::accept); });
    dialog.exec();
    return 0;
}
