#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// Writes text in one of the single-byte code pages that files of other
// programs expect ("windows-1252" for ANSI text, "IBM850" for DBF tables).
// A character the code page lacks is written as its nearest plain form: the
// letter without its accent, "EUR" for the euro sign where the page has none,
// straight quotes for curly ones. A character without such a form is refused.
class CodePageEncoder
{
public:
    explicit CodePageEncoder(const char *codePage);

    bool isValid() const { return encoder.isValid() && decoder.isValid(); }
    QString codePageName() const { return name; }

    // The bytes of the text; false, with the first refused character, when a
    // character has no form in the code page.
    bool encode(QStringView text, QByteArray *out, QString *refused = nullptr);

private:
    bool encodeSlowly(QStringView text, QByteArray *out, QString *refused);
    bool encodesExactly(QStringView text, QByteArray *out);

    QString name;
    QStringEncoder encoder;
    QStringDecoder decoder;
};

// "Het teken "ø" in veld NAAM kan niet in dit bestand worden opgeslagen."
QString RefusedCharacterText(const QString &character, const QString &fieldName, const QString &codePage);
