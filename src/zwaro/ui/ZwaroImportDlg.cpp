/*
 * Builds the import window: a file edit, a browse button, Import and Close. The edit starts with
 * the club's return file in the exchange folder. Every change of its text, typed or chosen,
 * enables Import only while the text names an existing file. Import runs RunZwaroImport with the
 * typed text and the padded club number, then shows the summary as information on success and as a
 * warning on failure.
 */
#include "ZwaroImportDlg.h"

#include "zwaro/ZwaroImport.h"
#include "zwaro/ZwaroSettings.h"

#include "shared/Prompter.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TfrmZwaroImport::TfrmZwaroImport(Connection &connection, QWidget *parent)
    : QDialog(parent)
    , connection(connection)
{
    setWindowTitle(QStringLiteral("Quorix 6 - ZWARO Import"));
    auto *label = new QLabel(QStringLiteral("ZWARO Import bestand"), this);
    edtImportBestand = new QLineEdit(this);
    edtImportBestand->setObjectName(QStringLiteral("edtImportBestand"));
    edtImportBestand->setMinimumWidth(360);
    label->setBuddy(edtImportBestand);
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Bestand kiezen"));
    btnImporteren = new QPushButton(QStringLiteral("&Importeren"), this);
    btnImporteren->setObjectName(QStringLiteral("btnImporteren"));
    btnImporteren->setEnabled(false);
    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    btnSluiten->setObjectName(QStringLiteral("btnSluiten"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(edtImportBestand, 1, 0);
    layout->addWidget(browse, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImporteren);
    buttons->addWidget(btnSluiten);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    // textChanged fires for setText as well as typing, so a file chosen through the browse dialog
    // is checked without a separate call.
    connect(edtImportBestand, &QLineEdit::textChanged, this, &TfrmZwaroImport::edtImportBestandChange);
    connect(browse, &QToolButton::clicked, this, &TfrmZwaroImport::chooseFile);
    connect(btnImporteren, &QPushButton::clicked, this, &TfrmZwaroImport::btnImporterenClick);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::close);

    clubNumber = ZwaroImportClubNumber();
    folder = ZwaroExchangeFolder();
    edtImportBestand->setText(QDir::toNativeSeparators(ZwaroReturnFile(folder, clubNumber)));
    // Needed when the initial text is empty, because setText then changes nothing and emits no
    // signal.
    edtImportBestandChange();
}

void TfrmZwaroImport::edtImportBestandChange()
{
    // Surrounding blanks are trimmed and StripQuotes applied before the check; a folder or a
    // missing path leaves Import disabled.
    btnImporteren->setEnabled(QFileInfo(StripQuotes(edtImportBestand->text().trimmed())).isFile());
}

void TfrmZwaroImport::chooseFile()
{
    // Opens in the exchange folder, not in the folder of the typed file; cancelling gives an empty
    // name and the edit is left as it was.
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("ZWARO Import bestand"), folder,
        QStringLiteral("ZWARO import betanden (ret99999.txt) (ret*.txt Ret*.txt);;Tekst bestanden (*.txt);;"
                       "Alle bestanden (*)"));
    if (!file.isEmpty())
        edtImportBestand->setText(QDir::toNativeSeparators(file));
}

void TfrmZwaroImport::btnImporterenClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers only the import and is restored before the message box appears.
    const ZwaroImportResult result = RunZwaroImport(connection, {edtImportBestand->text(), clubNumber});
    QApplication::restoreOverrideCursor();
    if (result.ok)
        Prompter::current().information(ZwaroImportSummary(result));
    else
        Prompter::current().warning(ZwaroImportSummary(result));
}
