/*
 * Provides the defaults, storage and correction of the layouts of combined forms of three kinds.
 * Positions are whole hundredths of a centimetre and are stored as centimetres under keys made of
 * the kind's prefix and a field name. Loading falls back key by key on DefaultCombiLayout.
 * CorrectCombiLayout moves or shortens the free text so that it fits below the title and above the
 * invoice lines or the acceptgiro, and returns the message keys of the changes it made.
 */
#include "CombiLayout.h"

#include "LabelGeometry.h"
#include "core/QrxSysteemVar.h"

#include <algorithm>

namespace {

// The free text keeps this distance from what follows it; a correction moves
// it a hundredth further, so that it clears the limit.
constexpr int textClearance = 50;

// Converts to the centimetres the settings store, so 300 becomes 3.0; HundredthsFromCentimetres
// converts back on loading.
double centimetres(int hundredths)
{
    return hundredths / 100.0;
}

} // namespace

QString CombiPrefix(CombiKind kind)
{
    switch (kind) {
    case CombiKind::Invoices:
        return QStringLiteral("N_");
    case CombiKind::Donations:
        return QStringLiteral("D_");
    case CombiKind::InvoiceLetters:
        return QStringLiteral("F_");
    }
    return QString();
}

QString CombiCaption(CombiKind kind)
{
    switch (kind) {
    case CombiKind::Invoices:
        return QStringLiteral("Instellen combinatieola's voor nota's");
    case CombiKind::Donations:
        return QStringLiteral("Instellen combinatieola's voor donaties");
    case CombiKind::InvoiceLetters:
        return QStringLiteral("Instellen layout notafacturen");
    }
    return QString();
}

bool PrintsInvoiceLines(CombiKind kind)
{
    return kind != CombiKind::Donations;
}

// Heights are in hundredths of a centimetre, so 924 is 9.24 cm; DefaultCombiLayout also uses this
// value as the default text height.
int MaximumTextHeight(CombiKind kind)
{
    switch (kind) {
    case CombiKind::Invoices:
        return 924;
    case CombiKind::Donations:
        return 1530;
    case CombiKind::InvoiceLetters:
        return 1660;
    }
    return 0;
}

int MaximumNawTop(CombiKind kind)
{
    switch (kind) {
    case CombiKind::Invoices:
        return 1100;
    case CombiKind::Donations:
        return 1750;
    case CombiKind::InvoiceLetters:
        return 1800;
    }
    return 0;
}

CombiLayout DefaultCombiLayout(CombiKind kind)
{
    CombiLayout layout;
    layout.textTop = 300;
    layout.textHeight = MaximumTextHeight(kind);
    layout.nawTop = 1000;
    layout.nawLeft = 1000;
    // Invoice letters put the invoice lines lower on the page and leave out the ola by default.
    layout.detailTop = kind == CombiKind::InvoiceLetters ? 2000 : 1280;
    layout.detailHeight = 650;
    layout.printOla = kind != CombiKind::InvoiceLetters;
    return layout;
}

CombiLayout LoadCombiLayout(CombiKind kind)
{
    const CombiLayout defaults = DefaultCombiLayout(kind);
    const QString prefix = CombiPrefix(kind);
    TQrxSysteemVar &settings = SysVars();
    const auto number = [&](const char *name, int defaultValue) {
        return HundredthsFromCentimetres(
            settings.ReadLayoutNumber(prefix + QLatin1String(name), centimetres(defaultValue)));
    };
    const auto flag = [&](const char *name, bool defaultValue) {
        return settings.ReadLayoutFlag(prefix + QLatin1String(name), defaultValue);
    };
    CombiLayout layout;
    // The flags without a kind-specific default fall back to the true values CombiLayout itself
    // starts with.
    layout.printTitle = flag("PrintTitel", defaults.printTitle);
    layout.printText = flag("PrintTekst", defaults.printText);
    layout.textTop = number("TekstTop", defaults.textTop);
    layout.textHeight = number("TekstHeight", defaults.textHeight);
    layout.printNaw = flag("PrintNaw", defaults.printNaw);
    layout.nawTop = number("NawTop", defaults.nawTop);
    layout.nawLeft = number("NawLeft", defaults.nawLeft);
    layout.detailTop = number("DetailTop", defaults.detailTop);
    layout.detailHeight = number("DetailHeight", defaults.detailHeight);
    layout.printOla = flag("PrintOla", defaults.printOla);
    return layout;
}

bool SaveCombiLayout(CombiKind kind, const CombiLayout &layout)
{
    const QString prefix = CombiPrefix(kind);
    TQrxSysteemVar &settings = SysVars();
    const auto number = [&](const char *name, int value) {
        return settings.WriteLayoutNumber(prefix + QLatin1String(name), centimetres(value));
    };
    const auto flag = [&](const char *name, bool value) {
        return settings.WriteLayoutFlag(prefix + QLatin1String(name), value);
    };
    // The && stops at the first failed write, and the keys written before it stay written.
    return flag("PrintTitel", layout.printTitle) && flag("PrintTekst", layout.printText) &&
           number("TekstTop", layout.textTop) && number("TekstHeight", layout.textHeight) &&
           flag("PrintNaw", layout.printNaw) && number("NawTop", layout.nawTop) && number("NawLeft", layout.nawLeft) &&
           number("DetailTop", layout.detailTop) && number("DetailHeight", layout.detailHeight) &&
           flag("PrintOla", layout.printOla);
}

QStringList CorrectCombiLayout(CombiKind kind, CombiLayout &layout, int pageHeight)
{
    QStringList corrections;
    // When no free text is printed, nothing is checked or changed.
    if (!layout.printText)
        return corrections;
    const int topMinimum = layout.printTitle ? TitledTextTopMinimum : TextTopMinimum;
    // Without a title a top below TextTopMinimum is not raised here; that minimum comes into play
    // only when the text must move up.
    if (layout.printTitle && layout.textTop < TitledTextTopMinimum) {
        layout.textTop = TitledTextTopMinimum;
        corrections << QStringLiteral("CombiFT1");
    }
    const bool abovelines = PrintsInvoiceLines(kind);
    // For invoices with detailTop 1280 the limit is 1230; for donations it is pageHeight - 1016 -
    // 50.
    const int limit = (abovelines ? layout.detailTop : pageHeight - AcceptgiroHeight) - textClearance;
    if (layout.textTop + layout.textHeight > limit) {
        // Ending one hundredth before the limit makes the new bottom strictly smaller than it.
        // With limit 1230, top 300 and height 1000 the bottom is 1300, so the top becomes 229;
        // under a title that is below 250, so the top becomes 250 and the height max(50, 979) =
        // 979.
        layout.textTop = limit - 1 - layout.textHeight;
        // Moving a tall text up could put it above the title or off the
        // page: keep its top and make it shorter instead.
        if (layout.textTop < topMinimum) {
            layout.textTop = topMinimum;
            layout.textHeight = std::max(TextHeightMinimum, limit - 1 - topMinimum);
        }
        // One message is added for this correction: CombiFT2 when the text had to clear the
        // invoice lines, CombiFT3 when it had to clear the acceptgiro.
        corrections << (abovelines ? QStringLiteral("CombiFT2") : QStringLiteral("CombiFT3"));
    }
    return corrections;
}
