#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Owner read and write only: for an INI file that may hold a password.
inline constexpr QFileDevice::Permissions OwnerOnlyFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A Windows-style INI file: "[Section]" lines, then "Key=Value" lines, in
// Windows-1252 text. Section and key names are matched without regard to
// case. Values are taken as they stand, without quoting or escapes; only the
// white space around key and value is dropped. The first of two equal
// sections or keys is the one read and written.
//
// Lines are kept in their order and, unless their value was changed, as they
// stood: comments, blank lines and keys that nobody reads survive a load and
// save. A new key goes after the last key of its section, a new section at
// the end of the file.
class IniFile
{
public:
    // Reads the file; a missing file is an empty INI file, not an error.
    bool load(const QString &path, QString *error = nullptr);
    void parse(const QByteArray &windows1252Text);
    // The whole file as Windows-1252 bytes. Fails, naming the section and key,
    // when a line holds a character that Windows-1252 lacks or a value holds a
    // line break: such a value would be lost or would break the file.
    bool encode(QByteArray *bytes, QString *error = nullptr) const;
    // Writes a temporary file beside path and renames it over path, so that
    // path holds either the old or the new contents, never a part. The folder
    // is made when missing. Without mode, an existing file keeps its
    // permissions and a new one gets the default ones.
    bool save(const QString &path, QString *error = nullptr,
              std::optional<QFileDevice::Permissions> mode = std::nullopt) const;

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    // The value when the key exists (an empty one too), else defaultValue.
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // A value that is not a whole number gives defaultValue.
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    // Any non-zero whole number is true; a value that is not a whole number
    // gives defaultValue.
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    void setInt(const QString &section, const QString &key, int value);
    // Written as "1" or "0".
    void setBool(const QString &section, const QString &key, bool value);

private:
    // A line as it stood; key is empty for comments, blank and other lines.
    struct Line
    {
        QString text;
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QString header; // empty for the lines before the first section
        QList<Line> lines;
    };

    // Indexes, or -1 when there is none.
    qsizetype sectionIndex(const QString &name) const;
    static qsizetype lineIndex(const Section &section, const QString &key);
    const Line *findLine(const QString &section, const QString &key) const;
    Section &sectionForWriting(const QString &name);
    bool endsWithText() const;
    static bool encodeLine(const QString &text, const Section &section, const Line *line, QByteArray *bytes,
                           QString *error);

    QList<Section> sectionList;
    QString lineEnd = QStringLiteral("\n");
};
