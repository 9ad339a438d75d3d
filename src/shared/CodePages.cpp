/*
 * Encodes text into a named code page, substituting plain forms where exact encoding fails. encode
 * passes pure ASCII straight through, then tries the whole text with encodesExactly, which encodes
 * and compares the decoded bytes with the input. If that fails, encodeSlowly goes one character at
 * a time. It tries each character exactly, then a plain form from the table, then the character's
 * compatibility decomposition without combining marks. It stops at the first character none of
 * these can encode and names it in refused. RefusedCharacterText turns such a character into the
 * Dutch message for the user.
 */
#include "CodePages.h"

#include <QHash>

namespace {

// Plain forms of characters that have no decomposition to fall back on.
const QHash<char32_t, QString> &plainForms()
{
    static const QHash<char32_t, QString> forms = {
        {U'\u20AC', QStringLiteral("EUR")}, {U'\u2018', QStringLiteral("'")},  {U'\u2019', QStringLiteral("'")},
        {U'\u201A', QStringLiteral("'")},   {U'\u201C', QStringLiteral("\"")}, {U'\u201D', QStringLiteral("\"")},
        {U'\u201E', QStringLiteral("\"")},  {U'\u2013', QStringLiteral("-")},  {U'\u2014', QStringLiteral("-")},
        {U'\u2026', QStringLiteral("...")}, {U'\u00A0', QStringLiteral(" ")},  {U'\u0152', QStringLiteral("OE")},
        {U'\u0153', QStringLiteral("oe")},  {U'\u00C6', QStringLiteral("AE")}, {U'\u00E6', QStringLiteral("ae")},
        {U'\u00D8', QStringLiteral("O")},   {U'\u00F8', QStringLiteral("o")},  {U'\u0141', QStringLiteral("L")},
        {U'\u0142', QStringLiteral("l")},   {U'\u00DF', QStringLiteral("ss")}, {U'\u0132', QStringLiteral("IJ")},
        {U'\u0133', QStringLiteral("ij")},  {U'\u0131', QStringLiteral("i")},  {U'\u0111', QStringLiteral("d")},
        {U'\u0110', QStringLiteral("D")},   {U'\u0127', QStringLiteral("h")},  {U'\u0126', QStringLiteral("H")},
        {U'\u00FE', QStringLiteral("th")},  {U'\u00DE', QStringLiteral("Th")}, {U'\u00F0', QStringLiteral("d")},
        {U'\u2022', QStringLiteral("*")},   {U'\u00B4', QStringLiteral("'")},
    };
    return forms;
}

// Removes accents after KD normalization: "é" decomposes to "e" plus U+0301, and the combining
// U+0301 is dropped, leaving "e".
bool isCombiningMark(char32_t c)
{
    return QChar::category(c) == QChar::Mark_NonSpacing || QChar::category(c) == QChar::Mark_SpacingCombining ||
           QChar::category(c) == QChar::Mark_Enclosing;
}

} // namespace

CodePageEncoder::CodePageEncoder(const char *codePage)
    : name(QString::fromLatin1(codePage))
    , encoder(codePage, QStringConverter::Flag::Stateless)
    , decoder(codePage, QStringConverter::Flag::Stateless)
{}

// Appends to out only when the round trip matches, so on failure out is left untouched.
bool CodePageEncoder::encodesExactly(QStringView text, QByteArray *out)
{
    // The converter's error flag stays set once raised; reading the bytes
    // back tells reliably whether every character came through.
    QByteArray bytes = encoder.encode(text);
    if (QString(decoder.decode(bytes)) != text)
        return false;
    *out += bytes;
    return true;
}

bool CodePageEncoder::encode(QStringView text, QByteArray *out, QString *refused)
{
    // Plain ASCII is the same in every code page used here.
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        *out += text.toLatin1();
        return true;
    }
    const qsizetype start = out->size();
    if (encodesExactly(text, out))
        return true;
    out->truncate(start);
    return encodeSlowly(text, out, refused);
}

bool CodePageEncoder::encodeSlowly(QStringView text, QByteArray *out, QString *refused)
{
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character so that a character beyond U+FFFF is tested
        // and reported whole; a high surrogate at the very end is taken alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = text.mid(i, length);
        i += length;
        if (encodesExactly(character, out))
            continue;
        const char32_t code = character.toUcs4().value(0);
        QString plain = plainForms().value(code);
        if (plain.isEmpty()) {
            for (const char32_t part : character.toString().normalized(QString::NormalizationForm_KD).toUcs4())
                if (!isCombiningMark(part))
                    plain += QString::fromUcs4(&part, 1);
            // The decomposition brought nothing new, so the character has no plain form and is
            // refused below.
            if (plain == character)
                plain.clear();
        }
        const qsizetype before = out->size();
        // On refusal the characters encoded before this one stay in out, and only this character
        // is named in refused.
        if (plain.isEmpty() || !encodesExactly(plain, out)) {
            out->truncate(before);
            if (refused)
                *refused = character.toString();
            return false;
        }
    }
    return true;
}

QString RefusedCharacterText(const QString &character, const QString &fieldName, const QString &codePage)
{
    QString shown = character;
    // For example "€" is shown as "€ (U+20AC)": the code is padded to four hexadecimal digits and
    // uppercased.
    if (!character.isEmpty())
        shown += QStringLiteral(" (U+%1)").arg(uint(character.toUcs4().value(0)), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Het teken \"%1\" in veld %2 kan niet in de tekenset %3 van dit bestand worden opgeslagen.")
        .arg(shown, fieldName, codePage);
}
