/*
 * Runs SignText against certificates made during the run. initTestCase builds a test CA and a club
 * certificate whose subject holds TESTBOND/12345, and init gives each test a fresh temporary store
 * folder named in QUORIX_CERT_STORE. SignText looks up a certificate by text in its subject, signs
 * the message bytes and returns a SignTextResult with a success flag, a hex signature, the
 * certificate text and an error. The tests cover a normal signature, where the store is found, a
 * missing certificate, a key file that is too widely readable and an encrypted key whose
 * passphrase comes from ScriptedPrompter.
 */
#include "ScriptedPrompter.h"
#include "TestCertificates.h"

#include "shared/SignText.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// SignText as the exchange library calls it for every message: the store from
// the environment, the passphrase through the prompter, signatures checked by
// openssl and the certificate text read back by openssl.
class TestSignText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signsWithTheClubCertificate();
    void storeFolderFollowsTheEnvironment_data();
    void storeFolderFollowsTheEnvironment();
    void noCertificateGivesCallNameAndNumber();
    void refusedKeyKeepsTheCertificateText();
    void encryptedKeyAsksThroughThePrompter();

private:
    // store is replaced in init, so this path always points into the running test's own folder.
    QString storePath(const QString &name) const { return QDir(store->path()).filePath(name); }
    void installClub(const QString &folder);

    // work holds the CA and the club certificate, made once for the whole run; store is recreated
    // before each test.
    QTemporaryDir work;
    std::unique_ptr<TestCertificates> certs;
    std::unique_ptr<QTemporaryDir> store;
};

void TestSignText::initTestCase()
{
    // The variable is cleared once before any test, so no test runs with a value inherited from
    // outside.
    qunsetenv("QUORIX_CERT_PASSPHRASE");
    QVERIFY(work.isValid());
    certs = std::make_unique<TestCertificates>(work.path());
    QVERIFY2(certs->makeCa(QStringLiteral("ca"), QStringLiteral("/O=Testbond Certificatiedienst/CN=Testbond CA")),
             qPrintable(certs->error));
    // The backslash escapes the slash in the subject syntax, so O becomes TESTBOND/12345, the text
    // SignText is asked to find.
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("club"),
                                    QStringLiteral("/C=NL/O=TESTBOND\\/12345/OU=6F1C2B7A/CN=Tennisclub De Lob")),
             qPrintable(certs->error));
}

void TestSignText::init()
{
    // Each test gets a new store, so the files and permissions one test sets up never reach the
    // next.
    store = std::make_unique<QTemporaryDir>();
    QVERIFY(store->isValid());
    qputenv("QUORIX_CERT_STORE", QFile::encodeName(store->path()));
}

void TestSignText::cleanup()
{
    // init sets the variable again before the next test.
    qunsetenv("QUORIX_CERT_STORE");
}

void TestSignText::installClub(const QString &folder)
{
    // Copies the club certificate and key into the folder as club.pem and club.key. A failing
    // QVERIFY only returns from this helper, not from the test.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(TestCertificates::copy(certs->certificateFile(QStringLiteral("club")),
                                   QDir(folder).filePath(QStringLiteral("club.pem"))));
    QVERIFY(TestCertificates::copy(certs->keyFile(QStringLiteral("club")),
                                   QDir(folder).filePath(QStringLiteral("club.key"))));
}

void TestSignText::signsWithTheClubCertificate()
{
    installClub(store->path());
    // The message includes a Latin-1 byte and CRLF line ends, and it is signed as raw bytes.
    const QByteArray message = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<Bericht><Achternaam>Ren\xe9"
                               "</Achternaam><Certificaat></Certificaat><Signature></Signature></Bericht>";
    const SignTextResult result = SignText(message, QStringLiteral("TESTBOND/12345"));
    QVERIFY2(result.success, qPrintable(result.error));
    QVERIFY(result.error.isEmpty());
    // 256 hex characters are a 128-byte signature, written in upper case; decoded from hex, it
    // must verify against the club certificate.
    QCOMPARE(result.signature.size(), 256);
    QCOMPARE(result.signature, result.signature.toUpper());
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), message,
                          QByteArray::fromHex(result.signature.toLatin1())));
    // The certificate text is PEM with CRLF line ends and no line end after the closing line; its
    // fingerprint must match that of the certificate file.
    QVERIFY(result.certificate.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\r\n")));
    QVERIFY(result.certificate.endsWith(QStringLiteral("\r\n-----END CERTIFICATE-----")));
    QCOMPARE(certs->fingerprintOfText(result.certificate),
             certs->fingerprint(certs->certificateFile(QStringLiteral("club"))));
}

void TestSignText::storeFolderFollowsTheEnvironment_data()
{
    QTest::addColumn<bool>("storeVariable");
    QTest::newRow("QUORIX_CERT_STORE") << true;
    QTest::newRow("XDG_DATA_HOME/quorix/certs") << false;
}

void TestSignText::storeFolderFollowsTheEnvironment()
{
    QFETCH(bool, storeVariable);
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Without the store variable, SignText falls back to quorix/certs under XDG_DATA_HOME; this
    // row points XDG_DATA_HOME at the test's store.
    const QString folder =
        storeVariable ? storePath(QStringLiteral("elders")) : storePath(QStringLiteral("quorix/certs"));
    installClub(folder);
    if (storeVariable) {
        qputenv("QUORIX_CERT_STORE", QFile::encodeName(folder));
    } else {
        qunsetenv("QUORIX_CERT_STORE");
        qputenv("XDG_DATA_HOME", QFile::encodeName(store->path()));
    }
    // The subject text is given in lower case and still finds the certificate.
    const SignTextResult result = SignText("tekst", QStringLiteral("testbond/12345"));
    // Restored before the QVERIFY, because a failing QVERIFY returns at once and would skip the
    // restore.
    qputenv("XDG_DATA_HOME", savedDataHome);
    QVERIFY2(result.success, qPrintable(result.error));
}

void TestSignText::noCertificateGivesCallNameAndNumber()
{
    installClub(store->path());
    // No certificate holds 99999. The error starts with a call name and the code 2, quotes the
    // search text and names the store folder, and no signature or certificate is returned.
    const SignTextResult result = SignText("tekst", QStringLiteral("TESTBOND/99999"));
    QVERIFY(!result.success);
    QVERIFY(result.signature.isEmpty());
    QVERIFY(result.certificate.isEmpty());
    QVERIFY2(result.error.startsWith(QStringLiteral("CertFindCertificateInStore: 2 (geen bruikbaar certificaat "
                                                    "waarvan het onderwerp \"TESTBOND/99999\" bevat")),
             qPrintable(result.error));
    QVERIFY2(result.error.contains(store->path()), qPrintable(result.error));
}

void TestSignText::refusedKeyKeepsTheCertificateText()
{
    installClub(store->path());
    // The key file is made readable by group and others. SignText then refuses it with code 13 but
    // still returns the certificate text.
    QVERIFY(QFile::setPermissions(storePath(QStringLiteral("club.key")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const SignTextResult result = SignText("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY(!result.success);
    QVERIFY(result.signature.isEmpty());
    QVERIFY2(result.error.startsWith(QStringLiteral("CryptAcquireCertificatePrivateKey: 13 (")),
             qPrintable(result.error));
    QCOMPARE(certs->fingerprintOfText(result.certificate),
             certs->fingerprint(certs->certificateFile(QStringLiteral("club"))));
}

void TestSignText::encryptedKeyAsksThroughThePrompter()
{
    // The key is packed into a passphrase-protected PKCS#12 file readable only by its owner,
    // unlike the refused key in the previous test.
    QVERIFY2(certs->makePkcs12(QStringLiteral("club"), storePath(QStringLiteral("club.p12")), QStringLiteral("geheim")),
             qPrintable(certs->error));
    QVERIFY(QFile::setPermissions(storePath(QStringLiteral("club.p12")), QFile::ReadOwner | QFile::WriteOwner));
    ScriptedPrompter prompter;
    // One Password prompt is expected; its text names the file, and the scripted answer unlocks
    // the key.
    prompter.answerPassword(QStringLiteral("geheim"));
    const SignTextResult result = SignText("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY2(result.success, qPrintable(result.error));
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Password);
    QVERIFY(prompter.lastText().contains(storePath(QStringLiteral("club.p12"))));
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), "tekst",
                          QByteArray::fromHex(result.signature.toLatin1())));

    // The second call is expected to fail because no passphrase was given, so the answer scripted
    // above only serves the first prompt.
    const SignTextResult unanswered = SignText("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY(!unanswered.success);
    QVERIFY2(unanswered.error.contains(QStringLiteral("club.p12: versleuteld en er is geen wachtwoord opgegeven")),
             qPrintable(unanswered.error));
}

QTEST_GUILESS_MAIN(TestSignText)
#include "tst_signtext.moc"
