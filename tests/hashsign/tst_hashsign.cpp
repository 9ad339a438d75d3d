/*
 * Runs libhashsign end to end from outside: the hashsign tool and the C example program as child
 * processes, and the C entry points called directly. initTestCase makes one CA, a club certificate
 * issued by it and an OpenSSL configuration file in the shared work folder. init gives each test a
 * fresh, empty store folder, and installClub copies the club's certificate and key into it. Tool
 * and example output goes through run, which captures the exit code and both streams, and then
 * through verifyOutput, which checks the two-line format and verifies the signature and
 * certificate against the club's own files.
 */
#include "TestCertificates.h"
#include "hashsign.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// libhashsign.so as outside programs use it: through its C interface, through
// a C program linked against it and through the hashsign tool. Every signature
// is checked by openssl.
class TestHashsign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void toolSignsStandardInput();
    void toolSignsFileFromStoreVariable();
    void toolFailures_data();
    void toolFailures();
    void cProgramSignsThroughLibrary();
    void cInterfaceAlwaysSetsAllOutputs_data();
    void cInterfaceAlwaysSetsAllOutputs();
    void textOutsideCodePageIsHashedAsQuestionMark();
    void passphraseComesFromCallback();
    void refusedSha1IsSaidPlainly();
    void libraryLinksAndExportsOnlyWhatItNeeds();

private:
    // Outcome of one child process; an exitCode of -1 means it did not finish normally, so any
    // comparison with 0, 1 or 2 fails.
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QString &program, const QStringList &arguments, const QByteArray &input,
            const QStringList &environment = QStringList());
    QString storePath(const QString &name) const { return QDir(store->path()).filePath(name); }
    void installClub();
    void verifyOutput(const Run &result, const QByteArray &signedBytes);

    // Holds the CA and certificate files for the whole test case; each test's store lives in a
    // separate folder, so files installed there never mix with the originals.
    QTemporaryDir work;
    std::unique_ptr<TestCertificates> certs;
    std::unique_ptr<QTemporaryDir> store;
};

void TestHashsign::initTestCase()
{
    // Both variables are cleared so the library reads neither a passphrase nor a store folder from
    // the test runner's environment. run starts from systemEnvironment, which then lacks them too,
    // so only the settings a test passes reach the child.
    qunsetenv("QUORIX_CERT_PASSPHRASE");
    qunsetenv("QUORIX_CERT_STORE");
    QVERIFY(work.isValid());
    certs = std::make_unique<TestCertificates>(work.path());
    // The CA subject holds both "Testbond Certificatiedienst" and "Testbond CA", which is why
    // issuer searches such as "testbond ca" and "TESTBOND CERTIFICATIEDIENST" below both find the
    // club certificate.
    QVERIFY2(certs->makeCa(QStringLiteral("ca"), QStringLiteral("/O=Testbond Certificatiedienst/CN=Testbond CA")),
             qPrintable(certs->error));
    // The escaped slash puts a literal '/' inside the O value, so "TESTBOND/12345" is one
    // attribute value.
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("club"),
                                    QStringLiteral("/C=NL/O=TESTBOND\\/12345/CN=Tennisclub De Lob")),
             qPrintable(certs->error));
    // Used only by refusedSha1IsSaidPlainly, which points OPENSSL_CONF at this file for the tool
    // alone.
    QVERIFY(TestCertificates::write(certs->file(QStringLiteral("nosha1.cnf")),
                                    "openssl_conf = openssl_init\n[openssl_init]\nalg_section = algs\n"
                                    "[algs]\ndefault_properties = fips=yes\n"));
}

void TestHashsign::init()
{
    // Reassigning the pointer destroys the previous folder with its files, so certificates
    // installed by one test are never seen by the next.
    store = std::make_unique<QTemporaryDir>();
    QVERIFY(store->isValid());
}

// Starts program with the current environment plus NAME=VALUE overrides and feeds input on
// standard input. It returns the default Run, with exitCode -1 and empty streams, when the child
// runs past 60 seconds or crashes.
TestHashsign::Run TestHashsign::run(const QString &program, const QStringList &arguments, const QByteArray &input,
                                    const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.write(input);
    // Closing the write side is what lets the example program's fread loop and the tool see end of
    // input. With empty input, the child sees end of input at once.
    process.closeWriteChannel();
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestHashsign::installClub()
{
    // Certificate and key share the base name "club" in the store, which is how the pair is found.
    QVERIFY(
        TestCertificates::copy(certs->certificateFile(QStringLiteral("club")), storePath(QStringLiteral("club.pem"))));
    QVERIFY(TestCertificates::copy(certs->keyFile(QStringLiteral("club")), storePath(QStringLiteral("club.key"))));
}

// Two lines: the signature in upper-case hex and the certificate in Base64.
void TestHashsign::verifyOutput(const Run &result, const QByteArray &signedBytes)
{
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY(result.err.isEmpty());
    const QList<QByteArray> lines = result.out.split('\n');
    // Splitting "A\nB\n" on '\n' gives three parts, the last empty, so this demands exactly two
    // lines, each ending in a newline.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(2), QByteArray());
    QCOMPARE(lines.at(0), lines.at(0).toUpper());
    // 256 hex digits are 128 bytes, the signature size for the club's key.
    QCOMPARE(lines.at(0).size(), 256);
    // The hex is decoded back to raw bytes and checked against the club certificate, so the
    // signature must cover signedBytes exactly.
    QVERIFY2(
        certs->verify(certs->certificateFile(QStringLiteral("club")), signedBytes, QByteArray::fromHex(lines.at(0))),
        qPrintable(certs->error));
    // The certificate line is compared by fingerprint, so any Base64 text that encodes the same
    // certificate passes.
    QCOMPARE(certs->fingerprintOfText(QString::fromLatin1(lines.at(1))),
             certs->fingerprint(certs->certificateFile(QStringLiteral("club"))));
}

void TestHashsign::toolSignsStandardInput()
{
    installClub();
    // The input is UTF-8, with 'é' as two bytes, but the signature must verify over the single
    // byte \xe9. The tool therefore converts the text before signing it.
    const Run result =
        run(QStringLiteral(HASHSIGN_TOOL),
            {QStringLiteral("--issuer"), QStringLiteral("testbond ca"), QStringLiteral("--store"), store->path()},
            "<Bericht>Ren\xc3\xa9</Bericht>\n");
    verifyOutput(result, "<Bericht>Ren\xe9</Bericht>\n");
}

void TestHashsign::toolSignsFileFromStoreVariable()
{
    // The text is named as a positional argument and the store is given only through
    // QUORIX_CERT_STORE. Standard input stays empty.
    installClub();
    const QString text = certs->file(QStringLiteral("bericht.xml"));
    // No trailing newline, so the signed bytes are the file's bytes exactly.
    QVERIFY(TestCertificates::write(text, "<Bericht>Lid 42</Bericht>"));
    const Run result =
        run(QStringLiteral(HASHSIGN_TOOL), {QStringLiteral("--issuer"), QStringLiteral("Testbond"), text}, QByteArray(),
            {QStringLiteral("QUORIX_CERT_STORE=") + store->path()});
    verifyOutput(result, "<Bericht>Lid 42</Bericht>");
}

// Exit code 2 is for usage errors and 1 for failures while signing. Each message is matched as a
// substring of standard error.
void TestHashsign::toolFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("no issuer") << QStringList() << 2 << "--issuer ontbreekt";
    QTest::newRow("unknown option") << QStringList{"--issuer", "x", "--snel"} << 2 << "onbekende optie --snel";
    QTest::newRow("unknown issuer") << QStringList{"--issuer", "Andere CA"} << 1
                                    << "CertFindCertificateInStore: geen bruikbaar certificaat waarvan de uitgever "
                                       "\"Andere CA\" bevat";
    QTest::newRow("missing file") << QStringList{"--issuer", "Testbond", "/bestaat/niet.xml"} << 1
                                  << "/bestaat/niet.xml is niet te lezen";
}

void TestHashsign::toolFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    installClub();
    const Run result =
        run(QStringLiteral(HASHSIGN_TOOL), arguments << QStringLiteral("--store") << store->path(), "tekst");
    QCOMPARE(result.exitCode, exitCode);
    // On every failure, standard output stays empty, so no partial signature can be read from it.
    QVERIFY(result.out.isEmpty());
    QVERIFY2(QString::fromUtf8(result.err).contains(error), result.err.constData());
}

void TestHashsign::cProgramSignsThroughLibrary()
{
    installClub();
    // The example calls the two-argument library function with no store folder, so the store
    // reaches it only through the environment variable.
    const Run result = run(QStringLiteral(HASHSIGN_EXAMPLE), {QStringLiteral("TESTBOND CERTIFICATIEDIENST")},
                           "Bericht van de club", {QStringLiteral("QUORIX_CERT_STORE=") + store->path()});
    verifyOutput(result, "Bericht van de club");
}

void TestHashsign::cInterfaceAlwaysSetsAllOutputs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("issuer");
    QTest::addColumn<bool>("nullIssuer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("certificate");
    QTest::addColumn<QString>("error");
    // "certificate" tells whether the certificate output may be non-empty. "error" is the required
    // prefix of the failure text, and an empty one demands an empty failure text.
    QTest::newRow("signed") << QByteArray("tekst") << QByteArray("Testbond") << false << HASHSIGN_OK << true << "";
    QTest::newRow("no certificate") << QByteArray("tekst") << QByteArray("Andere CA") << false << HASHSIGN_FAILED
                                    << false << "CertFindCertificateInStore: ";
    // nullIssuer passes a null pointer, while "empty issuer" passes a pointer to an empty string.
    // The two are rejected with different messages.
    QTest::newRow("no issuer") << QByteArray("tekst") << QByteArray() << true << HASHSIGN_FAILED << false
                               << "CreateHash: de tekst of de uitgever ontbreekt";
    QTest::newRow("empty issuer") << QByteArray("tekst") << QByteArray("") << false << HASHSIGN_FAILED << false
                                  << "CertFindCertificateInStore: er is geen zoektekst";
    QTest::newRow("text not UTF-8") << QByteArray("Ren\xe9") << QByteArray("Testbond") << false << HASHSIGN_FAILED
                                    << false << "CreateHash: de tekst is geen geldige UTF-8";
}

void TestHashsign::cInterfaceAlwaysSetsAllOutputs()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, issuer);
    QFETCH(bool, nullIssuer);
    QFETCH(int, result);
    QFETCH(bool, certificate);
    QFETCH(QString, error);
    installClub();
    // Outputs that hold garbage before the call, as an outside caller's may.
    char *hash = reinterpret_cast<char *>(0x1);
    char *cert = reinterpret_cast<char *>(0x1);
    char *failure = reinterpret_cast<char *>(0x1);
    const QByteArray folder = QFile::encodeName(store->path());
    // The store folder is passed explicitly here, together with a null passphrase callback and
    // context.
    QCOMPARE(hashsign_create_hash_in(text.constData(), nullIssuer ? nullptr : issuer.constData(), folder.constData(),
                                     nullptr, nullptr, &hash, &cert, &failure),
             result);
    // Every output is written on every path, success or failure: none stays null and none keeps
    // its garbage value.
    QVERIFY(hash && cert && failure);
    QVERIFY(hash != reinterpret_cast<char *>(0x1) && cert != reinterpret_cast<char *>(0x1) &&
            failure != reinterpret_cast<char *>(0x1));
    // The hash is empty exactly when the call failed, and the certificate is empty unless the row
    // expects one.
    QCOMPARE(QByteArray(hash).isEmpty(), result != HASHSIGN_OK);
    QCOMPARE(QByteArray(cert).isEmpty(), !certificate);
    QVERIFY2(error.isEmpty() ? QByteArray(failure).isEmpty() : QString::fromUtf8(failure).startsWith(error), failure);
    if (result == HASHSIGN_OK)
        QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), text, QByteArray::fromHex(hash)));
    hashsign_free(hash);
    hashsign_free(cert);
    hashsign_free(failure);
}

void TestHashsign::textOutsideCodePageIsHashedAsQuestionMark()
{
    installClub();
    const QByteArray folder = QFile::encodeName(store->path());
    const QByteArray utf8 = QStringLiteral("€ Łódź").toUtf8();
    char *hash = nullptr;
    char *cert = nullptr;
    char *failure = nullptr;
    QCOMPARE(hashsign_create_hash_in(utf8.constData(), "Testbond", folder.constData(), nullptr, nullptr, &hash, &cert,
                                     &failure),
             HASHSIGN_OK);
    const QByteArray signature = QByteArray::fromHex(hash);
    const QString club = certs->certificateFile(QStringLiteral("club"));
    // The expected single-byte form: characters the code page holds keep their byte, and the two
    // letters it lacks become '?'. It is split into two literals so the hex escape \xf3 does not
    // absorb the following 'd'.
    const QByteArray ansi("\x80 ?\xf3"
                          "d?");
    QVERIFY(certs->verify(club, ansi, signature));
    // The signature does not verify over the raw UTF-8 input, which shows the conversion happens
    // before hashing.
    QVERIFY(!certs->verify(club, utf8, signature));
    hashsign_free(hash);
    hashsign_free(cert);
    hashsign_free(failure);
}

namespace {
// A passphrase callback with the library's C signature. It records each question in the
// QStringList given as context and writes "geheim" without a terminating zero. It returns the
// length written, or -1 when the buffer is too small.
int giveSecret(const char *question, char *buffer, size_t size, void *context)
{
    static_cast<QStringList *>(context)->append(QString::fromUtf8(question));
    const QByteArray secret("geheim");
    if (size < size_t(secret.size()))
        return -1;
    memcpy(buffer, secret.constData(), size_t(secret.size()));
    return int(secret.size());
}

// Declines every request, so the library has no passphrase for the encrypted file.
int giveNothing(const char *, char *, size_t, void *)
{
    return -1;
}
} // namespace

void TestHashsign::passphraseComesFromCallback()
{
    QVERIFY2(certs->makePkcs12(QStringLiteral("club"), storePath(QStringLiteral("club.p12")), QStringLiteral("geheim")),
             qPrintable(certs->error));
    // Owner-only permissions, because files holding a private key that the group or others can
    // read are refused.
    QVERIFY(QFile::setPermissions(storePath(QStringLiteral("club.p12")), QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray folder = QFile::encodeName(store->path());
    QStringList questions;
    char *hash = nullptr;
    char *cert = nullptr;
    char *failure = nullptr;
    QCOMPARE(hashsign_create_hash_in("tekst", "Testbond", folder.constData(), giveSecret, &questions, &hash, &cert,
                                     &failure),
             HASHSIGN_OK);
    // Asked once, with a question that names the PKCS#12 file.
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().contains(QStringLiteral("club.p12")));
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), "tekst", QByteArray::fromHex(hash)));
    hashsign_free(hash);
    hashsign_free(cert);
    hashsign_free(failure);

    // The three pointers are reused after being freed; the call overwrites all of them. The
    // context may be null here because giveNothing never reads it.
    QCOMPARE(
        hashsign_create_hash_in("tekst", "Testbond", folder.constData(), giveNothing, nullptr, &hash, &cert, &failure),
        HASHSIGN_FAILED);
    QVERIFY2(QByteArray(failure).contains("geen wachtwoord opgegeven"), failure);
    hashsign_free(hash);
    hashsign_free(cert);
    hashsign_free(failure);
}

void TestHashsign::refusedSha1IsSaidPlainly()
{
    installClub();
    // An OpenSSL configuration that, like a strict system crypto policy, offers
    // no SHA-1 signing.
    const Run result =
        run(QStringLiteral(HASHSIGN_TOOL),
            {QStringLiteral("--issuer"), QStringLiteral("Testbond"), QStringLiteral("--store"), store->path()}, "tekst",
            {QStringLiteral("OPENSSL_CONF=") + certs->file(QStringLiteral("nosha1.cnf"))});
    // A signing failure, so exit code 1, and the message names the missing SHA-1 support instead
    // of a generic crypto error.
    QCOMPARE(result.exitCode, 1);
    const QString error = QString::fromUtf8(result.err);
    QVERIFY2(error.contains(QStringLiteral("CryptCreateHash: dit systeem staat geen SHA-1-handtekeningen met RSA toe")),
             qPrintable(error));
}

void TestHashsign::libraryLinksAndExportsOnlyWhatItNeeds()
{
    // readelf -d lists the NEEDED libraries. libcrypto must be among them, and none of the listed
    // names may appear.
    const Run needed = run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(HASHSIGN_LIBRARY)}, {});
    QCOMPARE(needed.exitCode, 0);
    QVERIFY(needed.out.contains("libcrypto"));
    for (const char *unwanted : {"Sql", "fbclient", "Gui", "Widgets", "Network", "libssl"})
        QVERIFY2(!needed.out.contains(unwanted), unwanted);

    const Run symbols =
        run(QStringLiteral("nm"),
            {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(HASHSIGN_LIBRARY)}, {});
    QCOMPARE(symbols.exitCode, 0);
    QStringList exported;
    for (const QByteArray &line : symbols.out.split('\n'))
        if (line.contains(" T "))
            exported << QString::fromLatin1(line.split(' ').last());
    exported.sort();
    QCOMPARE(exported, (QStringList{"hashsign_create_hash", "hashsign_create_hash_in", "hashsign_free"}));
}

QTEST_GUILESS_MAIN(TestHashsign)
#include "tst_hashsign.moc"
