#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>

class QPageLayout;

// Every length of a label sheet is a whole number of hundredths of a
// centimetre: the sheet is defined to 0.01 cm, and whole numbers compare
// without the surprises of binary fractions.

// The page of the chosen printer in one orientation: its size and the margins
// it cannot print on.
struct PrinterPage
{
    int width = 2100;
    int height = 2970;
    int unprintableLeft = 0;
    int unprintableTop = 0;
    int unprintableRight = 0;
    int unprintableBottom = 0;

    // The page and margins of a page layout; partial hundredths round up,
    // so that a margin never comes out smaller than the printer's.
    static PrinterPage fromPageLayout(const QPageLayout &layout);
};

// Where the page of the printer in use comes from. Until a printer is chosen
// the page is A4 without unprintable margins.
using PrinterPageSource = std::function<PrinterPage(bool landscape)>;
void SetPrinterPageSource(PrinterPageSource source);
PrinterPage CurrentPrinterPage(bool landscape);

// The geometry of a label sheet (all lengths in hundredths of a cm). The
// bottom and right margins are derived from the page.
struct EtiketIndeling
{
    int topMargin = 0;
    int leftMargin = 0;
    int bottomMargin = 0;
    int rightMargin = 0;
    int labelHeight = 0;
    int labelWidth = 0;
    int verticalGap = 0;
    int horizontalGap = 0;
    quint16 lanes = 0;
    quint16 rows = 0;
    bool landscape = false;

    bool operator==(const EtiketIndeling &) const = default;
};

// A new sheet for the page: margins at the printer's, 3 lanes of 5 rows in
// landscape or 2 of 8 in portrait, the labels filling the printable area.
EtiketIndeling NewLabelGeometry(const PrinterPage &page, bool landscape);

// Fills the bottom and right margins from the page. False, leaving them as
// they were, when there are no lanes or no rows.
bool DeriveMargins(EtiketIndeling &geometry, const PrinterPage &page);

// The outcome of the checks made before a sheet is saved, in the order they
// are made.
struct LabelGeometryCheck
{
    enum class Result { Fits, TooWide, TooHigh, NoLanesOrRows, OutsidePrintable };
    Result result = Result::Fits;
    // The sides whose margin is smaller than the printer's, in the order
    // "boven", "onder", "links", "rechts".
    QStringList sidesOutside;
};

LabelGeometryCheck CheckLabelGeometry(const EtiketIndeling &geometry, const PrinterPage &page);

// The question asked when labels fall outside the printable area, without
// its question mark.
QString OutsidePrintableQuestion(const QStringList &sides);

// "21,00": a length in hundredths of a cm as the user reads it.
QString CentimetreText(int hundredths);
// A length in hundredths of a cm as the NUMERIC(15,2) columns of a label
// definition hold it: "21.00".
QString StoredLengthText(int hundredths);
// Hundredths of a cm from a length in cm, rounded to the nearest.
int HundredthsFromCentimetres(double centimetres);

// One field of a label definition, as far as the Kix rules look at it.
struct LabelLine
{
    int regel = 0;
    int volgnr = 0;
    int letters = 0;
    QString expression;
};

inline const QString KixExpression = QStringLiteral("FormatVeld(\"F\")");
inline constexpr int KixLetters = 18;
inline constexpr int KixMinimumLabelWidth = 550;

// What the Kix rules found: the lines whose width must be set back to 18
// (with the width they had), and the stored message of a rule that keeps the
// definition from being closed (empty when none).
struct KixCheck
{
    QList<QPair<int, int>> widthResets; // index into the lines, old LETTERS
    QString failureKey;
};

// The Kix line needs a label of at least 5.5 cm, is 18 characters wide and is
// alone on its line of the label.
KixCheck CheckKixLines(const QList<LabelLine> &lines, int labelWidth);

// The message shown after the width of the Kix line was set back.
QString KixWidthResetText(int oldLetters);

// The scale at which a page is previewed in an area: 4/n for the first n from
// 4 upward at which the page fits.
double PreviewScale(const QSizeF &page, const QSizeF &area);
