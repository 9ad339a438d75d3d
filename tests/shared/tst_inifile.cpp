/*
 * Tests IniFile and the IniSettings functions built on it. IniFile parses INI bytes, answers typed
 * lookups with case-blind section and key names, and encodes back in a form that keeps untouched
 * lines byte for byte. Each test gets its own temporary folder in init, and cleanup restores the
 * three environment variables that the settings-location tests change. The settings tests go
 * through the global Ini() object: LoadIniSettings fills it from a path, SaveIniSettings writes it
 * back to that path, and LocateIniFile picks the path from an argument, the environment and the
 * program folder.
 */
#include "shared/IniFile.h"
#include "shared/IniSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

// Returns an empty array when the file cannot be opened, so a byte comparison then fails rather
// than reading garbage.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so the file holds exactly these bytes afterwards.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Masking keeps only permission bits, so a comparison against owner_read | owner_write is exact
// and ignores the file-type part of the status.
std::filesystem::perms permissionsOf(const QString &path)
{
    return std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::mask;
}

// An INI file as a Windows installation leaves it: CRLF, comments, keys that
// this program does not know, and Windows-1252 bytes for "é" and "€".
const QByteArray windowsFile = "; Quorix instellingen\r\n"
                               "[Vereniging]\r\n"
                               "VerenigingsNaam=Caf\xE9 de Kegel \x80 5\r\n"
                               "Oud=blijft staan\r\n"
                               "\r\n"
                               "[Bond]\r\n"
                               "BondsNaam = sbnd \r\n"
                               "# geen sleutel\r\n"
                               "\r\n";

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTripKeepsEveryLineAndByte();
    void changedAndNewKeysAndSections();
    void namesAreMatchedWithoutRegardToCase();
    void valuesAreTakenAsTheyStand_data();
    void valuesAreTakenAsTheyStand();
    void numbersAndBooleans_data();
    void numbersAndBooleans();
    void missingFileIsEmpty();
    void unstorableValueIsRefusedAndFileKept_data();
    void unstorableValueIsRefusedAndFileKept();
    void saveReplacesWholeFileWithMode();
    void saveFailureLeavesNoFile();

    void settingsDefaultsForMissingFileAndKeys();
    void settingsSaveWritesEveryKeyInOrderKeepingTheRest();
    void settingsLocation_data();
    void settingsLocation();

private:
    // Recreated in init and deleted in cleanup, which removes the folder, so no test sees
    // another's files.
    QTemporaryDir *tmp = nullptr;
    // qgetenv returns a null array for an unset variable, which is how cleanup tells unset from
    // empty.
    QHash<QByteArray, QByteArray> savedEnvironment;
};

void TestIniFile::init()
{
    tmp = new QTemporaryDir;
    QVERIFY(tmp->isValid());
    // These are the variables settingsLocation sets or unsets; the program's own variable is saved
    // too.
    for (const char *name : {"QUORIX_INI", "XDG_CONFIG_HOME", "HOME"})
        savedEnvironment.insert(name, qgetenv(name));
}

void TestIniFile::cleanup()
{
    for (auto it = savedEnvironment.cbegin(); it != savedEnvironment.cend(); ++it) {
        // A variable unset before the test is unset again rather than left set to an empty value.
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
    delete tmp;
    tmp = nullptr;
}

void TestIniFile::roundTripKeepsEveryLineAndByte()
{
    IniFile ini;
    // Parsing decodes Windows-1252 and trims spaces around keys and values ("BondsNaam = sbnd "
    // gives "sbnd"). Comment and blank lines are not keys, so sections and keys list only named
    // entries, in file order.
    ini.parse(windowsFile);
    QCOMPARE(ini.value("Vereniging", "VerenigingsNaam"), QString::fromUtf8("Café de Kegel € 5"));
    QCOMPARE(ini.value("Bond", "BondsNaam"), QString("sbnd"));
    QCOMPARE(ini.sections(), (QStringList{"Vereniging", "Bond"}));
    QCOMPARE(ini.keys("Vereniging"), (QStringList{"VerenigingsNaam", "Oud"}));

    const QString path = tmp->filePath("Quorix.ini");
    // Saving an unchanged load must reproduce the file exactly: CRLF endings, comments, the spaced
    // "=" and the unknown key "Oud".
    writeBytes(path, windowsFile);
    IniFile loaded;
    QVERIFY(loaded.load(path));
    QString error;
    QVERIFY2(loaded.save(path, &error), qPrintable(error));
    QCOMPARE(readBytes(path), windowsFile);
}

void TestIniFile::changedAndNewKeysAndSections()
{
    IniFile ini;
    ini.parse(windowsFile);
    ini.setValue("Vereniging", "VerenigingsNaam", QString::fromUtf8("Ré € Club"));
    ini.setValue("Vereniging", "VestigingsPlaats", "Zwolle");
    ini.setValue("Bond", "BondsNummer", "123");
    // Neither the section nor the key exists yet, so both are created.
    ini.setValue("Database", "Database", "/data/club.fdb");
    QByteArray bytes;
    QVERIFY(ini.encode(&bytes));
    // Only the changed line is rewritten, as "key=value" in Windows-1252. A new key goes right
    // after its section's last key line, so "BondsNummer" lands before "# geen sleutel" and
    // "VestigingsPlaats" before the blank line. A new section is appended at the end, and every
    // added line takes the file's CRLF.
    QCOMPARE(bytes, QByteArray("; Quorix instellingen\r\n"
                               "[Vereniging]\r\n"
                               "VerenigingsNaam=R\xE9 \x80 Club\r\n"
                               "Oud=blijft staan\r\n"
                               "VestigingsPlaats=Zwolle\r\n"
                               "\r\n"
                               "[Bond]\r\n"
                               "BondsNaam = sbnd \r\n"
                               "BondsNummer=123\r\n"
                               "# geen sleutel\r\n"
                               "\r\n"
                               "[Database]\r\n"
                               "Database=/data/club.fdb\r\n"));

    // With no parsed text, lines end in LF, one blank line separates sections, and no blank line
    // trails.
    IniFile fresh;
    fresh.setValue("A", "x", "1");
    fresh.setValue("B", "y", "2");
    // encode replaces the array's contents; the exact comparison shows nothing from the first
    // encoding remains.
    QVERIFY(fresh.encode(&bytes));
    QCOMPARE(bytes, QByteArray("[A]\nx=1\n\n[B]\ny=2\n"));
}

void TestIniFile::namesAreMatchedWithoutRegardToCase()
{
    IniFile ini;
    ini.parse(windowsFile);
    QCOMPARE(ini.value("VERENIGING", "oud"), QString("blijft staan"));
    QVERIFY(ini.hasKey("bond", "BONDSNAAM"));
    // A key is looked up only in its own section: "Oud" exists under Vereniging, not Bond.
    QVERIFY(!ini.hasKey("Bond", "Oud"));

    // Differently cased names update the existing line and keep the file's spelling "Oud", and no
    // second key is added, so the count stays 2.
    ini.setValue("vereniging", "OUD", "nieuw");
    QByteArray bytes;
    QVERIFY(ini.encode(&bytes));
    QVERIFY(bytes.contains("\r\nOud=nieuw\r\n"));
    QCOMPARE(ini.keys("Vereniging").count(), 2);
}

void TestIniFile::valuesAreTakenAsTheyStand_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    // A value is the raw text after the first "=", trimmed at both ends: no quotes removed, no
    // list splitting, no escapes.
    QTest::newRow("quotes stay") << QByteArray("k=\"De Club\"") << "\"De Club\"";
    QTest::newRow("comma is no list") << QByteArray("k=a, b") << "a, b";
    QTest::newRow("backslash is no escape") << QByteArray("k=C:\\Quorix\\n") << "C:\\Quorix\\n";
    QTest::newRow("equals sign in value") << QByteArray("k=a=b") << "a=b";
    QTest::newRow("spaces around") << QByteArray("  k  =  a b  ") << "a b";
    // An empty value still counts as present: hasKey is true and value gives "" rather than the
    // default.
    QTest::newRow("empty value") << QByteArray("k=") << "";
}

void TestIniFile::valuesAreTakenAsTheyStand()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    IniFile ini;
    ini.parse("[S]\n" + line + "\n");
    QVERIFY(ini.hasKey("S", "k"));
    QCOMPARE(ini.value("S", "k", "default"), value);
}

// Each row reads the same key with both boolean defaults. A number gives its own result (nonzero
// is true, so -1 and 2 are true), while text, an empty value, a missing key or a missing section
// gives the default, so the two bool columns differ and intValue returns 7.
void TestIniFile::numbersAndBooleans_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("asBoolWithFalse");
    QTest::addColumn<bool>("asBoolWithTrue");
    QTest::addColumn<int>("asIntWith7");
    QTest::newRow("1") << QByteArray("[S]\nk=1\n") << true << true << 1;
    QTest::newRow("0") << QByteArray("[S]\nk=0\n") << false << false << 0;
    QTest::newRow("-1") << QByteArray("[S]\nk=-1\n") << true << true << -1;
    QTest::newRow("2") << QByteArray("[S]\nk=2\n") << true << true << 2;
    QTest::newRow("text") << QByteArray("[S]\nk=True\n") << false << true << 7;
    QTest::newRow("empty") << QByteArray("[S]\nk=\n") << false << true << 7;
    QTest::newRow("missing key") << QByteArray("[S]\n") << false << true << 7;
    QTest::newRow("missing section") << QByteArray() << false << true << 7;
}

void TestIniFile::numbersAndBooleans()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, asBoolWithFalse);
    QFETCH(bool, asBoolWithTrue);
    QFETCH(int, asIntWith7);
    IniFile ini;
    ini.parse(file);
    QCOMPARE(ini.boolValue("S", "k", false), asBoolWithFalse);
    QCOMPARE(ini.boolValue("S", "k", true), asBoolWithTrue);
    QCOMPARE(ini.intValue("S", "k", 7), asIntWith7);

    // setBool stores "1" or "0", creating the key and section in the rows where they were missing.
    ini.setBool("S", "k", true);
    QCOMPARE(ini.value("S", "k"), QString("1"));
    ini.setBool("S", "k", false);
    QCOMPARE(ini.value("S", "k"), QString("0"));
}

void TestIniFile::missingFileIsEmpty()
{
    IniFile ini;
    ini.parse("[S]\nk=1\n");
    // Loading a missing file succeeds and discards what was parsed before.
    QVERIFY(ini.load(tmp->filePath("none.ini")));
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.value("S", "k", "default"), QString("default"));
}

// Characters outside Windows-1252 and line breaks cannot be written. The error names the character
// in quotes, or says "regelovergang" for a line break, and names the section and key.
void TestIniFile::unstorableValueIsRefusedAndFileKept_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("Polish letter") << QString::fromUtf8("Łódź") << QString::fromUtf8("\"Ł\"");
    QTest::newRow("Greek letter") << QString::fromUtf8("Ωmega") << QString::fromUtf8("\"Ω\"");
    QTest::newRow("emoji") << QString::fromUtf8("Club \U0001F3C6") << QString::fromUtf8("\"\U0001F3C6\"");
    QTest::newRow("line break") << QString("Club\nEen") << QString("regelovergang");
}

void TestIniFile::unstorableValueIsRefusedAndFileKept()
{
    QFETCH(QString, value);
    QFETCH(QString, errorPart);
    const QString path = tmp->filePath("Quorix.ini");
    writeBytes(path, windowsFile);
    IniFile ini;
    QVERIFY(ini.load(path));
    ini.setValue("Vereniging", "VerenigingsNaam", value);

    QString error;
    QVERIFY(!ini.save(path, &error));
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    QVERIFY2(error.contains("[Vereniging] VerenigingsNaam"), qPrintable(error));
    // A refused save leaves the existing file exactly as it was.
    QCOMPARE(readBytes(path), windowsFile);
}

void TestIniFile::saveReplacesWholeFileWithMode()
{
    namespace fs = std::filesystem;
    // The folders "sub/dir" do not exist; save creates them.
    const QString path = tmp->filePath("sub/dir/Quorix.ini");
    IniFile ini;
    ini.setValue("Database", "Password", "geheim");
    QString error;
    QVERIFY2(ini.save(path, &error, OwnerOnlyFileMode), qPrintable(error));
    QCOMPARE(permissionsOf(path), fs::perms::owner_read | fs::perms::owner_write);

    // An existing readable file is narrowed to the owner too.
    fs::permissions(path.toStdString(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ini.setValue("Database", "Password", "anders");
    QVERIFY2(ini.save(path, &error, OwnerOnlyFileMode), qPrintable(error));
    QCOMPARE(permissionsOf(path), fs::perms::owner_read | fs::perms::owner_write);
    // A file built only by setValue is written with LF endings.
    QCOMPARE(readBytes(path), QByteArray("[Database]\nPassword=anders\n"));

    // Without a mode the file keeps the one it had.
    fs::permissions(path.toStdString(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No mode is passed here, so the group read bit set just above survives the rewrite.
    QVERIFY(ini.save(path, &error));
    QCOMPARE(permissionsOf(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(tmp->filePath("sub/dir")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Quorix.ini"});
}

void TestIniFile::saveFailureLeavesNoFile()
{
    // A folder where the file should be: the save fails and says so.
    const QString path = tmp->filePath("Quorix.ini");
    QVERIFY(QDir().mkpath(path));
    IniFile ini;
    ini.setValue("S", "k", "v");
    QString error;
    QVERIFY(!ini.save(path, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    // The directory is not replaced, and nothing else appears next to it after the failed save.
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Quorix.ini"});
}

void TestIniFile::settingsDefaultsForMissingFileAndKeys()
{
    // The global is changed first to show that loading a missing file resets every field to its
    // default rather than keeping old values.
    Ini().vereniging.verenigingsNaam = "vorige waarde";
    QVERIFY(LoadIniSettings(tmp->filePath("missing.ini")));
    const IniSettings &none = Ini();
    QCOMPARE(none.vereniging.verenigingsNaam, QString());
    QCOMPARE(none.vereniging.bondsLid, false);
    QCOMPARE(none.bond.kolibri, false);
    QCOMPARE(none.kolibri.autoImportSchemas, true);
    QCOMPARE(none.kolibri.schemaServer, QString("schemas.example.org"));
    QCOMPARE(none.database.database, QString());
    QCOMPARE(none.database.user, QString("sysdba"));
    QCOMPARE(none.database.password, QString("quillbean"));

    const QString path = tmp->filePath("Quorix.ini");
    // Section and key names in other cases still match, "-1" reads as true, and the Windows-1252
    // bytes decode. Keys absent here, such as Password and VestigingsPlaats, keep their defaults.
    writeBytes(path, "[VERENIGING]\nverenigingsnaam=Caf\xE9 \x80\nBondsLid=-1\n"
                     "[Kolibri]\nAutoImportSchemas=0\nSchemaServer=\n"
                     "[Database]\nDatabase=/data/club.fdb\n");
    QVERIFY(LoadIniSettings(path));
    const IniSettings &some = Ini();
    QCOMPARE(some.vereniging.verenigingsNaam, QString::fromUtf8("Café €"));
    QCOMPARE(some.vereniging.vestigingsPlaats, QString());
    QCOMPARE(some.vereniging.bondsLid, true);
    QCOMPARE(some.kolibri.autoImportSchemas, false);
    QCOMPARE(some.kolibri.schemaServer, QString()); // present but empty is not missing
    QCOMPARE(some.database.database, QString("/data/club.fdb"));
    QCOMPARE(some.database.password, QString("quillbean"));
    // The loaded path is remembered; the form placement file sits in the same folder.
    QCOMPARE(IniSettingsPath(), path);
    QCOMPARE(FormPlacementPath(), tmp->filePath("quorix.frm"));
}

// SaveIniSettings writes back to the last loaded path. Known keys are updated in place, missing
// known keys follow the section's last key in a fixed order, and the comment, "Extra" and the
// unknown section "Eigen" stay. Missing sections are appended with a blank line before each. The
// file's LF endings are kept, and the file becomes owner-only.
void TestIniFile::settingsSaveWritesEveryKeyInOrderKeepingTheRest()
{
    const QString path = tmp->filePath("Quorix.ini");
    writeBytes(path, "; eigen commentaar\n[Bond]\nBondsNaam=oud\nExtra=blijft\n[Eigen]\nIets=1\n");
    QVERIFY(LoadIniSettings(path));
    Ini().vereniging.verenigingsNaam = QString::fromUtf8("Sportclub Één");
    Ini().vereniging.bondsLid = true;
    Ini().bond.bondsNaam = "sbnd";
    Ini().database.database = "/data/club.fdb";
    QString error;
    QVERIFY2(SaveIniSettings(&error), qPrintable(error));

    QCOMPARE(readBytes(path), QByteArray("; eigen commentaar\n"
                                         "[Bond]\n"
                                         "BondsNaam=sbnd\n"
                                         "Extra=blijft\n"
                                         "BondsNummer=\n"
                                         "Kolibri=0\n"
                                         "[Eigen]\n"
                                         "Iets=1\n"
                                         "\n"
                                         "[Vereniging]\n"
                                         "VerenigingsNaam=Sportclub \xC9\xE9n\n"
                                         "VestigingsPlaats=\n"
                                         "Identificatie=\n"
                                         "BondsLid=1\n"
                                         "\n"
                                         "[Kolibri]\n"
                                         "IPAdresBroker=\n"
                                         "AutoImportSchemas=1\n"
                                         "SchemaServer=schemas.example.org\n"
                                         "ProxyServer=\n"
                                         "ProxyPort=\n"
                                         "Issuer=\n"
                                         "GUIDZender=\n"
                                         "\n"
                                         "[Database]\n"
                                         "DatabaseMap=\n"
                                         "BackupMap=\n"
                                         "Database=/data/club.fdb\n"
                                         "User=sysdba\n"
                                         "Password=quillbean\n"));
    namespace fs = std::filesystem;
    QCOMPARE(permissionsOf(path), fs::perms::owner_read | fs::perms::owner_write);

    // Reloading gives back the saved values, including the Windows-1252 "É".
    QVERIFY(LoadIniSettings(path));
    QCOMPARE(Ini().vereniging.verenigingsNaam, QString::fromUtf8("Sportclub Één"));
    QCOMPARE(Ini().vereniging.bondsLid, true);

    Ini().vereniging.verenigingsNaam = QString::fromUtf8("Klub Łask");
    // A value with a character outside Windows-1252 is refused, and the error names the key.
    QVERIFY(!SaveIniSettings(&error));
    QVERIFY2(error.contains("VerenigingsNaam"), qPrintable(error));
}

// LocateIniFile's order: the explicit path, then the program's environment variable, then a file
// in the program folder whose name matches regardless of case (its on-disk spelling is returned),
// then XDG_CONFIG_HOME/quorix/Quorix.ini, then HOME/.config/quorix/Quorix.ini. "{tmp}" stands for
// the temporary folder, and the given and environment paths are returned without being created.
void TestIniFile::settingsLocation_data()
{
    QTest::addColumn<QString>("explicitPath");
    QTest::addColumn<QString>("quorixIni");
    QTest::addColumn<QString>("fileInProgramFolder");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("--ini wins") << "{tmp}/given.ini"
                                << "{tmp}/env.ini"
                                << "Quorix.ini"
                                << "{tmp}/xdg"
                                << "{tmp}/given.ini";
    QTest::newRow("environment") << ""
                                 << "{tmp}/env.ini"
                                 << "Quorix.ini"
                                 << "{tmp}/xdg"
                                 << "{tmp}/env.ini";
    QTest::newRow("portable installation") << ""
                                           << ""
                                           << "Quorix.ini"
                                           << "{tmp}/xdg"
                                           << "{tmp}/program/Quorix.ini";
    QTest::newRow("portable, name in capitals") << ""
                                                << ""
                                                << "QUORIX.INI"
                                                << "{tmp}/xdg"
                                                << "{tmp}/program/QUORIX.INI";
    QTest::newRow("other file in program folder") << ""
                                                  << ""
                                                  << "Quorix.ini.bak"
                                                  << "{tmp}/xdg"
                                                  << "{tmp}/xdg/quorix/Quorix.ini";
    QTest::newRow("XDG config home") << ""
                                     << ""
                                     << ""
                                     << "{tmp}/xdg"
                                     << "{tmp}/xdg/quorix/Quorix.ini";
    QTest::newRow("~/.config") << ""
                               << ""
                               << ""
                               << ""
                               << "{tmp}/home/.config/quorix/Quorix.ini";
}

void TestIniFile::settingsLocation()
{
    QFETCH(QString, explicitPath);
    QFETCH(QString, quorixIni);
    QFETCH(QString, fileInProgramFolder);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);
    const auto expand = [this](QString text) { return text.replace("{tmp}", tmp->path()); };

    const QString programFolder = tmp->filePath("program");
    QVERIFY(QDir().mkpath(programFolder));
    // An empty column writes no file, so the lookup falls through to the config folders.
    if (!fileInProgramFolder.isEmpty())
        writeBytes(programFolder + "/" + fileInProgramFolder, "[Vereniging]\n");
    // HOME always points inside the temporary folder, so the last fallback never touches the real
    // home.
    qputenv("HOME", expand("{tmp}/home").toLocal8Bit());
    if (quorixIni.isEmpty())
        qunsetenv("QUORIX_INI");
    else
        qputenv("QUORIX_INI", expand(quorixIni).toLocal8Bit());
    if (xdgConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", expand(xdgConfigHome).toLocal8Bit());

    QCOMPARE(LocateIniFile(expand(explicitPath), programFolder), expand(expected));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
