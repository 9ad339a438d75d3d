/*
 * Loads, edits and saves a Windows-1252 INI file while keeping every line it did not change. parse
 * splits the text into a list of sections, each holding its lines with key and value taken apart;
 * the first section has no header and holds the lines before any "[Section]". Lookups and setValue
 * find their place through sectionIndex and lineIndex on that list. encode turns the lines back
 * into bytes, using the line ending found on load, and save writes those bytes through a temporary
 * file.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The one encoding used both for reading the file and for writing it.
const char *const iniEncoding = "windows-1252";

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The name of a "[Section]" line, or nothing for any other line.
std::optional<QString> sectionName(const QString &trimmed)
{
    // Text after the closing bracket is ignored: "[Main] ; note" gives "Main".
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The first character (a surrogate pair counts as one) that Windows-1252 lacks.
QString firstUnencodable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is tested together with the unit after it as one character; i then
        // skips that second unit.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        // A new encoder for each character keeps an earlier error from marking later characters.
        QStringEncoder encoder(iniEncoding);
        (void)QByteArray(encoder.encode(character)); // encodes when the result is taken
        if (encoder.hasError())
            return character;
        i += length - 1;
    }
    return QString();
}

} // namespace

bool IniFile::load(const QString &path, QString *error)
{
    QFile file(path);
    // A missing file still goes through parse, so an IniFile reused for another path keeps nothing
    // of the old contents.
    if (!file.exists()) {
        parse(QByteArray());
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(path, file.errorString()));
    parse(file.readAll());
    return true;
}

void IniFile::parse(const QByteArray &windows1252Text)
{
    QStringDecoder decoder(iniEncoding);
    const QString text = decoder.decode(windows1252Text);
    // A single "\r\n" anywhere makes every line be written with "\r\n" on save.
    lineEnd = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

    QStringList rawLines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece that is not a line. An empty file gives one
    // empty piece, which is dropped too.
    if (rawLines.last().isEmpty())
        rawLines.removeLast();

    sectionList = {Section{}};
    for (QString raw : rawLines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        if (const std::optional<QString> name = sectionName(trimmed)) {
            sectionList.append(Section{*name, raw, {}});
            continue;
        }
        Line line{raw, QString(), QString()};
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // equals > 0 keeps a line that starts with "=" from becoming a key with no name. Comments
        // stay plain lines even when they hold "=".
        if (!isComment(trimmed) && equals > 0) {
            // Key and value come from the trimmed line, while the raw text is kept so the line can
            // be written back unchanged.
            line.key = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
        }
        sectionList.last().lines.append(line);
    }
}

bool IniFile::encodeLine(const QString &text, const Section &section, const Line *line, QByteArray *bytes,
                         QString *error)
{
    const QString where =
        line ? QStringLiteral("[%1] %2").arg(section.name, line->key) : QStringLiteral("[%1]").arg(section.name);
    // A line break in a value would split it into two lines on the next load.
    if (line && hasLineBreak(line->value))
        return fail(error, QStringLiteral("De waarde van %1 bevat een regelovergang; die kan niet in een "
                                          "INI-bestand worden opgeslagen.")
                               .arg(where));
    QStringEncoder encoder(iniEncoding);
    const QByteArray encoded = encoder.encode(text);
    // The whole line is encoded in one go; firstUnencodable runs only to name the offending
    // character in the message.
    if (encoder.hasError())
        return fail(error, QStringLiteral("Het teken \"%1\" in %2 kan niet in het INI-bestand worden opgeslagen "
                                          "(Windows-1252).")
                               .arg(firstUnencodable(text), where));
    bytes->append(encoded);
    return true;
}

bool IniFile::encode(QByteArray *bytes, QString *error) const
{
    QByteArray out;
    for (const Section &section : sectionList) {
        // The headerless first section writes no header line. A line without a key is passed as
        // nullptr, so the message names only the section.
        if (!section.header.isEmpty() && !encodeLine(section.header + lineEnd, section, nullptr, &out, error))
            return false;
        for (const Line &line : section.lines) {
            if (!encodeLine(line.text + lineEnd, section, line.key.isEmpty() ? nullptr : &line, &out, error))
                return false;
        }
    }
    *bytes = out;
    return true;
}

bool IniFile::save(const QString &path, QString *error, std::optional<QFileDevice::Permissions> mode) const
{
    QByteArray bytes;
    // Encoding comes first, so a file that cannot be encoded leaves nothing on disk touched.
    if (!encode(&bytes, error))
        return false;
    const QString cannotWrite = QStringLiteral("Het bestand %1 kan niet worden geschreven: %2");
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, cannotWrite.arg(path, QStringLiteral("de map %1 kan niet worden gemaakt").arg(folder)));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, cannotWrite.arg(path, file.errorString()));
    // The temporary file exists now; it gets the mode before it holds anything.
    if (mode && !file.setPermissions(*mode))
        return fail(error, cannotWrite.arg(path, file.errorString()));
    // A short write returns before commit, so QSaveFile discards the temporary file and path keeps
    // its old contents.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, cannotWrite.arg(path, file.errorString()));
    return true;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : sectionList) {
        if (!section.header.isEmpty())
            names.append(section.name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    const qsizetype index = sectionIndex(section);
    if (index < 0)
        return names;
    for (const Line &line : sectionList[index].lines) {
        if (!line.key.isEmpty())
            names.append(line.key);
    }
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return sectionIndex(section) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *line = findLine(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // An empty or missing value fails toInt and gives defaultValue.
    const int number = value(section, key).toInt(&ok);
    return ok ? number : defaultValue;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    bool ok = false;
    // toLongLong accepts numbers beyond the int range, so "5000000000" is still true; "yes" is not
    // a number and gives defaultValue.
    const qlonglong number = value(section, key).toLongLong(&ok);
    return ok ? number != 0 : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section &target = sectionForWriting(section);
    qsizetype index = lineIndex(target, key);
    // A new key goes right after the last key line, ahead of trailing comments and blank lines;
    // with no keys it goes at the top of the section. For lines "a=1", "; c" and "", the new key
    // lands at index 1.
    if (index < 0) {
        index = 0;
        for (qsizetype i = 0; i < target.lines.size(); ++i) {
            if (!target.lines[i].key.isEmpty())
                index = i + 1;
        }
        target.lines.insert(index, Line{QString(), key, QString()});
    }
    Line &line = target.lines[index];
    line.value = value;
    // The line is rebuilt as key=value from the stored key. An existing key keeps the case it was
    // read in, but any spacing around "=" is lost.
    line.text = line.key + QLatin1Char('=') + value;
}

void IniFile::setInt(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

qsizetype IniFile::sectionIndex(const QString &name) const
{
    for (qsizetype i = 0; i < sectionList.size(); ++i) {
        // The headerless first section is skipped, so keys before the first "[Section]" can't be
        // read or written by name. The first matching section wins.
        if (!sectionList[i].header.isEmpty() && sameName(sectionList[i].name, name))
            return i;
    }
    return -1;
}

qsizetype IniFile::lineIndex(const Section &section, const QString &key)
{
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        if (!section.lines[i].key.isEmpty() && sameName(section.lines[i].key, key))
            return i;
    }
    return -1;
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const
{
    const qsizetype index = sectionIndex(section);
    if (index < 0)
        return nullptr;
    const qsizetype line = lineIndex(sectionList[index], key);
    return line < 0 ? nullptr : &sectionList[index].lines[line];
}

IniFile::Section &IniFile::sectionForWriting(const QString &name)
{
    const qsizetype index = sectionIndex(name);
    if (index >= 0)
        return sectionList[index];
    // The blank line goes into the current last section, before the new header is appended after
    // it.
    if (endsWithText())
        sectionList.last().lines.append(Line{});
    sectionList.append(Section{name, QLatin1Char('[') + name + QLatin1Char(']'), {}});
    return sectionList.last();
}

// A new section is set off from text above it by a blank line.
bool IniFile::endsWithText() const
{
    if (sectionList.isEmpty())
        return false;
    const Section &last = sectionList.last();
    // A section without lines ends in its header line, which counts as text. The empty headerless
    // section of an empty file does not.
    if (last.lines.isEmpty())
        return !last.header.isEmpty();
    return !last.lines.last().text.trimmed().isEmpty();
}
