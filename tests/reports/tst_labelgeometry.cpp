/*
 * Tests the label sheet arithmetic, in which every length is in hundredths of a centimetre, so an
 * A4 page is 2100 by 2970. The helpers a4 and sheet build a printer page with equal unprintable
 * margins and a label layout, which feed NewLabelGeometry, DeriveMargins and CheckLabelGeometry.
 * Further tests cover turning a QPageLayout in millimetres into a PrinterPage, the Dutch texts and
 * centimetre conversions, the Kix line rules and the preview scale. The test runs under
 * QTEST_GUILESS_MAIN, with a QCoreApplication only.
 */
#include "reports/LabelGeometry.h"

#include <QPageLayout>
#include <QPageSize>
#include <QTest>

// Registered so that the check result can be a QTest data column.
Q_DECLARE_METATYPE(LabelGeometryCheck::Result)

namespace {

// Landscape swaps the A4 width and height; the one margin value is applied to all four unprintable
// sides.
PrinterPage a4(bool landscape = false, int margin = 0)
{
    PrinterPage page;
    page.width = landscape ? 2970 : 2100;
    page.height = landscape ? 2100 : 2970;
    page.unprintableLeft = page.unprintableTop = page.unprintableRight = page.unprintableBottom = margin;
    return page;
}

// Only these eight fields are set; the right and bottom margins are left for DeriveMargins to
// compute.
EtiketIndeling sheet(int lanes, int rows, int width, int height, int hgap, int vgap, int left, int top)
{
    EtiketIndeling geometry;
    geometry.lanes = quint16(lanes);
    geometry.rows = quint16(rows);
    geometry.labelWidth = width;
    geometry.labelHeight = height;
    geometry.horizontalGap = hgap;
    geometry.verticalGap = vgap;
    geometry.leftMargin = left;
    geometry.topMargin = top;
    return geometry;
}

// Builds the aggregate in field order regel, volgnr, letters, expression.
LabelLine line(int regel, int volgnr, int letters, const QString &expression)
{
    return LabelLine{regel, volgnr, letters, expression};
}

} // namespace

class TestLabelGeometry : public QObject
{
    Q_OBJECT

private slots:
    void newSheetFillsThePrintableArea_data();
    void newSheetFillsThePrintableArea();
    void pageFromPageLayoutRoundsMarginsUp();
    void derivedMarginsNeedLanesAndRows();
    void checks_data();
    void checks();
    void outsidePrintableQuestion();
    void kixRules_data();
    void kixRules();
    void previewScale_data();
    void previewScale();
};

void TestLabelGeometry::newSheetFillsThePrintableArea_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fits");

    // 29.7 / 8 = 3.7125 rounds to 3.71.
    QTest::newRow("portrait without margins") << false << 0 << 2 << 8 << 1050 << 371 << true;
    // Landscape without margins: 29.7 / 3 = 9.90 and 21 / 5 = 4.20 divide exactly.
    QTest::newRow("landscape without margins") << true << 0 << 3 << 5 << 990 << 420 << true;
    // (21 - 2 x 0.43) / 2 = 10.07; (29.7 - 0.86) / 8 = 3.605 rounds to 3.61, so
    // that eight rows reach 0.04 cm into the printer's bottom margin.
    QTest::newRow("portrait with margins") << false << 43 << 2 << 8 << 1007 << 361 << false;
    // (29.7 - 0.86) / 3 = 9.613 gives 9.61; (21 - 0.86) / 5 = 4.028 rounds to 4.03, so 0.43 + 5 x
    // 4.03 = 20.58 passes the printable edge at 20.57 by 0.01 cm.
    QTest::newRow("landscape with margins") << true << 43 << 3 << 5 << 961 << 403 << false;
}

void TestLabelGeometry::newSheetFillsThePrintableArea()
{
    QFETCH(bool, landscape);
    QFETCH(int, margin);
    const PrinterPage page = a4(landscape, margin);
    // The new sheet's top and left margins equal the printer's unprintable margin and both gaps
    // are zero; only the rounding of the label height decides whether it fits.
    const EtiketIndeling geometry = NewLabelGeometry(page, landscape);
    QCOMPARE(geometry.landscape, landscape);
    QTEST(int(geometry.lanes), "lanes");
    QTEST(int(geometry.rows), "rows");
    QTEST(geometry.labelWidth, "width");
    QTEST(geometry.labelHeight, "height");
    QCOMPARE(geometry.topMargin, margin);
    QCOMPARE(geometry.leftMargin, margin);
    QCOMPARE(geometry.horizontalGap, 0);
    QCOMPARE(geometry.verticalGap, 0);
    QTEST(CheckLabelGeometry(geometry, page).result == LabelGeometryCheck::Result::Fits, "fits");
}

// Letter is 215.9 by 279.4 mm, giving 2159 by 2794; a 4.23 mm margin is 42.3 hundredths and rounds
// up to 43, while 4.2 mm is exactly 42. QMarginsF takes left, top, right, bottom.
void TestLabelGeometry::pageFromPageLayoutRoundsMarginsUp()
{
    const QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(4.23, 5, 4.2, 12.7),
                             QPageLayout::Millimeter);
    const PrinterPage page = PrinterPage::fromPageLayout(layout);
    QCOMPARE(page.width, 2159);
    QCOMPARE(page.height, 2794);
    QCOMPARE(page.unprintableLeft, 43);
    QCOMPARE(page.unprintableTop, 50);
    QCOMPARE(page.unprintableRight, 42);
    QCOMPARE(page.unprintableBottom, 127);

    const PrinterPage landscape = PrinterPage::fromPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter));
    QCOMPARE(landscape.width, 2970);
    QCOMPARE(landscape.height, 2100);
    // CurrentPrinterPage takes the orientation flag; the expected widths are those of A4 landscape
    // and portrait.
    QCOMPARE(CurrentPrinterPage(true).width, 2970);
    QCOMPARE(CurrentPrinterPage(false).width, 2100);
}

void TestLabelGeometry::derivedMarginsNeedLanesAndRows()
{
    // Three lanes of 700 fill 2100 exactly, giving a right margin of 0; eight rows of 371 make
    // 2968, leaving a bottom margin of 2970 - 2968 = 2.
    EtiketIndeling geometry = sheet(3, 8, 700, 371, 0, 0, 0, 0);
    QVERIFY(DeriveMargins(geometry, a4()));
    QCOMPARE(geometry.rightMargin, 0);
    QCOMPARE(geometry.bottomMargin, 2);
    EtiketIndeling empty = sheet(0, 8, 700, 371, 0, 0, 0, 0);
    empty.bottomMargin = 99;
    // With zero lanes the call returns false and leaves the existing bottom margin of 99
    // untouched.
    QVERIFY(!DeriveMargins(empty, a4()));
    QCOMPARE(empty.bottomMargin, 99);
}

void TestLabelGeometry::checks_data()
{
    using Result = LabelGeometryCheck::Result;
    QTest::addColumn<EtiketIndeling>("geometry");
    QTest::addColumn<int>("printerMargin");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QStringList>("sides");

    // 3 x 700 = 2100 wide and 2 + 8 x 371 = 2970 high, both exactly on the page edge.
    QTest::newRow("fits exactly") << sheet(3, 8, 700, 371, 0, 0, 0, 2) << 0 << Result::Fits << QStringList();
    // Three lanes of 7 cm, 1 cm gaps and a left margin of 1: 24 cm on 21.
    QTest::newRow("too wide") << sheet(3, 8, 700, 300, 100, 0, 100, 0) << 0 << Result::TooWide << QStringList();
    // A left margin of 1 plus 2100 of labels makes 2101, one hundredth past 2100.
    QTest::newRow("a hundredth too wide") << sheet(3, 8, 700, 300, 0, 0, 1, 0) << 0 << Result::TooWide << QStringList();
    // Eight rows of 371 already make 2968; the gaps of 1 between them push the height past 2970.
    QTest::newRow("too high") << sheet(2, 8, 1000, 371, 0, 1, 0, 0) << 0 << Result::TooHigh << QStringList();
    // 3 x 800 = 2400 and 9 x 371 = 3339 both overflow, and the width failure is the one reported.
    QTest::newRow("width before height") << sheet(3, 9, 800, 371, 0, 0, 0, 0) << 0 << Result::TooWide << QStringList();
    QTest::newRow("no lanes") << sheet(0, 8, 1000, 300, 0, 0, 0, 0) << 0 << Result::NoLanesOrRows << QStringList();
    QTest::newRow("no rows") << sheet(2, 0, 1000, 300, 0, 0, 0, 0) << 0 << Result::NoLanesOrRows << QStringList();
    // 50 + 2 x 1000 = 2050 and 50 + 8 x 355 = 2890 stay within the printable edges at 2050 and
    // 2920, so a margin equal to the printer's counts as inside.
    QTest::newRow("margins at the printer's")
        << sheet(2, 8, 1000, 355, 0, 0, 50, 50) << 50 << Result::Fits << QStringList();
    // Margins of 49 lie one hundredth inside the printer's 50 on top and left, while the right end
    // 2049 and bottom 2889 stay printable.
    QTest::newRow("top and left inside") << sheet(2, 8, 1000, 355, 0, 0, 49, 49) << 50 << Result::OutsidePrintable
                                         << QStringList{QStringLiteral("boven"), QStringLiteral("links")};
    // The labels still fit the page (2070 and 2970), so the result is OutsidePrintable rather than
    // a size failure: 2070 passes the right edge at 2050 and 2970 the bottom at 2920.
    QTest::newRow("bottom and right inside") << sheet(2, 8, 1010, 365, 0, 0, 50, 50) << 50 << Result::OutsidePrintable
                                             << QStringList{QStringLiteral("onder"), QStringLiteral("rechts")};
    // With a printer margin of 1, zero margins break top and left, and 2100 and 2970 break right
    // and bottom; the sides come in the order top, bottom, left, right.
    QTest::newRow("every side inside") << sheet(2, 10, 1050, 297, 0, 0, 0, 0) << 1 << Result::OutsidePrintable
                                       << QStringList{QStringLiteral("boven"), QStringLiteral("onder"),
                                                      QStringLiteral("links"), QStringLiteral("rechts")};
}

void TestLabelGeometry::checks()
{
    QFETCH(EtiketIndeling, geometry);
    QFETCH(int, printerMargin);
    const LabelGeometryCheck check = CheckLabelGeometry(geometry, a4(false, printerMargin));
    QTEST(check.result, "result");
    QTEST(check.sidesOutside, "sides");
}

void TestLabelGeometry::outsidePrintableQuestion()
{
    QCOMPARE(OutsidePrintableQuestion({QStringLiteral("boven"), QStringLiteral("rechts")}),
             QString("De etiketten vallen buiten het\nafdrukbare deel van een pagina\n(boven, rechts)\nToch opslaan"));
    // CentimetreText writes hundredths as centimetres with two decimals and a decimal comma, so 5
    // becomes "0,05".
    QCOMPARE(CentimetreText(2100), QString("21,00"));
    QCOMPARE(CentimetreText(371), QString("3,71"));
    QCOMPARE(CentimetreText(5), QString("0,05"));
    QCOMPARE(HundredthsFromCentimetres(3.71), 371);
    // 0.29 x 100 is 28.999999999999996 in double arithmetic, so truncating would give 28; the
    // expected 29 requires rounding.
    QCOMPARE(HundredthsFromCentimetres(0.29), 29);
}

// The failure column holds a message key and the reset column the indexes of lines whose width is
// set back to 18; in these rows the narrowest accepted label width is 550, and 549 fails with
// BaanTeSmal.
void TestLabelGeometry::kixRules_data()
{
    QTest::addColumn<QList<LabelLine>>("lines");
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QList<int>>("resetLines");

    const QString name = QStringLiteral("FormatVeld(\"B\")");
    const QString address = QStringLiteral("FormatVeld(\"D\")");
    QTest::newRow("no kix line") << QList<LabelLine>{line(1, 1, 35, name), line(1, 2, 35, address)} << 300 << QString()
                                 << QList<int>();
    QTest::newRow("kix alone, 18 wide") << QList<LabelLine>{line(1, 1, 35, name), line(2, 2, 18, KixExpression)} << 550
                                        << QString() << QList<int>();
    QTest::newRow("label too narrow") << QList<LabelLine>{line(1, 1, 35, name), line(2, 2, 20, KixExpression)} << 549
                                      << QString("BaanTeSmal") << QList<int>();
    // On a label 1050 wide, the 20-letter Kix line at index 1 is accepted but reported for reset
    // to 18.
    QTest::newRow("width set back") << QList<LabelLine>{line(1, 1, 35, name), line(2, 2, 20, KixExpression)} << 1050
                                    << QString() << QList<int>{1};
    QTest::newRow("shares its line") << QList<LabelLine>{line(1, 1, 35, name), line(1, 2, 18, KixExpression)} << 1050
                                     << QString("KixNotFree") << QList<int>();
    QTest::newRow("set back and shares its line")
        << QList<LabelLine>{line(3, 1, 20, KixExpression), line(3, 2, 5, address)} << 1050 << QString("KixNotFree")
        << QList<int>{0};
}

void TestLabelGeometry::kixRules()
{
    QFETCH(QList<LabelLine>, lines);
    QFETCH(int, labelWidth);
    const KixCheck check = CheckKixLines(lines, labelWidth);
    QTEST(check.failureKey, "failure");
    QList<int> reset;
    // Each reset pairs a line index with its old width, which must equal the width in the input
    // list.
    for (const auto &[index, oldLetters] : check.widthResets) {
        QCOMPARE(oldLetters, lines[index].letters);
        reset << index;
    }
    QTEST(reset, "resetLines");
    QCOMPARE(KixWidthResetText(20), QString("De Kix-code heeft een vaste lengte van 18 tekens.\nDat mag niet worden "
                                            "gewijzigd in 20 tekens.\nDit is hersteld"));
}

// The expected scales are not simply the smaller of the two ratios: four fifths has ratios 0.9 and
// about 0.857 yet expects 0.8, and a quarter has 0.3125 and about 0.265 yet expects 0.25; each
// expected value is 4 / n for a whole n, and a page that fits gives 1.0, never more.
void TestLabelGeometry::previewScale_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<double>("scale");

    QTest::newRow("fits at full size") << QSizeF(100, 140) << QSizeF(200, 200) << 1.0;
    QTest::newRow("fits exactly") << QSizeF(100, 140) << QSizeF(100, 140) << 1.0;
    QTest::newRow("four fifths") << QSizeF(100, 140) << QSizeF(90, 120) << 0.8;
    QTest::newRow("half") << QSizeF(800, 1130) << QSizeF(400, 600) << 0.5;
    QTest::newRow("a quarter") << QSizeF(800, 1130) << QSizeF(250, 300) << 4.0 / 16;
}

void TestLabelGeometry::previewScale()
{
    QFETCH(QSizeF, page);
    QFETCH(QSizeF, area);
    // QTEST compares the double scale with QCOMPARE's fuzzy floating-point comparison.
    QTEST(PreviewScale(page, area), "scale");
}

QTEST_GUILESS_MAIN(TestLabelGeometry)
#include "tst_labelgeometry.moc"
