/*
 * Tests the print jobs against a RecordingBackend, which keeps each text and shape with its page,
 * its position in cm and its font, and also writes PDFs that are read back with pdftotext. Helpers
 * build the list columns, three sample members, the label-sheet geometry in hundredths of a cm
 * (630 is 6.3 cm) and the address lines. Each test builds a job, runs it on portrait A4 (21 x 29.7
 * cm) and compares the recorded positions with values worked out from that geometry. The jobs
 * covered are lists, labels, acceptgiro forms, receipts, combined invoice forms, bookkeeping
 * reports and letters.
 */
#include "printing/BookkeepingReports.h"
#include "printing/CombinedForms.h"
#include "printing/FormJobs.h"
#include "printing/KixBars.h"
#include "printing/LabelJob.h"
#include "printing/ListJob.h"
#include "printing/PdfOutput.h"
#include "printing/PrintData.h"

#include "PdfText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Defaults: a text column ('C') that is not totalled, not an amount and has no attributes.
ListColumnDefinition column(const QString &heading, int letters, const QString &expression, QChar type = u'C',
                            bool total = false, bool amount = false, const QString &attributes = QString())
{
    ListColumnDefinition definition;
    definition.heading = heading;
    definition.letters = letters;
    definition.expression = expression;
    definition.type = type;
    definition.total = total;
    definition.amount = amount;
    definition.attributes = attributes;
    return definition;
}

// Three members of a small club, one with letters outside Latin-1.
TablePrintData members()
{
    // Column names that Tabel.X expressions and FormatVeld read. Amounts are Money in cents: row 0
    // has 1234.50, row 1 has 0 and row 2 has 25.50, so the total is 1260.00.
    TablePrintData data(
        {"NAAM", "VOORLETTERS", "TUSSENVOEGSEL", "STRAAT", "NUMMER", "POSTCODE", "PLAATS", "CONTRIBUTIE"});
    data.addRow({"Jansen", "J.", "van", "Dorpsstraat", "12 a", "1234 AB", "Utrecht",
                 QVariant::fromValue(Money::fromCents(123450))});
    data.addRow({"Şahin", "Ö.", "", "Kade", "3", "9999 ZZ", "Zwolle", QVariant::fromValue(Money::fromCents(0))});
    data.addRow(
        {"Ørsted", "K.", "", "Laan", "100", "5611 XX", "Eindhoven", QVariant::fromValue(Money::fromCents(2550))});
    return data;
}

QList<ListColumnDefinition> memberColumns()
{
    // Counter, name, place and a totalled amount column; the counter gives "   1" for the first
    // row.
    return {column("Nr", 4, "GetTeller()", u'N'), column("Naam", 30, "FormatVeld(\"A\")"),
            column("Plaats", 15, "Tabel.PLAATS"), column("Contributie", 8, "Tabel.CONTRIBUTIE", u'N', true, true)};
}

// Width and height are in hundredths of a cm. Every sheet gets a 0.5 cm left margin, a 1.0 cm top
// margin, 0.3 cm between lanes and no gap between rows.
EtiketIndeling sheet(int lanes, int rows, int width, int height)
{
    EtiketIndeling geometry;
    geometry.lanes = quint16(lanes);
    geometry.rows = quint16(rows);
    geometry.labelWidth = width;
    geometry.labelHeight = height;
    geometry.leftMargin = 50;
    geometry.topMargin = 100;
    geometry.horizontalGap = 30;
    geometry.verticalGap = 0;
    return geometry;
}

// Initials first, street and number, then postcode and place; with withKix a fourth line holds the
// Kix text with attribute "K".
QList<LabelFieldDefinition> addressLines(bool withKix)
{
    QList<LabelFieldDefinition> lines{
        {1, 1, 35, "FormatVeld(\"B\")", ""}, {2, 1, 35, "FormatVeld(\"D\")", ""}, {3, 1, 27, "FormatVeld(\"E\")", ""}};
    if (withKix)
        lines << LabelFieldDefinition{4, 1, 18, "FormatVeld(\"F\")", "K"};
    return lines;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void listPutsEachValueInItsColumn();
    void listShrinksTheFontUntilTheColumnsFit_data();
    void listShrinksTheFontUntilTheColumnsFit();
    void trialPagePrintsOnePageWithoutTotals();
    void listBreaksPagesAboveTheFooter();
    void labelsFillTheSheetAcrossThenDown();
    void labelsStartAtTheChosenPosition();
    void manyLinesOnALowLabelCompressTheLineHeight();
    void labelSheetWiderThanThePageIsRefusedAndLeavesNoFile();
    void expressionsGiveTheirValues_data();
    void expressionsGiveTheirValues();
    void kixTextAndBars_data();
    void kixTextAndBars();
    void acceptgiroPlacesAmountsAccountAndAddress();
    void acceptgiroAccountTexts_data();
    void acceptgiroAccountTexts();
    void receiptsUseTwoSheetsForSix();
    void combinedFormsPutTheAcceptgiroUnderTheInvoice();
    void balanceClosesWithResultAndGrandTotal();
    void vatOverviewEndsWithTheAmountToPay();
    void pdfOfEachKindReadsBackWithPdftotext();
    void letterFileThatIsMissingIsRefused();
};

void TestPrinting::listPutsEachValueInItsColumn()
{
    const TablePrintData data = members();
    ListJobOptions options;
    options.title = "ADRESLIJST";
    options.clubName = "Hockeyclub De Stok";
    options.printDate = QDate(2027, 3, 1);
    ListJob job(memberColumns(), data, options);
    RecordingBackend recording;
    const PrintResult result = job.run(recording, PageArea::a4(false), nullptr);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.records, 3);
    QCOMPARE(recording.pageCount(), 1);
    // 14 pt is the size kept when the columns fit without shrinking.
    QCOMPARE(job.fontSize(), 14.0);

    const QList<ListColumn> &columns = job.printedColumns();
    QCOMPARE(columns.size(), 4);
    // A totalled column is widened for the separators: 8 + 2 + (8 - 4) div 3.
    QCOMPARE(columns[3].width, 11);
    // The list is centred on the page.
    const double width = columns.last().x + columns.last().cellWidth - columns.first().x;
    QVERIFY(qAbs(columns.first().x - (21.0 - width) / 2) < 0.001);

    const CanvasText *jansen = recording.find("Jansen, J. van");
    QVERIFY(jansen);
    QCOMPARE(jansen->x, columns[1].x);
    // The list prints in Courier New, a font whose letters all have the same width.
    QCOMPARE(jansen->font.family, QString("Courier New"));
    const CanvasText *city = recording.find("Utrecht");
    QVERIFY(city);
    QCOMPARE(city->x, columns[2].x);
    QCOMPARE(city->top, jansen->top);
    // Amounts are right aligned in their column; an amount of 0 prints nothing.
    const CanvasText *amount = recording.find("1.234,50", true);
    QVERIFY(amount);
    // Padded to the totalled column's width of 11: "1.234,50" is 8 characters, plus 3 spaces.
    QCOMPARE(amount->text, QString("   1.234,50"));
    for (const CanvasText &text : recording.texts())
        QVERIFY(text.text.trimmed() != "0,00");
    const CanvasText *sahin = recording.find("Şahin, Ö.");
    QVERIFY(sahin);
    QVERIFY(sahin->top > jansen->top);
    QVERIFY(recording.find("Ørsted, K."));
    // The counter of the first row, padded to the Nr column's width of 4.
    QVERIFY(recording.find("   1", false));

    const CanvasText *total = recording.find("Eindtotaal");
    QVERIFY(total);
    // 1.234,50 + 0 + 25,50, printed on the same line as "Eindtotaal".
    const CanvasText *sum = recording.find("   1.260,00");
    QVERIFY(sum);
    QCOMPARE(sum->top, total->top);
    QVERIFY(recording.find("Hockeyclub De Stok"));
    // The club name heads the page at 24 pt.
    QCOMPARE(recording.find("Hockeyclub De Stok")->font.size, 24.0);
    QVERIFY(recording.find("Pagina: 1"));
    QVERIFY(recording.find("Datum: 01-03-2027"));
}

void TestPrinting::listShrinksTheFontUntilTheColumnsFit_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("zeroMargins");
    // 40 letters fit at 14 pt; 120 letters shrink the font to 8 pt; 400 letters still do not fit
    // at the smallest size, 5 pt, so the margins drop to zero and the column starts at x 0.
    QTest::newRow("narrow") << 40 << 14.0 << false;
    QTest::newRow("wide") << 120 << 8.0 << false;
    QTest::newRow("wider than the paper at 5") << 400 << 5.0 << true;
}

void TestPrinting::listShrinksTheFontUntilTheColumnsFit()
{
    QFETCH(int, letters);
    QFETCH(double, size);
    QFETCH(bool, zeroMargins);
    const TablePrintData data = members();
    ListJob job({column("Naam", letters, "Tabel.NAAM")}, data, {});
    RecordingBackend recording;
    QVERIFY(job.run(recording, PageArea::a4(false), nullptr).ok());
    QCOMPARE(job.fontSize(), size);
    if (zeroMargins)
        QCOMPARE(job.printedColumns().first().x, 0.0);
    else
        QVERIFY(job.printedColumns().first().cellWidth <= 21.0);
}

// 300 rows of 10,00: the trial page stops after one page, without totals. The whole list runs over
// several pages and ends with 300 x 10,00 = 3.000,00 and the last page number.
void TestPrinting::trialPagePrintsOnePageWithoutTotals()
{
    TablePrintData data({"NAAM", "CONTRIBUTIE"});
    for (int i = 0; i < 300; ++i)
        data.addRow({QString("Lid %1").arg(i), QVariant::fromValue(Money::fromCents(1000))});
    const QList<ListColumnDefinition> columns{column("Naam", 20, "Tabel.NAAM"),
                                              column("Bedrag", 8, "Tabel.CONTRIBUTIE", u'N', true, true)};
    ListJobOptions options;
    options.trialPage = true;
    ListJob trial(columns, data, options);
    RecordingBackend recording;
    const PrintResult result = trial.run(recording, PageArea::a4(false), nullptr);
    QVERIFY(result.ok());
    QCOMPARE(recording.pageCount(), 1);
    QVERIFY(result.records < 300);
    QVERIFY(!recording.find("Eindtotaal"));

    ListJob whole(columns, data, {});
    RecordingBackend all;
    QCOMPARE(whole.run(all, PageArea::a4(false), nullptr).records, 300);
    QVERIFY(all.pageCount() > 1);
    QVERIFY(all.find("Eindtotaal"));
    QVERIFY(all.find("   3.000,00"));
    QVERIFY(all.find(QString("Pagina: %1").arg(all.pageCount())));
}

// The bottom of each row (its top plus the font size times 0.0353 cm per point) must stay above
// 29.7 - 2.0 = 27.7 cm; 0.001 allows for rounding.
void TestPrinting::listBreaksPagesAboveTheFooter()
{
    TablePrintData data({"NAAM"});
    for (int i = 0; i < 200; ++i)
        data.addRow({QString("Lid %1").arg(i)});
    ListJob job({column("Naam", 20, "Tabel.NAAM")}, data, {});
    RecordingBackend recording;
    QVERIFY(job.run(recording, PageArea::a4(false), nullptr).ok());
    for (const CanvasText &text : recording.texts())
        if (text.text.startsWith("Lid"))
            QVERIFY2(text.top + job.fontSize() * 0.0353 <= 29.7 - 2.0 + 0.001, qPrintable(text.text));
    // Every member once, in order, across the pages.
    int expected = 0;
    // Recorded texts are compared in order, so a row that is lost, doubled or moved at a page
    // break fails.
    for (const CanvasText &text : recording.texts())
        if (text.text.startsWith("Lid"))
            QCOMPARE(text.text, QString("Lid %1").arg(expected++));
    QCOMPARE(expected, 200);
}

void TestPrinting::labelsFillTheSheetAcrossThenDown()
{
    TablePrintData data = members();
    for (int i = 0; i < 27; ++i)
        data.addRow({QString("Lid%1").arg(i), "A.", "", "Weg", "1", "1234 AB", "Ede", {}});
    const EtiketIndeling geometry = sheet(3, 7, 630, 370);
    LabelJob job(geometry, addressLines(false), data, {});
    RecordingBackend recording;
    const PrintResult result = job.run(recording, PageArea::a4(false), nullptr);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.records, 30);
    QCOMPARE(recording.pageCount(), 2); // 21 on the first sheet, 9 on the second

    const CanvasText *first = recording.find("J. van Jansen");
    QVERIFY(first);
    // The first label: the 0.5 cm left margin plus 0.2 cm from the label's edge to its text.
    QCOMPARE(first->x, 0.5 + 0.2);
    const CanvasText *second = recording.find("Ö. Şahin");
    QVERIFY(second);
    QCOMPARE(second->x, 0.5 + 6.3 + 0.3 + 0.2);
    QCOMPARE(second->top, first->top);
    const CanvasText *fourth = recording.find("A. Lid0");
    QVERIFY(fourth);
    QCOMPARE(fourth->x, first->x);
    // The fourth label opens the second row: the same x, exactly 3.7 cm lower, because there is no
    // vertical gap.
    QVERIFY(qAbs(fourth->top - first->top - 3.7) < 1e-9);
    // Each label's lines are centred vertically on the label.
    const double lines = 3 * job.lineHeight();
    // Top margin 1.0 plus half the room left over by three lines on a 3.7 cm label, less 0.1.
    QVERIFY(qAbs(first->top - (1.0 + (3.7 - lines) / 2 - 0.1)) < 1e-9);
    QCOMPARE(recording.find("Dorpsstraat 12 a")->top, first->top + job.lineHeight());
    // Lid24 is record 3 + 24 + 1 = 28; the first sheet holds records 1 to 21.
    QCOMPARE(recording.find("A. Lid24")->page, 2);
    // Without withFrames no shapes are drawn.
    QVERIFY(recording.shapes().isEmpty());
}

void TestPrinting::labelsStartAtTheChosenPosition()
{
    const TablePrintData data = members();
    LabelJobOptions options;
    options.startPosition = 5;
    options.withFrames = true;
    LabelJob job(sheet(3, 7, 630, 370), addressLines(false), data, options);
    RecordingBackend recording;
    QVERIFY(job.run(recording, PageArea::a4(false), nullptr).ok());
    // labelOrigin counts from 0, so position 5 is index 4: on three lanes, the middle label of the
    // second row.
    const QPointF fifth = job.labelOrigin(4);
    QCOMPARE(recording.find("J. van Jansen")->x, fifth.x() + 0.2);
    QVERIFY(recording.find("J. van Jansen")->top > fifth.y());
    // Three members fill positions 5 to 7, each with one frame.
    QCOMPARE(recording.shapes().size(), 3); // one frame per label
    QCOMPARE(recording.shapes().first().rect, QRectF(fifth, QSizeF(6.3, 3.7)));
}

void TestPrinting::manyLinesOnALowLabelCompressTheLineHeight()
{
    const TablePrintData data = members();
    QList<LabelFieldDefinition> lines;
    for (int regel = 1; regel <= 12; ++regel)
        lines << LabelFieldDefinition{regel, 1, 20, "Tabel.NAAM", ""};
    // Two lanes of 9.9 cm, with labels 3.5 cm high.
    LabelJob job(sheet(2, 8, 990, 350), lines, data, {});
    RecordingBackend recording;
    QVERIFY(job.run(recording, PageArea::a4(false), nullptr).ok());
    // Twelve lines would not fit at the normal line height, so each line gets 3.5 / 12 cm.
    QVERIFY(qAbs(job.lineHeight() - 3.5 / 12) < 1e-9);
}

void TestPrinting::labelSheetWiderThanThePageIsRefusedAndLeavesNoFile()
{
    const TablePrintData data = members();
    // 0.5 + 4 x 6.3 + 3 x 0.3 = 26.6 cm, wider than the 21 cm page.
    LabelJob job(sheet(4, 7, 630, 370), addressLines(false), data, {});
    QTemporaryDir folder;
    const QString file = folder.filePath("etiketten.pdf");
    const PrintResult result = PrintToPdf(job, file);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains("passen niet naast elkaar"), qPrintable(result.error));
    // The refused PDF job leaves no file behind.
    QVERIFY(!QFile::exists(file));

    // A printer that cannot print the sheet's edges refuses it as well.
    LabelJob fits(sheet(3, 7, 630, 370), addressLines(false), data, {});
    PageArea printer = PageArea::a4(false);
    // A 0.6 cm strip the printer cannot reach is wider than the sheet's 0.5 cm left margin.
    printer.unprintableLeft = 0.6;
    RecordingBackend recording;
    const PrintResult outside = fits.run(recording, printer, nullptr);
    QVERIFY(outside.error.contains("buiten het afdrukbare gebied"));
}

void TestPrinting::expressionsGiveTheirValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("amount");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::newRow("field") << "Tabel.PLAATS" << false << 0 << "Utrecht";
    QTest::newRow("field in lower case") << "tabel.plaats" << false << 1 << "Zwolle";
    QTest::newRow("amount") << "Tabel.CONTRIBUTIE" << true << 0 << "1.234,50";
    QTest::newRow("amount of 0 is empty") << "Tabel.CONTRIBUTIE" << true << 1 << "";
    QTest::newRow("fixed text") << "\"Lid\"" << false << 0 << "Lid";
    // Only the outer quotes mark the fixed text; the inner quote is kept.
    QTest::newRow("fixed text with a quote") << "\"12\" scherm\"" << false << 0 << "12\" scherm";
    QTest::newRow("blanks") << "Space(60)" << false << 0 << "";
    // The counter value is the third argument given to evaluate, here 7.
    QTest::newRow("counter") << "GETTELLER()" << false << 2 << "7";
    QTest::newRow("name first") << "FormatVeld(\"A\")" << false << 0 << "Jansen, J. van";
    QTest::newRow("initials first") << "FormatVeld(\"B\")" << false << 0 << "J. van Jansen";
    QTest::newRow("address") << "FormatVeld(\"D\")" << false << 0 << "Dorpsstraat 12 a";
    QTest::newRow("postcode and place") << "FormatVeld(\"E\")" << false << 2 << "5611 XX Eindhoven";
    // For Jansen: postcode without its space, house number 12, then "X", the addition "A" and a
    // trailing blank.
    QTest::newRow("kix") << "FormatVeld(\"F\")" << false << 0 << "1234AB12XA ";
    QTest::newRow("missing field") << "Tabel.GEEN" << false << 0 << "";
}

void TestPrinting::expressionsGiveTheirValues()
{
    QFETCH(QString, expression);
    QFETCH(bool, amount);
    QFETCH(int, row);
    QFETCH(QString, value);
    const TablePrintData data = members();
    const FieldEvaluator evaluator(data);
    // The row indexes members(); the 7 is what GetTeller() returns.
    QCOMPARE(evaluator.evaluate(FieldExpression::parse(expression, amount), row, 7), value);
}

void TestPrinting::kixTextAndBars_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("text");
    QTest::newRow("addition") << "1234 AB"
                              << "12 a" << false << "1234AB12XA ";
    QTest::newRow("no postcode") << ""
                                 << "12" << false << "";
    QTest::newRow("foreign") << "B-1000"
                             << "12" << false << "";
    // The 13-digit number is cut to 12 digits, and the text ends in two blanks.
    QTest::newRow("long number cut") << "1234AB"
                                     << "1234567890123" << false << "1234AB123456789012  ";
    // On a narrow label only six digits of the number are kept.
    QTest::newRow("narrow label") << "1234AB"
                                  << "1234567890" << true << "1234AB123456 ";
}

void TestPrinting::kixTextAndBars()
{
    QFETCH(QString, postcode);
    QFETCH(QString, number);
    QFETCH(bool, narrow);
    QFETCH(QString, text);
    QCOMPARE(KixText(postcode, number, narrow), text);
    // Four bars per character, not counting blanks: "1234AB12XA " has 10 characters, so 40 bars.
    QCOMPARE(KixBarsOf(text).size(), text.trimmed().size() * 4);
    // "0" reaches up and down with its first two bars; "7" with its first and third.
    const QList<KixBar> zero = KixBarsOf("0");
    QCOMPARE(zero, (QList<KixBar>{{true, true}, {true, true}, {false, false}, {false, false}}));
    const QList<KixBar> seven = KixBarsOf("7");
    QCOMPARE(seven, (QList<KixBar>{{true, true}, {false, false}, {true, true}, {false, false}}));
    // Every character has two bars that reach up and two that reach down.
    int up = 0, down = 0;
    for (const KixBar &bar : KixBarsOf("K")) {
        up += bar.ascender;
        down += bar.descender;
    }
    QCOMPARE(up, 2);
    QCOMPARE(down, 2);
}

void TestPrinting::acceptgiroPlacesAmountsAccountAndAddress()
{
    PaymentFormRow bank;
    bank.name = "J. van Jansen";
    bank.address = "Dorpsstraat 12 a";
    bank.postcode = "1234 AB";
    bank.city = "Utrecht";
    bank.houseNumber = "12 a";
    bank.description = "Contributie 2027";
    bank.reference = "1234567890123456";
    bank.account = "0123456789";
    bank.amount = Money::fromCents(123450);
    bank.vat = Money::fromCents(2100);
    bank.processedBefore = true;
    // The postal form is a copy of the bank form with a postal account and a foreign country.
    PaymentFormRow postal = bank;
    postal.name = "K. Ørsted";
    postal.account = "P0012345";
    postal.country = "DENEMARKEN";
    PaymentFormRow gift = bank;
    // An empty Money makes this a form without an amount, which carries the job's own texts.
    gift.amount = Money();
    gift.name = "A. Gever";
    AcceptgiroOptions options;
    options.text1 = "Gift";
    options.text2 = "Vrijwillige bijdrage";
    options.dateText = "01-03-2027";
    options.reminders = true;
    options.withKix = true;
    // The correction of 0.3 cm is added to the top of every text.
    options.verticalCorrection = 0.3;
    // Four forms, three to a sheet: the first page holds bank, postal and gift, and the second
    // holds the second bank form.
    AcceptgiroJob job({bank, postal, gift, bank}, options);
    RecordingBackend recording;
    // The job gives its own paper size, which is used here as the page area.
    const PageArea paper{*job.paperSize()};
    const PrintResult result = job.run(recording, paper, nullptr);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(recording.pageCount(), 2); // three forms to a sheet

    // Six lines to the inch: 2.54 / 6 cm.
    const double line = 2.54 / 6;
    const QList<CanvasText> first = recording.textsOnPage(1);
    // Returns the occurrence of text after skipping the first skip matches, searching all pages in
    // recorded order.
    const auto on = [&](const QString &text, int skip = 0) -> const CanvasText * {
        for (const CanvasText &item : recording.texts())
            if (item.text == text && skip-- == 0)
                return &item;
        return nullptr;
    };
    // The description with "Herinnering" added because reminders are on, and the VAT of 2100 cents
    // shown as 21,00.
    const CanvasText *text2 = on("Contributie 2027 - Herinnering - BTW 21,00");
    QVERIFY(text2);
    QCOMPARE(text2->x, 10.0);
    QVERIFY(qAbs(text2->top - (0.3 + 2 * line)) < 1e-9);
    const CanvasText *euros = on("1.234");
    // 1234.50 is split into euros "1.234" and cents "50", and each amount is printed in two places
    // on the form.
    QVERIFY(euros);
    QCOMPARE(euros->x, 7.3);
    QCOMPARE(euros->align, TextAlign::Right);
    QVERIFY(qAbs(euros->top - (0.3 + 5 * line)) < 1e-9);
    const CanvasText *smallEuros = on("1.234", 1);
    QCOMPARE(smallEuros->x, 2.1);
    QVERIFY(qAbs(smallEuros->top - (0.3 + 8 * line)) < 1e-9);
    const CanvasText *cents = on("50");
    QCOMPARE(cents->x, 9.0);
    // The bank account loses its leading zero and is grouped 2.2.2.3.
    const CanvasText *account = on("12.34.56.789");
    QVERIFY(account);
    QCOMPARE(account->x, 5.0);
    QCOMPARE(account->align, TextAlign::Left);
    const CanvasText *name = on("J. van Jansen");
    QCOMPARE(name->x, 5.5);
    QVERIFY(qAbs(name->top - (0.3 + 11 * line)) < 1e-9);
    QVERIFY(on("1234 AB  Utrecht"));
    QCOMPARE(on("Datum: 01-03-2027")->x, 15.5);

    // The postal account without its leading zeros, right aligned at 10.
    const CanvasText *giro = on("12345");
    QVERIFY(giro);
    QCOMPARE(giro->x, 10.0);
    QCOMPARE(giro->align, TextAlign::Right);
    // The second form starts one AcceptgiroFormHeight below the first.
    QVERIFY(qAbs(giro->top - (0.3 + AcceptgiroFormHeight + 8 * line)) < 1e-9);
    QVERIFY(on("DENEMARKEN"));

    // A form of 0.00: no amount, the job's own texts.
    QVERIFY(on("Vrijwillige bijdrage"));
    QCOMPARE(on("Gift")->x, 3.5);
    int amountTexts = 0;
    for (const CanvasText &item : first)
        if (item.text == "1.234")
            ++amountTexts;
    // The gift form prints no amount, so only the bank and postal forms count.
    QCOMPARE(amountTexts, 4); // the two filled forms of the first sheet, twice each

    // The Kix code of the bank form is drawn as bars: 10 characters of 4.
    int bars = 0;
    for (const CanvasShape &shape : recording.shapes())
        if (shape.page == 1 && shape.filled)
            ++bars;
    QCOMPARE(bars, 2 * 40); // the first and the third form (the second shows its country)
}

void TestPrinting::acceptgiroAccountTexts_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("postal");
    QTest::newRow("bank") << "0123456789"
                          << "12.34.56.789" << false;
    QTest::newRow("postal") << "P0000123"
                            << "123" << true;
    QTest::newRow("postal lower case") << "p1234567"
                                       << "1234567" << true;
}

void TestPrinting::acceptgiroAccountTexts()
{
    QFETCH(QString, account);
    QFETCH(QString, text);
    QFETCH(bool, postal);
    // Starts from the opposite value, so the check proves AccountText writes the flag in both
    // directions.
    bool isPostal = !postal;
    QCOMPARE(AcceptgiroJob::AccountText(account, &isPostal), text);
    QCOMPARE(isPostal, postal);
    // 5 cents gives euros "0" and cents "05"; an empty amount gives an empty pair.
    QCOMPARE(AcceptgiroJob::EurosAndCents(Money::fromCents(5)), (QPair<QString, QString>("0", "05")));
    QCOMPARE(AcceptgiroJob::EurosAndCents(Money()), (QPair<QString, QString>()));
}

void TestPrinting::receiptsUseTwoSheetsForSix()
{
    PaymentFormRow row;
    row.name = "J. van Jansen";
    row.amount = Money::fromCents(123450);
    row.description = "Contributie";
    ReceiptOptions options;
    options.reason = "Contributie 2027";
    options.clubName = "Hockeyclub De Stok";
    // Six equal receipts: four fit on the first sheet and two on the second.
    ReceiptJob job(QList<PaymentFormRow>(6, row), options);
    RecordingBackend recording;
    const PrintResult result = job.run(recording, PageArea::a4(false), nullptr);
    QVERIFY(result.ok());
    QCOMPARE(recording.pageCount(), 2);
    QCOMPARE(recording.find("Nummer 5")->page, 2);
    QCOMPARE(recording.find("Nummer 4")->page, 1);
    // The fourth receipt lies below three receipt heights.
    QVERIFY(recording.find("Nummer 4")->top > 3 * ReceiptHeight);
    QVERIFY(recording.find("Bedrag 1.234,50"));
    QCOMPARE(recording.find("K W I T A N T I E")->font.size, 15.0);
    // The last line of a receipt stays on its own 7 cm.
    for (const CanvasText &text : recording.texts())
        if (text.text == "Handtekening")
            QVERIFY(std::fmod(text.top, ReceiptHeight) < ReceiptHeight - 0.4);
}

void TestPrinting::combinedFormsPutTheAcceptgiroUnderTheInvoice()
{
    CombinedFormRow invoice;
    invoice.payment.name = "J. van Jansen";
    invoice.payment.address = "Dorpsstraat 12 a";
    invoice.payment.postcode = "1234 AB";
    invoice.payment.city = "Utrecht";
    invoice.payment.description = "Contributie 2027";
    invoice.payment.amount = Money::fromCents(15000);
    // 125,00 + 25,00 makes the invoice's 150,00; 50,00 of it is paid, which leaves 100,00 open.
    invoice.lines = {{"Contributie", Money::fromCents(12500), Money()}, {"Inschrijfgeld", Money::fromCents(2500), {}}};
    invoice.paid = Money::fromCents(5000);
    CombinedFormRow donation = invoice;
    donation.payment.amount = Money();
    donation.payment.name = "A. Gever";
    CombinedFormOptions options;
    options.clubName = "Hockeyclub De Stok";
    options.freeText = {"Beste leden,", "Hierbij de nota voor het nieuwe seizoen."};
    CombinedFormJob job({invoice, donation}, options);
    RecordingBackend recording;
    QVERIFY(job.run(recording, PageArea::a4(false), nullptr).ok());
    QCOMPARE(recording.pageCount(), 2);
    // Layout positions are in hundredths of a cm, hence the divisions by 100.0.
    const CombiLayout &layout = options.invoiceLayout;
    const CanvasText *name = recording.find("J. van Jansen");
    QVERIFY(name);
    QCOMPARE(name->x, layout.nawLeft / 100.0);
    QCOMPARE(name->top, layout.nawTop / 100.0);
    QCOMPARE(recording.find("Beste leden,")->top, layout.textTop / 100.0);
    QCOMPARE(recording.find("Contributie")->top, layout.detailTop / 100.0);
    QVERIFY(recording.find("Openstaand: 100,00"));
    QVERIFY(recording.find("Bedrag: 150,00"));
    QVERIFY(recording.find("Betaald: 50,00"));
    // The acceptgiro fills the bottom 10.16 cm: its address block is there.
    int names = 0;
    for (const CanvasText &text : recording.textsOnPage(1))
        if (text.text == "J. van Jansen" && text.top > 29.7 - AcceptgiroFormHeight)
            ++names;
    QCOMPARE(names, 1);
    // A donation form has no invoice lines.
    for (const CanvasText &text : recording.textsOnPage(2))
        QVERIFY(!text.text.startsWith("Openstaand"));

    // Letters leave out the acceptgiro part and place the details by letterLayout.
    options.letters = true;
    CombinedFormJob letters({invoice}, options);
    RecordingBackend letterRecording;
    QVERIFY(letters.run(letterRecording, PageArea::a4(false), nullptr).ok());
    for (const CanvasText &text : letterRecording.texts())
        QVERIFY(text.top < 29.7 - AcceptgiroFormHeight || text.text != "J. van Jansen");
    QCOMPARE(letterRecording.find("Contributie")->top, options.letterLayout.detailTop / 100.0);
}

void TestPrinting::balanceClosesWithResultAndGrandTotal()
{
    // Debit 1.000,00 against credit 800,00.
    QList<AccountTotalsRow> accounts{
        {"100", "Kas", "B", "1", Money::fromCents(100000), Money()},
        {"200", "Eigen vermogen", "B", "2", Money(), Money::fromCents(80000)},
    };
    const QList<ListColumnDefinition> columns{column("Rekening", 45, "Tabel.OMSCHR"),
                                              column("Debet", 12, "Tabel.DEBET", u'N', true, true),
                                              column("Credit", 12, "Tabel.KREDIT", u'N', true, true)};
    BookkeepingReportOptions options;
    BookkeepingReportPrint balance(BookkeepingReport::Balance, columns, BalanceData(accounts), options);
    RecordingBackend recording;
    QVERIFY(balance.job().run(recording, PageArea::a4(false), nullptr).ok());
    const QList<ListColumn> &printed = balance.job().printedColumns();
    const CanvasText *result = recording.find("Resultaat");
    QVERIFY(result);
    const CanvasText *amount = recording.find("200,00", true);
    QVERIFY(amount);
    // The 200,00 difference is printed on the "Resultaat" line in the credit column, and the grand
    // totals then both read 1.000,00.
    QCOMPARE(amount->top, result->top);
    QCOMPARE(amount->x, printed[2].x); // the credit column
    const CanvasText *grand = recording.find("Totaal generaal");
    QVERIFY(grand);
    int thousands = 0;
    for (const CanvasText &text : recording.texts())
        if (text.top == grand->top && text.text.trimmed() == "1.000,00")
            ++thousands;
    QCOMPARE(thousands, 2);

    // The profit and loss account puts credit minus debit in the debit column.
    BookkeepingReportPrint loss(BookkeepingReport::ProfitAndLoss, columns, BalanceData(accounts), options);
    RecordingBackend lossRecording;
    QVERIFY(loss.job().run(lossRecording, PageArea::a4(false), nullptr).ok());
    const CanvasText *negative = lossRecording.find("-200,00", true);
    QVERIFY(negative);
    QCOMPARE(negative->x, printed[1].x);
    const CanvasText *lossGrand = lossRecording.find("Totaal generaal");
    int eights = 0;
    for (const CanvasText &text : lossRecording.texts())
        if (text.top == lossGrand->top && text.text.trimmed() == "800,00")
            ++eights;
    QCOMPARE(eights, 2);
}

void TestPrinting::vatOverviewEndsWithTheAmountToPay()
{
    QList<VatOverviewRow> rows{
        {1, "Hoog", Money::fromCents(2100), Money::fromCents(100000), Money::fromCents(21000), Money()},
        {2, "Voorheffing", Money(), Money(), Money(), Money::fromCents(5000)}};
    const QList<ListColumnDefinition> columns{column("Code", 4, "Tabel.CODE", u'N'),
                                              column("Omschrijving", 30, "Tabel.OMSCHR"),
                                              column("Omzet", 10, "Tabel.GRONDSLAG", u'N', true, true),
                                              column("BTW omzet", 10, "Tabel.BTW_OMZET", u'N', true, true),
                                              column("Voorheffing", 10, "Tabel.BTW_KOSTEN", u'N', true, true)};
    BookkeepingReportPrint vat(BookkeepingReport::VatOverview, columns, VatData(rows), {});
    RecordingBackend recording;
    QVERIFY(vat.job().run(recording, PageArea::a4(false), nullptr).ok());
    // VAT on turnover 210,00 minus the input VAT of 50,00 leaves 160,00 to pay.
    const CanvasText *pay = recording.find("Te betalen");
    QVERIFY(pay);
    const CanvasText *amount = recording.find("160,00", true);
    QVERIFY(amount);
    QCOMPARE(amount->top, pay->top);
    QVERIFY(recording.find("BTW op omzet"));
    QVERIFY(recording.find("Voorheffing"));
}

void TestPrinting::pdfOfEachKindReadsBackWithPdftotext()
{
    QTemporaryDir folder;
    const TablePrintData data = members();

    ListJobOptions listOptions;
    listOptions.title = "ADRESLIJST";
    listOptions.clubName = "Hockeyclub De Stok";
    ListJob list(memberColumns(), data, listOptions);
    const QString listFile = folder.filePath("lijst.pdf");
    QVERIFY(PrintToPdf(list, listFile).ok());
    const QString listText = PdfText(listFile);
    // The same texts that the recording shows must survive into the PDF, including the letters
    // outside Latin-1.
    for (const QString expected :
         {"Hockeyclub De Stok", "Jansen, J. van", "Şahin, Ö.", "Ørsted, K.", "1.234,50", "Eindtotaal", "1.260,00"})
        QVERIFY2(listText.contains(expected), qPrintable(expected + " not in:\n" + listText));

    LabelJob labels(sheet(3, 7, 630, 370), addressLines(true), data, {});
    const QString labelFile = folder.filePath("etiketten.pdf");
    QVERIFY(PrintToPdf(labels, labelFile).ok());
    const QString labelText = PdfText(labelFile);
    for (const QString expected : {"J. van Jansen", "Dorpsstraat 12 a", "1234 AB Utrecht", "Ö. Şahin"})
        QVERIFY2(labelText.contains(expected), qPrintable(expected + " not in:\n" + labelText));

    PaymentFormRow row;
    row.name = "K. Ørsted";
    row.description = "Contributie 2027";
    row.reference = "5000123456789012";
    row.account = "P0012345";
    row.amount = Money::fromCents(4250);
    AcceptgiroJob giro({row}, {});
    const QString giroFile = folder.filePath("acceptgiro.pdf");
    QVERIFY(PrintToPdf(giro, giroFile).ok());
    const QString giroText = PdfText(giroFile);
    // "12345" is P0012345 without its leading zeros, and "42" is the euro part of 42,50.
    for (const QString expected : {"K. Ørsted", "Contributie 2027", "12345", "42"})
        QVERIFY2(giroText.contains(expected), qPrintable(expected + " not in:\n" + giroText));

    QList<AccountTotalsRow> accounts{{"100", "Kas", "B", "1", Money::fromCents(100000), Money()},
                                     {"200", "Eigen vermogen", "B", "2", Money(), Money::fromCents(80000)}};
    BookkeepingReportPrint balance(BookkeepingReport::Balance,
                                   {column("Rekening", 45, "Tabel.OMSCHR"),
                                    column("Debet", 12, "Tabel.DEBET", u'N', true, true),
                                    column("Credit", 12, "Tabel.KREDIT", u'N', true, true)},
                                   BalanceData(accounts), {});
    const QString balanceFile = folder.filePath("balans.pdf");
    QVERIFY(PrintToPdf(balance.job(), balanceFile).ok());
    const QString balanceText = PdfText(balanceFile);
    for (const QString expected : {"100 Kas", "Resultaat", "200,00", "Totaal generaal", "1.000,00"})
        QVERIFY2(balanceText.contains(expected), qPrintable(expected + " not in:\n" + balanceText));
}

void TestPrinting::letterFileThatIsMissingIsRefused()
{
    QTemporaryDir folder;
    QString error;
    // A file that does not exist gives no lines and an error that names it.
    QVERIFY(!LetterJob::ReadLetterFile(folder.filePath("BRIEF.INC"), &error));
    QVERIFY(error.contains("BRIEF.INC"));

    QFile file(folder.filePath("BRIEF.INC"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CRLF line ends and a single byte for the euro sign, which must come back as "€".
    file.write("Geachte heer,\r\n\r\nHierbij het incassobestand van \x80 1.234,50.\r\n");
    file.close();
    const std::optional<QStringList> lines = LetterJob::ReadLetterFile(file.fileName(), &error);
    QVERIFY(lines);
    // Three CRLFs give three lines, the middle one empty; the last line end adds no extra line.
    QCOMPARE(lines->size(), 3);
    LetterJob letter(*lines);
    // A letter goes to the printer as two copies.
    QCOMPARE(letter.printerCopies(), 2);
    RecordingBackend recording;
    QVERIFY(letter.run(recording, PageArea::a4(false), nullptr).ok());
    const CanvasText *amount = recording.find("Hierbij het incassobestand van € 1.234,50.");
    QVERIFY(amount);
    QCOMPARE(amount->x, 3.0);
    // The letter starts 2.0 cm from the top, with its text 3.0 cm from the left.
    QCOMPARE(recording.find("Geachte heer,")->top, 2.0);
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
