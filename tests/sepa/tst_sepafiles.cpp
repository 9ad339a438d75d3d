/*
 * Tests the SEPA file layer end to end: WritePain008 builds direct-debit collection files,
 * WritePain001 builds payment files, and ReadCamt053 reads bank statements. The helpers in the
 * anonymous namespace build a club's options and collection items, read the sample statement, and
 * pull element texts back out of the produced XML, so each test can check both the typed result
 * and the document itself. Every written document is also checked against its XSD through
 * schemaErrors, and the statement tests edit one snippet of the sample so that each refusal has a
 * single cause.
 */
#include "SepaSchemas.h"

#include "sepa/Camt053Reader.h"
#include "sepa/SepaFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Callers pass only literals that parse, because the result of Money::parse is dereferenced
// directly.
Money euro(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The texts of every element of that name, in document order.
QStringList texts(const QByteArray &document, const QString &element)
{
    // Collects the text of every start element whose local name matches. readElementText with
    // IncludeChildElements joins the text of all descendants, and simplified collapses the
    // whitespace between them. That is why PrvtId comes back as "NL79ZZZ999999990000 SEPA", the
    // identifier and the scheme name joined. The reader moves past each matched element, so a
    // same-named element nested inside it is not reported again.
    QStringList found;
    QXmlStreamReader xml(document);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            found << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    return found;
}

// A complete set of club data for a valid collection file. Tests clear or alter one field to
// trigger a single refusal.
SepaCollectionOptions collectionOptions()
{
    SepaCollectionOptions options;
    options.creditor = {QStringLiteral("Tennisvereniging De Kaatsbaan"), QStringLiteral("NL91ABNA0417164300"),
                        QStringLiteral("ABNANL2A")};
    options.creditorId = QStringLiteral("NL79ZZZ999999990000");
    options.collectionDate = QDate(2027, 1, 10);
    options.messageId = QStringLiteral("INC-2027-01");
    options.created = QDateTime(QDate(2027, 1, 5), QTime(9, 30));
    return options;
}

// Derives the numbers from the last two characters of the invoice. For example, "2027000009" gives
// recordId 9, member number "09" and mandate "LID09", which produces the skipped label "09 J.
// Jansen". "2027/0001" gives recordId 1.
SepaCollectionItem collection(const QString &invoice, const char *amount, SequenceType sequence)
{
    SepaCollectionItem item;
    item.recordId = invoice.right(2).toLongLong();
    item.memberNumber = invoice.right(2);
    item.name = QStringLiteral("J. Jansen");
    item.iban = QStringLiteral("NL20INGB0001234567");
    item.bic = QStringLiteral("INGBNL2A");
    item.mandateReference = QStringLiteral("LID") + invoice.right(2);
    item.mandateSigned = QDate(2019, 3, 1);
    item.sequence = sequence;
    item.amount = euro(amount);
    item.invoiceNumber = invoice;
    item.remittance = QStringLiteral("Contributie 2027 nota ") + invoice;
    return item;
}

QByteArray statement()
{
    // If the sample cannot be opened, the result is an empty array, so the later schema and
    // content checks fail instead of the test stopping.
    QFile file(testFile(QStringLiteral("data/statement.xml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSepaFiles : public QObject
{
    Q_OBJECT

private slots:
    void aCollectionFileHasOneBlockPerSequenceTypeAndExactTotals();
    void itemsThatCannotBeCollectedAreLeftOutWithTheReason_data();
    void itemsThatCannotBeCollectedAreLeftOutWithTheReason();
    void textsAreTransliteratedNotDropped();
    void aCollectionWithoutTheClubsDataWritesNoFile_data();
    void aCollectionWithoutTheClubsDataWritesNoFile();
    void aCollectionFileIsWrittenWhole();
    void aPaymentFileValidatesAndListsWhatItLeftOut();
    void aStatementIsReadIntoTypedItems();
    void aStatementThatIsNotRightIsRefusedWhole_data();
    void aStatementThatIsNotRightIsRefusedWhole();
};

// Sums: 0.10+0.20+1234.57+0.70 = 1235.57 for the group. The one FRST item gives 0.20, and the
// three RCUR items give 0.10+1234.57+0.70 = 1235.37. Any floating-point drift would break the
// exact CtrlSum texts.
void TestSepaFiles::aCollectionFileHasOneBlockPerSequenceTypeAndExactTotals()
{
    // Amounts whose sum in binary floating point would not be exact.
    const QList<SepaCollectionItem> items{collection("2027000001", "0.10", SequenceType::Recurring),
                                          collection("2027000002", "0.20", SequenceType::First),
                                          collection("2027000003", "1234.57", SequenceType::Recurring),
                                          collection("2027000004", "0.70", SequenceType::Recurring)};
    const SepaFileResult result = WritePain008(items, collectionOptions());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(schemaErrors(result.xml, "pain.008.001.02.xsd"), QString());
    QCOMPARE(result.count, 4);
    QCOMPARE(result.total, euro("1235.57"));
    QCOMPARE(result.blocks.size(), 2);
    QCOMPARE(result.blocks.at(0).sequence, QStringLiteral("FRST"));
    QCOMPARE(result.blocks.at(0).count, 1);
    QCOMPARE(result.blocks.at(1).sequence, QStringLiteral("RCUR"));
    QCOMPARE(result.blocks.at(1).total, euro("1235.37"));
    // These are input indexes in file order. The FRST block comes before RCUR, so item 1 (0.20) is
    // written first and then items 0, 2 and 3.
    QCOMPARE(result.included, (QList<int>{1, 0, 2, 3}));
    // The group header comes first and then each block: 4 in all, then 1 FRST and 3 RCUR. CtrlSum
    // follows the same order.
    QCOMPARE(texts(result.xml, "NbOfTxs"), (QStringList{"4", "1", "3"}));
    QCOMPARE(texts(result.xml, "CtrlSum"), (QStringList{"1235.57", "0.20", "1235.37"}));
    QCOMPARE(texts(result.xml, "SeqTp"), (QStringList{"FRST", "RCUR"}));
    QCOMPARE(texts(result.xml, "LclInstrm"), (QStringList{"CORE", "CORE"}));
    QCOMPARE(texts(result.xml, "SvcLvl"), (QStringList{"SEPA", "SEPA"}));
    // The invoice number is the EndToEndId, so this order shows that items are grouped by sequence
    // and keep their input order inside each block.
    QCOMPARE(texts(result.xml, "EndToEndId"), (QStringList{"2027000002", "2027000001", "2027000003", "2027000004"}));
    QCOMPARE(texts(result.xml, "MndtId").first(), QStringLiteral("LID02"));
    QCOMPARE(texts(result.xml, "DtOfSgntr").first(), QStringLiteral("2019-03-01"));
    QCOMPARE(texts(result.xml, "ReqdColltnDt"), (QStringList{"2027-01-10", "2027-01-10"}));
    // Index 2 is the third transaction written, input item 2, because input item 1 was moved ahead
    // into the FRST block.
    QCOMPARE(texts(result.xml, "InstdAmt").at(2), QStringLiteral("1234.57"));
    QCOMPARE(texts(result.xml, "PrvtId").first(), QStringLiteral("NL79ZZZ999999990000 SEPA"));
    // A single MsgId shows that the message id appears in the group header only and not in each
    // block.
    QCOMPARE(texts(result.xml, "MsgId"), QStringList{"INC-2027-01"});
}

void TestSepaFiles::itemsThatCannotBeCollectedAreLeftOutWithTheReason_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    // Each row names one field of the item to spoil and a part of the reason the skipped entry
    // must carry. "wrong IBAN" changes only the last digit so that the check digits fail, and
    // "wrong BIC" has seven characters.
    QTest::newRow("no IBAN") << "iban"
                             << ""
                             << "geen IBAN";
    QTest::newRow("wrong IBAN") << "iban"
                                << "NL91ABNA0417164301"
                                << "controlecijfers kloppen niet";
    QTest::newRow("wrong BIC") << "bic"
                               << "INGBNL2"
                               << "De BIC INGBNL2 is onjuist";
    QTest::newRow("no mandate") << "mandate"
                                << ""
                                << "geen machtiging";
    QTest::newRow("mandate not signed") << "signed"
                                        << ""
                                        << "zonder datum van ondertekening";
    // The signing date lies after the collection date of 2027-01-10.
    QTest::newRow("signed after the collection") << "signed"
                                                 << "2027-02-01"
                                                 << "getekend na de incassodatum";
    QTest::newRow("no invoice number") << "invoice"
                                       << ""
                                       << "geen notanummer";
    QTest::newRow("nothing to collect") << "amount"
                                        << "0"
                                        << "bedrag is nul of negatief";
    QTest::newRow("a credit") << "amount"
                              << "-5"
                              << "bedrag is nul of negatief";
}

void TestSepaFiles::itemsThatCannotBeCollectedAreLeftOutWithTheReason()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    // The spoiled item is second in the list, so its skipped index must be 1 and its id must be 9,
    // taken from the invoice.
    SepaCollectionItem bad = collection("2027000009", "10.00", SequenceType::First);
    if (field == "iban")
        bad.iban = value;
    else if (field == "bic")
        bad.bic = value;
    else if (field == "mandate")
        bad.mandateReference = value;
    else if (field == "signed")
        bad.mandateSigned = QDate::fromString(value, Qt::ISODate);
    else if (field == "invoice")
        bad.invoiceNumber = value;
    else if (field == "amount")
        bad.amount = *Money::parse(value);
    // A good item comes first, so the file is still written: the result stays ok with one
    // transaction and only the bad item is skipped.
    const QList<SepaCollectionItem> items{collection("2027000001", "25.00", SequenceType::First), bad};
    const SepaFileResult result = WritePain008(items, collectionOptions());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(schemaErrors(result.xml, "pain.008.001.02.xsd"), QString());
    QCOMPARE(result.count, 1);
    QCOMPARE(result.total, euro("25.00"));
    QCOMPARE(texts(result.xml, "DrctDbtTxInf").size(), 1);
    QCOMPARE(result.skipped.size(), 1);
    QCOMPARE(result.skipped.first().index, 1);
    QCOMPARE(result.skipped.first().id, 9);
    QCOMPARE(result.skipped.first().label, QStringLiteral("09 J. Jansen"));
    QVERIFY2(result.skipped.first().reason.contains(reason), qPrintable(result.skipped.first().reason));
}

void TestSepaFiles::textsAreTransliteratedNotDropped()
{
    // The transliteration expected below: diacritics are dropped (ë to e, ü to u, Ø to O, É to E),
    // & becomes +, curly quotes become ', the en dash becomes - and € becomes EUR. The slash in
    // the invoice survives in EndToEndId.
    SepaCollectionItem item = collection("2027/0001", "12.50", SequenceType::First);
    item.name = QStringLiteral("Zoë & Jürgen Ørsted");
    item.remittance = QStringLiteral("Contributie “jeugd” 2027 – € 12,50");
    // With no BIC, the debtor agent must be written as NOTPROVIDED, and the file must still pass
    // the schema.
    item.bic.clear(); // the bank is known by the IBAN
    SepaCollectionOptions options = collectionOptions();
    options.creditor.name = QStringLiteral("Sportclub Één & Zo");
    const SepaFileResult result = WritePain008({item}, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(schemaErrors(result.xml, "pain.008.001.02.xsd"), QString());
    QVERIFY(texts(result.xml, "Nm").contains(QStringLiteral("Zoe + Jurgen Orsted")));
    QVERIFY(texts(result.xml, "Nm").contains(QStringLiteral("Sportclub Een + Zo")));
    QCOMPARE(texts(result.xml, "Ustrd"), QStringList{"Contributie 'jeugd' 2027 - EUR 12,50"});
    QCOMPARE(texts(result.xml, "EndToEndId"), QStringList{"2027/0001"});
    QVERIFY(texts(result.xml, "DbtrAgt").first().contains(QStringLiteral("NOTPROVIDED")));
}

void TestSepaFiles::aCollectionWithoutTheClubsDataWritesNoFile_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reason");
    // Unlike the item rows, each of these problems refuses the whole file. "wrongCreditorId"
    // changes the check digits from 79 to 78, and "items" makes the only item uncollectable, so
    // nothing is left to collect.
    QTest::newRow("no creditor identifier") << "creditorId"
                                            << "incassant-ID van de vereniging ontbreekt";
    QTest::newRow("wrong creditor identifier") << "wrongCreditorId"
                                               << "controlecijfers kloppen niet";
    QTest::newRow("no club IBAN") << "iban"
                                  << "IBAN van de incassant ontbreekt";
    QTest::newRow("no club name") << "name"
                                  << "naam van de incassant ontbreekt";
    QTest::newRow("no date") << "date"
                             << "incassodatum";
    QTest::newRow("nothing collectable") << "items"
                                         << "niets te incasseren";
}

void TestSepaFiles::aCollectionWithoutTheClubsDataWritesNoFile()
{
    QFETCH(QString, field);
    QFETCH(QString, reason);
    // The temporary folder starts empty, so the QFile::exists check below proves that a refused
    // collection leaves no file behind.
    QTemporaryDir folder;
    SepaCollectionOptions options = collectionOptions();
    options.fileName = folder.filePath(QStringLiteral("incasso.xml"));
    QList<SepaCollectionItem> items{collection("2027000001", "25.00", SequenceType::First)};
    if (field == "creditorId")
        options.creditorId.clear();
    else if (field == "wrongCreditorId")
        options.creditorId = QStringLiteral("NL78ZZZ999999990000");
    else if (field == "iban")
        options.creditor.iban.clear();
    else if (field == "name")
        options.creditor.name = QStringLiteral("  ");
    else if (field == "date")
        options.collectionDate = QDate();
    else
        items.first().iban.clear();
    const SepaFileResult result = WritePain008(items, options);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    QVERIFY(!QFile::exists(options.fileName));
}

void TestSepaFiles::aCollectionFileIsWrittenWhole()
{
    QTemporaryDir folder;
    SepaCollectionOptions options = collectionOptions();
    options.fileName = folder.filePath(QStringLiteral("incasso.xml"));
    const SepaFileResult result = WritePain008({collection("2027000001", "25.00", SequenceType::First)}, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QFile file(options.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes on disk equal the returned XML, and the folder holds only the target file, so no
    // side file is left next to it.
    QCOMPARE(file.readAll(), result.xml);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"incasso.xml"});
    // A folder that cannot be written: the reason, no file.
    options.fileName = folder.filePath(QStringLiteral("geen/map/incasso.xml"));
    const SepaFileResult refused = WritePain008({collection("2027000001", "25.00", SequenceType::First)}, options);
    QVERIFY(!refused.ok);
    QVERIFY(refused.error.contains(QStringLiteral("kan niet worden geschreven")));
}

void TestSepaFiles::aPaymentFileValidatesAndListsWhatItLeftOut()
{
    SepaPaymentOptions options;
    // The debtor's BIC is left empty. Clearing the debtor IBAN at the end shows that this field,
    // unlike the BIC, refuses the whole file.
    options.debtor = {QStringLiteral("Tennisvereniging De Kaatsbaan"), QStringLiteral("NL91ABNA0417164300"), QString()};
    options.executionDate = QDate(2027, 2, 1);
    options.created = QDateTime(QDate(2027, 1, 28), QTime(10, 0));
    QList<SepaPaymentItem> items;
    // The IBAN is given in grouped form with spaces, and it must still be accepted.
    items.append({1, QStringLiteral("Sporthal BV"), QStringLiteral("BE68 5390 0754 7034"), QString(), euro("0.10"),
                  QStringLiteral("F2027-118"), QStringLiteral("Zaalhuur januari")});
    items.append({2, QStringLiteral("Drukkerij Ëlan"), QStringLiteral("NL20INGB0001234567"), QStringLiteral("INGBNL2A"),
                  euro("0.20"), QStringLiteral("2027-7"), QString()});
    // Items 3 and 4 are skipped, with no IBAN and a negative amount, which leaves 0.10+0.20 = 0.30
    // in two transactions.
    items.append(
        {3, QStringLiteral("Zonder rekening"), QString(), QString(), euro("5.00"), QStringLiteral("X1"), QString()});
    items.append({4, QStringLiteral("Creditnota"), QStringLiteral("NL20INGB0001234567"), QString(), euro("-5.00"),
                  QStringLiteral("X2"), QString()});
    const SepaFileResult result = WritePain001(items, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(schemaErrors(result.xml, "pain.001.001.03.xsd"), QString());
    QCOMPARE(result.count, 2);
    QCOMPARE(result.total, euro("0.30"));
    // CtrlSum appears once in the group header and once in the single payment block, and both
    // equal 0.30.
    QCOMPARE(texts(result.xml, "CtrlSum"), (QStringList{"0.30", "0.30"}));
    QCOMPARE(texts(result.xml, "EndToEndId"), (QStringList{"F2027-118", "2027-7"}));
    // Item 2 has no remittance text, so its invoice number is written as the unstructured
    // remittance.
    QCOMPARE(texts(result.xml, "Ustrd"), (QStringList{"Zaalhuur januari", "2027-7"}));
    QVERIFY(texts(result.xml, "Nm").contains(QStringLiteral("Drukkerij Elan")));
    QCOMPARE(texts(result.xml, "ReqdExctnDt"), QStringList{"2027-02-01"});
    QCOMPARE(result.skipped.size(), 2);
    QCOMPARE(result.skipped.at(0).id, 3);
    QCOMPARE(result.skipped.at(0).reason, QStringLiteral("geen IBAN"));
    QCOMPARE(result.skipped.at(1).reason, QStringLiteral("bedrag is nul of negatief"));
    options.debtor.iban.clear();
    QVERIFY(!WritePain001(items, options).ok);
}

void TestSepaFiles::aStatementIsReadIntoTypedItems()
{
    const QByteArray document = statement();
    QCOMPARE(schemaErrors(document, "camt.053.001.02.xsd"), QString());
    // The account is given in grouped form, but the read statement reports it compact, so the
    // comparison has to ignore the spacing.
    const StatementReadResult result = ReadCamt053(document, QStringLiteral("NL91 ABNA 0417 1643 00"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.statements.size(), 1);
    const BankStatement &read = result.statements.first();
    QCOMPARE(read.id, QStringLiteral("20270115-0417164300"));
    QCOMPARE(read.messageId, QStringLiteral("AFSCHRIFT-20270115-001"));
    QCOMPARE(read.electronicSequence, QStringLiteral("11"));
    QCOMPARE(read.iban, QStringLiteral("NL91ABNA0417164300"));
    // Opening 1000.00 and closing 1042.50 must agree with the booked entries. The refusal rows
    // change these figures to break that agreement.
    QCOMPARE(read.openingBalance, euro("1000.00"));
    QCOMPARE(read.closingBalance, euro("1042.50"));
    QCOMPARE(read.fromDate, QDate(2027, 1, 14));
    // The batch gives one item per collection; the pending entry is left out.
    QCOMPARE(read.items.size(), 5);
    // Items 0 and 1 both come from the one batch entry and share its entry reference, one for each
    // collection.
    const StatementItem &collected = read.items.at(0);
    QCOMPARE(collected.kind, StatementItemKind::Credit);
    QCOMPARE(collected.amount, euro("25.00"));
    QCOMPARE(collected.endToEndId, QStringLiteral("2027000001"));
    QCOMPARE(collected.mandateReference, QStringLiteral("LID12"));
    QCOMPARE(collected.counterpartyIban, QStringLiteral("NL20INGB0001234567"));
    QCOMPARE(collected.entryReference, QStringLiteral("BATCH-INC20270110"));
    QCOMPARE(collected.bookingDate, QDate(2027, 1, 14));
    QCOMPARE(read.items.at(1).amount, euro("37.50"));
    const StatementItem &transfer = read.items.at(2);
    QCOMPARE(transfer.kind, StatementItemKind::Credit);
    QCOMPARE(transfer.paymentReference, QStringLiteral("1234567890123456"));
    QVERIFY(transfer.endToEndId.isEmpty()); // NOTPROVIDED
    QCOMPARE(transfer.counterpartyName, QStringLiteral("K. Bakker"));
    // A returned direct debit keeps the original EndToEndId and amount, so it can be matched to
    // the collection at index 0.
    const StatementItem &returned = read.items.at(3);
    QCOMPARE(returned.kind, StatementItemKind::ReturnedDirectDebit);
    QCOMPARE(returned.endToEndId, QStringLiteral("2027000001"));
    QCOMPARE(returned.returnReason, QStringLiteral("MD06"));
    QCOMPARE(returned.returnReasonText, QStringLiteral("terugboeking op verzoek van de rekeninghouder"));
    QCOMPARE(returned.amount, euro("25.00"));
    const StatementItem &paid = read.items.at(4);
    QCOMPARE(paid.kind, StatementItemKind::Debit);
    QCOMPARE(paid.counterpartyName, QStringLiteral("Sporthal BV"));
    QCOMPARE(paid.remittance, QStringLiteral("Zaalhuur januari"));
}

void TestSepaFiles::aStatementThatIsNotRightIsRefusedWhole_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("reason");
    // Each row replaces the first occurrence of "from" with "to" in the sample, or passes a
    // different expected account. The last column is part of the expected error. Removing
    // "</Document>" leaves the XML unterminated.
    QTest::newRow("not well-formed") << "</Document>"
                                     << ""
                                     << ""
                                     << "geen geldig XML-bestand";
    QTest::newRow("another message") << "camt.053.001.02"
                                     << "camt.054.001.02"
                                     << ""
                                     << "camt.053.001.02";
    // One cent more on the closing balance no longer matches the opening balance plus the entries.
    QTest::newRow("closing balance off by a cent") << "1042.50"
                                                   << "1042.51"
                                                   << ""
                                                   << "geven het beginsaldo 1.000,00";
    // One detail of the batch loses ten cents, so the details no longer add up to the entry
    // amount.
    QTest::newRow("batch does not add up") << "<Amt Ccy=\"EUR\">37.50</Amt>"
                                           << "<Amt Ccy=\"EUR\">37.40</Amt>"
                                           << ""
                                           << "tellen niet op tot het bedrag";
    QTest::newRow("summary count wrong") << "<NbOfNtries>4</NbOfNtries>"
                                         << "<NbOfNtries>5</NbOfNtries>"
                                         << ""
                                         << "noemt 5 boekingen";
    QTest::newRow("summary sum wrong") << "<Sum>77.50</Sum>"
                                       << "<Sum>77.60</Sum>"
                                       << ""
                                       << "77.60";
    QTest::newRow("fractions of a cent") << "<Amt Ccy=\"EUR\">10.00</Amt>"
                                         << "<Amt Ccy=\"EUR\">10.005</Amt>"
                                         << ""
                                         << "hele centen";
    QTest::newRow("another currency") << "<Amt Ccy=\"EUR\">10.00</Amt>"
                                      << "<Amt Ccy=\"USD\">10.00</Amt>"
                                      << ""
                                      << "niet in euro";
    // "from" is empty, so the document is left unchanged and only the expected account differs
    // from the one in the statement.
    QTest::newRow("another account") << ""
                                     << ""
                                     << "NL20INGB0001234567"
                                     << "is van rekening NL91 ABNA 0417 1643 00, niet van de rekening";
    // Changing the closing-balance code leaves the statement without a closing balance.
    QTest::newRow("no closing balance") << "<Cd>CLBD</Cd>"
                                        << "<Cd>CLAV</Cd>"
                                        << ""
                                        << "begin- en eindsaldo";
}

void TestSepaFiles::aStatementThatIsNotRightIsRefusedWhole()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, account);
    QFETCH(QString, reason);
    // Each run starts from the unmodified sample, so one row's edit does not affect another.
    QString text = QString::fromUtf8(statement());
    if (!from.isEmpty()) {
        // This check fails the row if the sample no longer contains the snippet, so it cannot pass
        // against an unedited document.
        QVERIFY(text.contains(from));
        text.replace(text.indexOf(from), from.size(), to);
    }
    const StatementReadResult result = ReadCamt053(text.toUtf8(), account);
    QVERIFY(!result.ok);
    // A refused statement returns no statements at all, not the part that was read before the
    // problem.
    QVERIFY(result.statements.isEmpty());
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    // Every refusal shares this opening, whatever the reason.
    QVERIFY(result.error.startsWith(QStringLiteral("Het bankafschrift wordt niet ingelezen")));
}

QTEST_GUILESS_MAIN(TestSepaFiles)
#include "tst_sepafiles.moc"
