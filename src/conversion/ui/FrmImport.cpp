/*
 * Lets the user pick a dBase file, pair each of its fields with a target field, and run the import
 * through TdmImport. The pairing is kept only in the texts of the target list's items: a mapped
 * item reads "SOURCE => TARGET" and an unmapped one just "TARGET", and splitItem reads that form
 * back. openFile loads the fields and resets every pairing, map and unmap move a field name
 * between the import list and a target item, and mapping() collects the pairs from the list. After
 * each change updateOk enables OK only for an open file whose mapping ImportMappingComplete
 * accepts.
 */
#include "FrmImport.h"

#include "shared/Prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// map() writes this separator between field and target and splitItem searches for it, so both
// sides of the item text must use this same string.
const QString arrow = QStringLiteral(" => ");

// "ADRES => STRAAT" gives ADRES and STRAAT; "STRAAT" gives no field.
QPair<QString, QString> splitItem(const QString &text)
{
    // Only the first separator counts: "A => B => C" gives field "A" and target "B => C", since
    // left(1) and mid(1 + 4) split around the match at 1.
    const qsizetype at = text.indexOf(arrow);
    if (at < 0)
        return {QString(), text};
    return {text.left(at), text.mid(at + arrow.size())};
}

} // namespace

// The target list is filled once from ImportTargets, in their order; map() later finds a target by
// its bare item name in targets, so item texts and target names must stay alike. import is held by
// reference and must outlive the dialog.
TfrmImport::TfrmImport(TdmImport &import, Connection &connection, QWidget *parent)
    : QDialog(parent)
    , import(import)
    , targets(ImportTargets(connection))
{
    setWindowTitle(QStringLiteral("Importeren DBF-bestanden"));
    bestandsnaamEdit = new QLineEdit(this);
    bestandsnaamEdit->setReadOnly(true);
    kiesButton = new QPushButton(QStringLiteral("..."), this);
    kiesButton->setFixedWidth(32);
    importVelden = new QListWidget(this);
    quorixVelden = new QListWidget(this);
    quorixVelden->setSelectionMode(QAbstractItemView::ExtendedSelection);
    koppelButton = new QPushButton(QStringLiteral(">"), this);
    ontkoppelButton = new QPushButton(QStringLiteral("<"), this);
    startButton = new QPushButton(QStringLiteral("OK"), this);
    annulerenButton = new QPushButton(QStringLiteral("Annuleren"), this);
    for (const ImportTarget &target : targets)
        quorixVelden->addItem(target.name);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Bestandsnaam"), this));
    fileRow->addWidget(bestandsnaamEdit, 1);
    fileRow->addWidget(kiesButton);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(koppelButton);
    middle->addWidget(ontkoppelButton);
    middle->addStretch(1);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Import Velden"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Quorix Velden"), this), 0, 2);
    lists->addWidget(importVelden, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(quorixVelden, 1, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton);
    buttons->addWidget(annulerenButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    setMinimumSize(520, 380);
    resize(600, 460);

    // A cancelled file dialog gives an empty name, which leaves the current file and mapping as
    // they are.
    connect(kiesButton, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Importbestand"), QString(),
                                                            QStringLiteral("dBase bestanden (*.dbf *.DBF)"));
        if (!chosen.isEmpty())
            openFile(chosen);
    });
    connect(koppelButton, &QPushButton::clicked, this, &TfrmImport::map);
    connect(ontkoppelButton, &QPushButton::clicked, this, &TfrmImport::unmap);
    connect(startButton, &QPushButton::clicked, this, &TfrmImport::runImport);
    connect(annulerenButton, &QPushButton::clicked, this, &QDialog::reject);
    updateOk();
}

bool TfrmImport::openFile(const QString &file)
{
    QString error;
    QList<DbfField> fields;
    // On a read failure only the warning is shown; fileName, the fields and the pairings change
    // only after readFields has succeeded.
    if (!import.readFields(file, &fields, &error)) {
        Prompter::current().warning(error);
        return false;
    }
    fileName = file;
    fileFields = fields;
    bestandsnaamEdit->setText(file);
    importVelden->clear();
    for (const DbfField &field : fields)
        importVelden->addItem(field.name);
    // Each target item goes back to its bare name, because its old pairing names a field of the
    // previous file.
    for (int i = 0; i < quorixVelden->count(); ++i)
        quorixVelden->item(i)->setText(splitItem(quorixVelden->item(i)->text()).second);
    updateOk();
    return true;
}

// Type letter of a field of the open file, found by name; a name not in the file gives '\0', which
// map() hands on to ImportTypeFits as it is.
char TfrmImport::importType(const QString &field) const
{
    for (const DbfField &f : fileFields)
        if (f.name == field)
            return f.type;
    return '\0';
}

void TfrmImport::map()
{
    QListWidgetItem *source = importVelden->currentItem();
    // currentItem can stay set after the selection is cleared, so the item must also be selected
    // to count.
    if (!source || !source->isSelected()) {
        Prompter::current().warning(QStringLiteral("Selecteer eerst een importveld a.u.b."));
        return;
    }
    QListWidgetItem *target = quorixVelden->currentItem();
    // Without a current target the click does nothing and shows no message.
    if (!target)
        return;
    const auto [mapped, targetName] = splitItem(target->text());
    // Without a matching name find_if returns end(), so at equals targets.size() and the check
    // below shows the mismatch warning.
    const int at =
        int(std::find_if(targets.begin(), targets.end(), [&](const ImportTarget &t) { return t.name == targetName; }) -
            targets.begin());
    if (at >= targets.size() || !ImportTypeFits(importType(source->text()), targets[at].kind)) {
        Prompter::current().warning(ImportTypeMismatchText());
        return;
    }
    // A target that was already mapped hands its old field back to the import list, so a replaced
    // field does not vanish from both lists.
    if (!mapped.isEmpty())
        importVelden->addItem(mapped);
    target->setText(source->text() + arrow + targetName);
    // takeItem only detaches the item from the list, so it is deleted here, after its text was
    // used for the new pairing.
    delete importVelden->takeItem(importVelden->row(source));
    updateOk();
}

void TfrmImport::unmap()
{
    // Because of the break, one click undoes only the first selected item that is mapped; selected
    // items without a field are skipped.
    for (QListWidgetItem *item : quorixVelden->selectedItems()) {
        const auto [mapped, targetName] = splitItem(item->text());
        if (mapped.isEmpty())
            continue;
        importVelden->addItem(mapped);
        item->setText(targetName);
        break;
    }
    updateOk();
}

ImportMapping TfrmImport::mapping() const
{
    ImportMapping pairs;
    // Pairs come in target-list order, and unmapped targets are left out, so with no pairing the
    // result is empty.
    for (int i = 0; i < quorixVelden->count(); ++i) {
        const auto [mapped, targetName] = splitItem(quorixVelden->item(i)->text());
        if (!mapped.isEmpty())
            pairs.append({mapped, targetName});
    }
    return pairs;
}

void TfrmImport::updateOk()
{
    startButton->setEnabled(!fileName.isEmpty() && ImportMappingComplete(mapping()));
}

void TfrmImport::runImport()
{
    if (!Prompter::current().confirm(TdmImport::ConfirmationText(fileName)))
        return;
    // The wait cursor covers only the run and is restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ImportResult result = import.run(fileName, mapping());
    QApplication::restoreOverrideCursor();
    // On failure the dialog stays open with its mapping, so the user can change it and start
    // again.
    if (!result.ok) {
        Prompter::current().warning(result.error);
        return;
    }
    Prompter::current().information(TdmImport::DoneText(result.imported));
    accept();
}
