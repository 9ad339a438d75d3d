#pragma once

#include <QString>
#include <QStringList>

// The page layout of a combined form: invoices with an acceptgiro ("nota's"),
// donation forms, or invoice letters. Positions are hundredths of a cm.
enum class CombiKind { Invoices = 0, Donations = 1, InvoiceLetters = 2 };

struct CombiLayout
{
    bool printTitle = true;
    bool printText = true;
    int textTop = 0;
    int textHeight = 0;
    bool printNaw = true;
    int nawTop = 0;
    int nawLeft = 0;
    int detailTop = 0;
    int detailHeight = 0;
    bool printOla = true;

    bool operator==(const CombiLayout &) const = default;
};

inline constexpr int AcceptgiroHeight = 1016;
inline constexpr int TitledTextTopMinimum = 250;
inline constexpr int TextTopMinimum = 50;
inline constexpr int TextTopMaximum = 1200;
inline constexpr int TextHeightMinimum = 50;
inline constexpr int NawTopMinimum = 50;
inline constexpr int NawLeftMinimum = 200;
inline constexpr int NawLeftMaximum = 1500;
inline constexpr int NawWidth = 870;
inline constexpr int NawHeight = 150;

// The key prefix in the settings: "N_", "D_" or "F_".
QString CombiPrefix(CombiKind kind);
// The window's caption for the layout.
QString CombiCaption(CombiKind kind);
// Invoice lines are printed on invoices and invoice letters, not on donations.
bool PrintsInvoiceLines(CombiKind kind);

CombiLayout DefaultCombiLayout(CombiKind kind);
// The largest text height (its default) and address top of the layout.
int MaximumTextHeight(CombiKind kind);
int MaximumNawTop(CombiKind kind);

// The stored layout (category "CombinatieOla"), defaults where nothing is
// stored.
CombiLayout LoadCombiLayout(CombiKind kind);
bool SaveCombiLayout(CombiKind kind, const CombiLayout &layout);

// Puts the free text where it fits: below the title, above the invoice lines
// or above the acceptgiro. Returns the stored messages of the corrections
// made, in order.
QStringList CorrectCombiLayout(CombiKind kind, CombiLayout &layout, int pageHeight);
