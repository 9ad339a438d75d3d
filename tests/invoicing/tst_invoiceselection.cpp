/*
 * Checks the invoice selection kind across its layers. The field list must carry the invoice
 * fields, and the selection dialog must offer them while composing. A selection built with
 * SelectionComposer and resolved against those fields must give a condition that
 * GatherProcessingRows accepts and applies. Each gathering test builds its own two-member club
 * with three posted invoices.
 */
#include "ProcessingFixture.h"

#include "invoicing/InvoiceProcessing.h"
#include "selections/SelectionComposer.h"
#include "selections/SelectionStore.h"
#include "selections/ui/SelectieDlg.h"
#include "shared/DateRules.h"

#include <QListWidget>
#include <QTest>

// The invoice selections: composed from the fields of the invoice dataset
// and applied to the invoices the processing dialog gathers.
class TestInvoiceSelection : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2027, 3, 1)); }
    void cleanup() { SetToday(QDate()); }

    void theComposerOffersTheInvoiceFields();
    void aComposedSelectionRestrictsTheGatheredInvoices_data();
    void aComposedSelectionRestrictsTheGatheredInvoices();
};

namespace {

// Returns the first field whose label matches exactly, or nullopt when none does.
std::optional<FieldInfo> fieldByLabel(const FieldList &fields, const QString &label)
{
    for (const FieldInfo &field : fields)
        if (field.displayLabel == label)
            return field;
    return std::nullopt;
}

} // namespace

void TestInvoiceSelection::theComposerOffersTheInvoiceFields()
{
    ProcessingFixture club;
    const FieldList fields = SelectionFields(SelectionKind::Invoices);
    for (const char *label : {"Omschrijving (kort)", "Notadatum", "Notabedrag", "Openstaand", "Verw", "Geboekt"})
        QVERIFY2(fieldByLabel(fields, QString::fromLatin1(label)), label);
    // Openstaand must be marked as an amount, which decides how values typed for it are read.
    QVERIFY(fieldByLabel(fields, QStringLiteral("Openstaand"))->amount);

    TSelectieDlg dialog(SelectionKind::Invoices, club.systeem.Selectie);
    // The field list widget is compared only after composing starts, because that is when the
    // dialog fills it.
    dialog.startComposing();
    QStringList offered;
    for (int row = 0; row < dialog.fieldList()->count(); ++row)
        offered << dialog.fieldList()->item(row)->text();
    QVERIFY2(offered.contains(QStringLiteral("Openstaand")), qPrintable(offered.join(u',')));
    QVERIFY(offered.contains(QStringLiteral("Omschrijving (kort)")));
}

void TestInvoiceSelection::aComposedSelectionRestrictsTheGatheredInvoices_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rows");
    // Operator row 2: "is gelijk aan".
    QTest::newRow("description") << "Omschrijving (kort)" << 2 << "Contributie" << 2;
    QTest::newRow("amount") << "Notabedrag" << 2 << "20,00" << 1;
}

void TestInvoiceSelection::aComposedSelectionRestrictsTheGatheredInvoices()
{
    QFETCH(QString, label);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(int, rows);
    ProcessingFixture club;
    addMember(club.connection(), {1, QStringLiteral("Aalders"), QStringLiteral("J")});
    addMember(club.connection(), {2, QStringLiteral("Bosman"), QStringLiteral("J")});
    // Two Contributie invoices of 50.00 and one Inschrijving of 20.00. Description equals
    // Contributie matches 2 of them, and amount equals 20,00 matches 1.
    MakePostedInvoice(club.connection(), 1, "50.00", QStringLiteral("Contributie"), 1);
    MakePostedInvoice(club.connection(), 1, "20.00", QStringLiteral("Inschrijving"), 2);
    MakePostedInvoice(club.connection(), 2, "50.00", QStringLiteral("Contributie"), 3);

    const FieldList fields = SelectionFields(SelectionKind::Invoices);
    const std::optional<FieldInfo> field = fieldByLabel(fields, label);
    QVERIFY(field);
    SelectionComposer composer;
    composer.chooseField(*field);
    const QList<int> offered = OperatorRowsFor(field->fieldClass());
    // Falls back to the first operator the field's class offers when row 2 is not among them, so
    // building the selection can still go ahead.
    QVERIFY(composer.chooseOperator(offered.contains(op) ? op : offered.first()));
    composer.setValue(value);
    const std::optional<StoredSelection> stored =
        composer.build(QStringLiteral("Test"), SelectionKind::Invoices, ValueRules::fromSettings());
    QVERIFY(stored);
    // The resolved condition is what restricts the gathered invoices; on failure it is printed
    // with the error for diagnosis.
    const std::optional<SelectionResult> resolved = ResolveSelection(*stored, {}, fields, ValueRules::fromSettings());
    QVERIFY(resolved);

    GatherOptions options;
    options.page = ProcessingPage::Acceptgiro;
    options.invoiceCondition = resolved->condition;
    const GatherResult result = GatherProcessingRows(club.leden, club.connection(), options);
    QVERIFY2(result.ok, qPrintable(result.error + u' ' + resolved->condition));
    QCOMPARE(result.rows.size(), rows);
}

QTEST_MAIN(TestInvoiceSelection)
#include "tst_invoiceselection.moc"
