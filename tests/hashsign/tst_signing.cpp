/*
 * Tests SignWithStoredCertificate, CreateHash and the PEM, Base64 and single-byte text helpers in
 * process. initTestCase makes two CAs and several certificates in a shared work folder: club and
 * club2048 share one subject under the first CA, expired has that subject with a negative
 * validity, second has the same O value under the second CA, other differs entirely, and big
 * carries an oversized comment extension. init gives each test an empty store. Tests copy files
 * into it under chosen names, because the store is scanned in file name order, and call sign,
 * which builds a SigningRequest for that store. Outcomes are checked by step, error number,
 * failure text and openssl verification.
 */
#include "TestCertificates.h"
#include "shared/signing/Signer.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

// The signing module against certificates made by openssl, every signature
// checked by openssl as the federation's broker checks it.
class TestSigning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signatureVerifiesWithOpenSsl_data();
    void signatureVerifiesWithOpenSsl();
    void signatureIsDeterministicAndCoversEveryByte();
    void textIsSignedOverItsWholeLength();
    void certificateIsChosenByAttributeValue_data();
    void certificateIsChosenByAttributeValue();
    void firstMatchInFileNameOrderIsUsed();
    void expiredAndKeylessCertificatesArePassedOver();
    void nothingUsableNamesEveryReason();
    void keyReadableByOthersIsRefused_data();
    void keyReadableByOthersIsRefused();
    void encryptedPkcs12AsksForItsPassphrase();
    void encryptedPkcs12WithoutPassphraseIsPassedOver();
    void encryptedPemKeyWithWrongPassphraseFails();
    void passphraseFromEnvironmentWins();
    void keyOfAnotherCertificateIsRefused();
    void missingStoreFolderIsReported();
    void emptySearchTextIsRefused();
    void certificateLargerThanTenKilobytesSigns();
    void pemBlockLayout_data();
    void pemBlockLayout();
    void certificateTextsReadBackByOpenSsl();
    void ansiBytes_data();
    void ansiBytes();
    void createHashChoosesByIssuer();
    void createHashReportsCertificateWhenKeyIsRefused();

private:
    SigningResult sign(const QByteArray &text, const QString &match, NameField field = NameField::Subject,
                       PassphraseSource passphrase = {});
    QString storePath(const QString &name) const { return QDir(store->path()).filePath(name); }
    void installPair(const QString &name, const QString &as);
    QByteArray derOf(const QString &name);

    QTemporaryDir work;
    std::unique_ptr<TestCertificates> certs;
    std::unique_ptr<QTemporaryDir> store;
};

void TestSigning::initTestCase()
{
    // A passphrase left in the environment is used before any callback (see
    // passphraseFromEnvironmentWins) and would change the outcome of the encrypted-key tests.
    qunsetenv(CertificatePassphraseVariable);
    QVERIFY(work.isValid());
    certs = std::make_unique<TestCertificates>(work.path());
    // The O value "TESTBOND/12345", with a literal slash, is what most searches below look for.
    const QString club = QStringLiteral("/C=NL/O=TESTBOND\\/12345/OU=6F1C2B7A/CN=Tennisclub De Lob");
    QVERIFY2(certs->makeCa(QStringLiteral("ca"), QStringLiteral("/O=Testbond Certificatiedienst/CN=Testbond CA")),
             qPrintable(certs->error));
    QVERIFY2(certs->makeCa(QStringLiteral("ca2"), QStringLiteral("/O=Andere Uitgever/CN=Andere CA")),
             qPrintable(certs->error));
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("club"), club), qPrintable(certs->error));
    // Same subject with a 2048-bit key, whose signature is 256 bytes, or 512 hex digits, against
    // club's 256 digits.
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("club2048"), club, 365, 2048),
             qPrintable(certs->error));
    // Matches "TESTBOND/12345" by subject, but its issuer is the second CA.
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca2"), QStringLiteral("second"),
                                    QStringLiteral("/C=NL/O=TESTBOND\\/12345/CN=Tweede certificaat")),
             qPrintable(certs->error));
    // A validity of -1 days makes it already expired. With club's subject, it matches every club
    // search.
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("expired"), club, -1),
             qPrintable(certs->error));
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca2"), QStringLiteral("other"),
                                    QStringLiteral("/C=NL/O=ANDERBOND\\/999/CN=Andere club")),
             qPrintable(certs->error));
    // An nsComment of 11000 characters pushes the DER form of big past 10 KB.
    QVERIFY(TestCertificates::write(certs->file(QStringLiteral("big.cnf")),
                                    "nsComment = \"" + QByteArray(11000, 'x') + "\"\n"));
    QVERIFY2(certs->makeCertificate(QStringLiteral("ca"), QStringLiteral("big"), club, 365, 1024,
                                    {QStringLiteral("-extfile"), certs->file(QStringLiteral("big.cnf"))}),
             qPrintable(certs->error));
}

void TestSigning::init()
{
    store = std::make_unique<QTemporaryDir>();
    QVERIFY(store->isValid());
}

// The default PassphraseSource is empty, so an encrypted key gets no passphrase unless the
// environment variable provides one.
SigningResult TestSigning::sign(const QByteArray &text, const QString &match, NameField field,
                                PassphraseSource passphrase)
{
    SigningRequest request;
    request.text = text;
    request.match = match;
    request.field = field;
    request.storeFolder = store->path();
    request.passphrase = std::move(passphrase);
    return SignWithStoredCertificate(request);
}

// The certificate is installed readable by all, since only files holding a key are checked for
// their mode. The key keeps copy's default permissions, which every signing test here accepts.
void TestSigning::installPair(const QString &name, const QString &as)
{
    QVERIFY(TestCertificates::copy(certs->certificateFile(name), storePath(as + QStringLiteral(".pem")),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(TestCertificates::copy(certs->keyFile(name), storePath(as + QStringLiteral(".key"))));
}

// The certificate in DER, converted by openssl, for a byte-for-byte comparison with
// result.certificateDer.
QByteArray TestSigning::derOf(const QString &name)
{
    QByteArray der;
    certs->openssl({QStringLiteral("x509"), QStringLiteral("-in"), certs->certificateFile(name),
                    QStringLiteral("-outform"), QStringLiteral("DER")},
                   &der);
    return der;
}

void TestSigning::signatureVerifiesWithOpenSsl_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hexLength");
    // hexLength is twice the signature's byte count: 1024 bits give 128 bytes and 256 digits, and
    // 2048 bits give 512 digits.
    QTest::newRow("certificate and key file, 1024 bits") << "pair"
                                                         << "club" << 256;
    QTest::newRow("certificate and key file, 2048 bits") << "pair"
                                                         << "club2048" << 512;
    QTest::newRow("certificate and key in one PEM file") << "combined"
                                                         << "club" << 256;
    QTest::newRow("PKCS#12 without passphrase") << "p12"
                                                << "club" << 256;
}

void TestSigning::signatureVerifiesWithOpenSsl()
{
    QFETCH(QString, layout);
    QFETCH(QString, name);
    QFETCH(int, hexLength);
    if (layout == QLatin1String("pair")) {
        installPair(name, QStringLiteral("club"));
    } else if (layout == QLatin1String("combined")) {
        // Certificate followed by key in one club.pem, with no separate key file.
        QVERIFY(TestCertificates::write(storePath(QStringLiteral("club.pem")),
                                        TestCertificates::read(certs->certificateFile(name)) +
                                            TestCertificates::read(certs->keyFile(name))));
    } else {
        QVERIFY2(certs->makePkcs12(name, storePath(QStringLiteral("club.p12"))), qPrintable(certs->error));
        // The PKCS#12 holds the key, so it must be owner-only like a key file.
        QVERIFY(QFile::setPermissions(storePath(QStringLiteral("club.p12")), QFile::ReadOwner | QFile::WriteOwner));
    }
    // The text holds a Latin-1 byte and CRLF. SignWithStoredCertificate signs the bytes as given,
    // with no conversion.
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<Bericht><Naam>Ren\xe9</Naam>"
                            "<Certificaat></Certificaat><Signature></Signature></Bericht>";
    const SigningResult result = sign(text, QStringLiteral("TESTBOND/12345"));
    QVERIFY2(result.ok, qPrintable(result.failure));
    QCOMPARE(result.certificateDer, derOf(name));
    QVERIFY2(certs->verify(certs->certificateFile(name), text, result.signature), qPrintable(certs->error));
    const QString hex = SignatureHex(result.signature);
    QCOMPARE(hex.size(), hexLength);
    QCOMPARE(hex, hex.toUpper());
    // SignatureHex writes upper-case hex, two digits per byte, that decodes back to the same
    // signature.
    QCOMPARE(QByteArray::fromHex(hex.toLatin1()), result.signature);
}

void TestSigning::signatureIsDeterministicAndCoversEveryByte()
{
    installPair(QStringLiteral("club"), QStringLiteral("club"));
    const QByteArray text = "<Bericht>Lid 1234</Bericht>";
    QByteArray changed = text;
    // Index 14 is the '2' in "1234" (nine characters of "<Bericht>", then "Lid "), giving "Lid
    // 1534". A single changed byte must change the signature.
    changed[14] = '5';
    const SigningResult first = sign(text, QStringLiteral("TESTBOND/12345"));
    const SigningResult again = sign(text, QStringLiteral("TESTBOND/12345"));
    const SigningResult other = sign(changed, QStringLiteral("TESTBOND/12345"));
    QVERIFY(first.ok && again.ok && other.ok);
    QCOMPARE(again.signature, first.signature);
    QVERIFY(other.signature != first.signature);
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), changed, other.signature));
    // The first signature does not verify over the changed text, so every byte is covered.
    QVERIFY(!certs->verify(certs->certificateFile(QStringLiteral("club")), changed, first.signature));
}

void TestSigning::textIsSignedOverItsWholeLength()
{
    installPair(QStringLiteral("club"), QStringLiteral("club"));
    // Seven bytes with a zero at index 4. The whole array is signed, not only "voor" up to the
    // zero.
    const QByteArray text("voor\0na", 7);
    const SigningResult result = sign(text, QStringLiteral("TESTBOND/12345"));
    QVERIFY(result.ok);
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), text, result.signature));
}

void TestSigning::certificateIsChosenByAttributeValue_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("found");
    const int subject = int(NameField::Subject);
    const int issuer = int(NameField::Issuer);
    // A match is a case-insensitive substring of one attribute value in the chosen name. A string
    // that spans two attributes, or a value from the other name, does not match.
    QTest::newRow("subject: federation and club number") << "TESTBOND/12345" << subject << true;
    QTest::newRow("subject: other letter case") << "testbond/12345" << subject << true;
    QTest::newRow("subject: part of a value") << "BOND/123" << subject << true;
    QTest::newRow("subject: common name") << "de lob" << subject << true;
    QTest::newRow("subject: another club number") << "TESTBOND/12346" << subject << false;
    QTest::newRow("subject: across two attributes") << "12345, Tennisclub" << subject << false;
    QTest::newRow("subject: the issuer's name") << "Testbond CA" << subject << false;
    QTest::newRow("issuer: common name") << "Testbond CA" << issuer << true;
    QTest::newRow("issuer: other letter case") << "TESTBOND certificatiedienst" << issuer << true;
    QTest::newRow("issuer: the subject's name") << "TESTBOND/12345" << issuer << false;
}

void TestSigning::certificateIsChosenByAttributeValue()
{
    QFETCH(QString, match);
    QFETCH(int, field);
    QFETCH(bool, found);
    installPair(QStringLiteral("club"), QStringLiteral("club"));
    const SigningResult result = sign("tekst", match, NameField(field));
    QCOMPARE(result.ok, found);
    if (!found) {
        QCOMPARE(result.failedStep, SigningStep::FindCertificate);
        QCOMPARE(result.errorNumber, StoreError::NotFound);
        QVERIFY(result.certificateDer.isEmpty());
        // When nothing matches, no certificate is returned and the failure quotes the search text.
        QVERIFY2(result.failure.contains(match), qPrintable(result.failure));
    }
}

void TestSigning::firstMatchInFileNameOrderIsUsed()
{
    installPair(QStringLiteral("second"), QStringLiteral("b-tweede"));
    installPair(QStringLiteral("club"), QStringLiteral("c-club"));
    // Name order is a-ander (no match), b-tweede (match), c-club (match), so b-tweede is chosen
    // even though c-club is the first CA's certificate.
    installPair(QStringLiteral("other"), QStringLiteral("a-ander"));
    QCOMPARE(sign("x", QStringLiteral("TESTBOND/12345")).certificateDer, derOf(QStringLiteral("second")));
    // 'B' is 0x42 and 'b' is 0x62, so B-club.pem now comes before b-tweede.pem. The key is renamed
    // too, so the pair stays complete.
    QVERIFY(QFile::rename(storePath(QStringLiteral("c-club.pem")), storePath(QStringLiteral("B-club.pem"))));
    QVERIFY(QFile::rename(storePath(QStringLiteral("c-club.key")), storePath(QStringLiteral("B-club.key"))));
    // Byte order of the names: upper case before lower case.
    QCOMPARE(sign("x", QStringLiteral("TESTBOND/12345")).certificateDer, derOf(QStringLiteral("club")));
}

void TestSigning::expiredAndKeylessCertificatesArePassedOver()
{
    // The expired pair and the certificate without a key come first in name order. Both are
    // skipped without ending the search.
    installPair(QStringLiteral("expired"), QStringLiteral("1-verlopen"));
    QVERIFY(TestCertificates::copy(certs->certificateFile(QStringLiteral("second")),
                                   storePath(QStringLiteral("2-zonder-sleutel.pem"))));
    installPair(QStringLiteral("club"), QStringLiteral("3-club"));
    const SigningResult result = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY2(result.ok, qPrintable(result.failure));
    QCOMPARE(result.certificateDer, derOf(QStringLiteral("club")));
}

void TestSigning::nothingUsableNamesEveryReason()
{
    installPair(QStringLiteral("expired"), QStringLiteral("1-verlopen"));
    QVERIFY(TestCertificates::copy(certs->certificateFile(QStringLiteral("second")),
                                   storePath(QStringLiteral("2-zonder-sleutel.pem"))));
    installPair(QStringLiteral("other"), QStringLiteral("3-ander"));
    // A broken .crt counts as a certificate file and is reported; the .txt file is never read.
    QVERIFY(TestCertificates::write(storePath(QStringLiteral("4-kapot.crt")), "geen certificaat"));
    QVERIFY(TestCertificates::write(storePath(QStringLiteral("notities.txt")), "niet gelezen"));
    const SigningResult result = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY(!result.ok);
    QCOMPARE(result.failedStep, SigningStep::FindCertificate);
    QCOMPARE(result.errorNumber, StoreError::NotFound);
    QVERIFY(result.certificateDer.isEmpty());
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd-MM-yyyy"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QVERIFY2(result.failure.contains(QStringLiteral("1-verlopen.pem: verlopen op ")), qPrintable(result.failure));
    // The expiry date is written as dd-MM-yyyy, and either yesterday or today is accepted.
    QVERIFY2(result.failure.contains(yesterday) || result.failure.contains(today), qPrintable(result.failure));
    QVERIFY2(result.failure.contains(QStringLiteral("2-zonder-sleutel.pem: de privésleutel ontbreekt")),
             qPrintable(result.failure));
    QVERIFY2(result.failure.contains(QStringLiteral("4-kapot.crt: geen leesbaar certificaat")),
             qPrintable(result.failure));
    // 3-ander does not match the search, so it is not a reason and is not named.
    QVERIFY(!result.failure.contains(QStringLiteral("3-ander")));
    QVERIFY(!result.failure.contains(QStringLiteral("notities")));
}

void TestSigning::keyReadableByOthersIsRefused_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("mode");
    // 0644 and 0604 give read access to others, and 0640 to the group. The combined file holds the
    // key, so it is checked like a key file.
    QTest::newRow("key file readable by all") << "pair" << 0644;
    QTest::newRow("key file readable by the group") << "pair" << 0640;
    QTest::newRow("PKCS#12 file readable by all") << "p12" << 0604;
    QTest::newRow("combined file readable by all") << "combined" << 0644;
}

void TestSigning::keyReadableByOthersIsRefused()
{
    QFETCH(QString, layout);
    QFETCH(int, mode);
    QString keyFile;
    if (layout == QLatin1String("pair")) {
        installPair(QStringLiteral("club"), QStringLiteral("club"));
        keyFile = storePath(QStringLiteral("club.key"));
    } else if (layout == QLatin1String("p12")) {
        keyFile = storePath(QStringLiteral("club.p12"));
        QVERIFY2(certs->makePkcs12(QStringLiteral("club"), keyFile), qPrintable(certs->error));
    } else {
        keyFile = storePath(QStringLiteral("club.pem"));
        QVERIFY(
            TestCertificates::write(keyFile, TestCertificates::read(certs->certificateFile(QStringLiteral("club"))) +
                                                 TestCertificates::read(certs->keyFile(QStringLiteral("club")))));
    }
    QVERIFY(::chmod(QFile::encodeName(keyFile).constData(), mode_t(mode)) == 0);
    const SigningResult result = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY(!result.ok);
    QCOMPARE(result.failedStep, SigningStep::AcquirePrivateKey);
    QCOMPARE(result.errorNumber, StoreError::KeyTooOpen);
    // The certificate was found before its key was refused, so its DER is still returned.
    QCOMPARE(result.certificateDer, derOf(QStringLiteral("club")));
    QVERIFY(result.signature.isEmpty());
    QVERIFY2(result.failure.contains(keyFile) && result.failure.contains(QStringLiteral("chmod 600")),
             qPrintable(result.failure));
    // The mode appears in octal, e.g. 0640 as "640", next to the file and the "chmod 600" advice.
    QVERIFY2(result.failure.contains(QString::number(mode, 8)), qPrintable(result.failure));
}

void TestSigning::encryptedPkcs12AsksForItsPassphrase()
{
    QVERIFY2(certs->makePkcs12(QStringLiteral("club"), storePath(QStringLiteral("club.p12")), QStringLiteral("geheim")),
             qPrintable(certs->error));
    QStringList questions;
    const SigningResult result =
        sign("tekst", QStringLiteral("TESTBOND/12345"), NameField::Subject, [&](const QString &question) {
            questions << question;
            return std::optional<QString>(QStringLiteral("geheim"));
        });
    // No mode is set, so the PKCS#12 keeps whatever makePkcs12 gives it, which passes here.
    QVERIFY2(result.ok, qPrintable(result.failure));
    QCOMPARE(questions.size(), 1);
    // The question names the full path of the file that needs the passphrase.
    QVERIFY2(questions.first().contains(storePath(QStringLiteral("club.p12"))), qPrintable(questions.first()));
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), "tekst", result.signature));
}

void TestSigning::encryptedPkcs12WithoutPassphraseIsPassedOver()
{
    // a-club.p12 is encrypted and sorts before b-tweede.
    QVERIFY(
        certs->makePkcs12(QStringLiteral("club"), storePath(QStringLiteral("a-club.p12")), QStringLiteral("geheim")));
    installPair(QStringLiteral("second"), QStringLiteral("b-tweede"));
    // Without an answer, the encrypted file is passed over and the search goes on to b-tweede.
    const SigningResult noAnswer = sign("tekst", QStringLiteral("TESTBOND/12345"), NameField::Subject,
                                        [](const QString &) { return std::optional<QString>(); });
    QVERIFY2(noAnswer.ok, qPrintable(noAnswer.failure));
    QCOMPARE(noAnswer.certificateDer, derOf(QStringLiteral("second")));

    QVERIFY(QFile::remove(storePath(QStringLiteral("b-tweede.pem"))));
    const SigningResult wrong = sign("tekst", QStringLiteral("TESTBOND/12345"), NameField::Subject,
                                     [](const QString &) { return std::optional<QString>(QStringLiteral("fout")); });
    QVERIFY(!wrong.ok);
    // The certificate inside a PKCS#12 is only reachable with the passphrase, so a wrong one fails
    // the FindCertificate step. For a separate PEM key, the same mistake fails AcquirePrivateKey.
    QCOMPARE(wrong.failedStep, SigningStep::FindCertificate);
    QVERIFY2(wrong.failure.contains(QStringLiteral("a-club.p12: het wachtwoord is onjuist")),
             qPrintable(wrong.failure));
    const SigningResult none = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY2(none.failure.contains(QStringLiteral("a-club.p12: versleuteld en er is geen wachtwoord opgegeven")),
             qPrintable(none.failure));
}

// The certificate is in plain PEM, so it is found without a passphrase, and every failure here
// lies in AcquirePrivateKey with the certificate's DER returned.
void TestSigning::encryptedPemKeyWithWrongPassphraseFails()
{
    QVERIFY(
        TestCertificates::copy(certs->certificateFile(QStringLiteral("club")), storePath(QStringLiteral("club.pem"))));
    QVERIFY2(certs->makeEncryptedKey(QStringLiteral("club"), storePath(QStringLiteral("club.key")),
                                     QStringLiteral("geheim")),
             qPrintable(certs->error));
    QVERIFY(QFile::setPermissions(storePath(QStringLiteral("club.key")), QFile::ReadOwner | QFile::WriteOwner));

    const SigningResult none = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QCOMPARE(none.failedStep, SigningStep::AcquirePrivateKey);
    QCOMPARE(none.errorNumber, StoreError::NoPassphrase);
    QCOMPARE(none.certificateDer, derOf(QStringLiteral("club")));

    const SigningResult wrong = sign("tekst", QStringLiteral("TESTBOND/12345"), NameField::Subject,
                                     [](const QString &) { return std::optional<QString>(QStringLiteral("fout")); });
    QCOMPARE(wrong.failedStep, SigningStep::AcquirePrivateKey);
    QVERIFY2(wrong.failure.contains(QStringLiteral("het wachtwoord is onjuist")), qPrintable(wrong.failure));

    const SigningResult right = sign("tekst", QStringLiteral("TESTBOND/12345"), NameField::Subject,
                                     [](const QString &) { return std::optional<QString>(QStringLiteral("geheim")); });
    QVERIFY2(right.ok, qPrintable(right.failure));
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), "tekst", right.signature));
}

void TestSigning::passphraseFromEnvironmentWins()
{
    QVERIFY(certs->makePkcs12(QStringLiteral("club"), storePath(QStringLiteral("club.p12")), QStringLiteral("geheim")));
    // Set only around this call and cleared right after, so later tests are unaffected.
    qputenv(CertificatePassphraseVariable, "geheim");
    bool asked = false;
    const SigningResult result =
        sign("tekst", QStringLiteral("TESTBOND/12345"), NameField::Subject, [&](const QString &) {
            asked = true;
            return std::optional<QString>();
        });
    qunsetenv(CertificatePassphraseVariable);
    QVERIFY2(result.ok, qPrintable(result.failure));
    // The environment's passphrase was used, so the callback was never asked.
    QVERIFY(!asked);
}

void TestSigning::keyOfAnotherCertificateIsRefused()
{
    QVERIFY(
        TestCertificates::copy(certs->certificateFile(QStringLiteral("club")), storePath(QStringLiteral("club.pem"))));
    // club.key holds second's key. It is paired with club.pem by name, then rejected because it
    // does not belong to that certificate.
    QVERIFY(TestCertificates::copy(certs->keyFile(QStringLiteral("second")), storePath(QStringLiteral("club.key"))));
    const SigningResult result = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY(!result.ok);
    QCOMPARE(result.failedStep, SigningStep::AcquirePrivateKey);
    QCOMPARE(result.errorNumber, StoreError::KeyRejected);
    QVERIFY2(result.failure.contains(QStringLiteral("hoort niet bij het certificaat")), qPrintable(result.failure));
}

void TestSigning::missingStoreFolderIsReported()
{
    // Built by hand so storeFolder can point at a folder that does not exist.
    SigningRequest request;
    request.text = "tekst";
    request.match = QStringLiteral("TESTBOND/12345");
    request.storeFolder = storePath(QStringLiteral("bestaat-niet"));
    const SigningResult result = SignWithStoredCertificate(request);
    QVERIFY(!result.ok);
    QCOMPARE(result.failedStep, SigningStep::FindCertificate);
    QVERIFY2(result.failure.contains(QStringLiteral("bestaat niet")), qPrintable(result.failure));
}

void TestSigning::emptySearchTextIsRefused()
{
    installPair(QStringLiteral("club"), QStringLiteral("club"));
    // An empty search text is refused as an invalid argument. As a substring, it would be
    // contained in every value.
    const SigningResult result = sign("tekst", QString(), NameField::Issuer);
    QVERIFY(!result.ok);
    QCOMPARE(result.failedStep, SigningStep::FindCertificate);
    QCOMPARE(result.errorNumber, StoreError::InvalidArgument);
}

void TestSigning::certificateLargerThanTenKilobytesSigns()
{
    installPair(QStringLiteral("big"), QStringLiteral("club"));
    const SigningResult result = sign("tekst", QStringLiteral("TESTBOND/12345"));
    QVERIFY2(result.ok, qPrintable(result.failure));
    // 10 KB is 10240 bytes.
    QVERIFY(result.certificateDer.size() > 10241);
    QCOMPARE(certs->fingerprintOfText(CertificatePem(result.certificateDer)),
             certs->fingerprint(certs->certificateFile(QStringLiteral("big"))));
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("big")), "tekst", result.signature));
}

void TestSigning::pemBlockLayout_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QList<int>>("lineLengths");
    // Base64 of n bytes has 4*ceil(n/3) characters, in lines of 64: 49 bytes give 68 characters
    // (64 + 4), and 100 bytes give 136 (64 + 64 + 8).
    QTest::newRow("1 byte") << 1 << QList<int>{4};
    QTest::newRow("3 bytes") << 3 << QList<int>{4};
    QTest::newRow("48 bytes") << 48 << QList<int>{64};
    QTest::newRow("49 bytes") << 49 << QList<int>{64, 4};
    QTest::newRow("96 bytes") << 96 << QList<int>{64, 64};
    QTest::newRow("100 bytes") << 100 << QList<int>{64, 64, 8};
}

void TestSigning::pemBlockLayout()
{
    QFETCH(int, bytes);
    QFETCH(QList<int>, lineLengths);
    QByteArray der(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        der[i] = char(i * 37 + 11);
    const QString pem = CertificatePem(der);
    QVERIFY(pem.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\r\n")));
    QVERIFY(pem.endsWith(QStringLiteral("\r\n-----END CERTIFICATE-----")));
    const QStringList lines = pem.split(QStringLiteral("\r\n"));
    // Splitting on CRLF yields header, body lines and footer, hence two parts more than
    // lineLengths.
    QCOMPARE(lines.size(), lineLengths.size() + 2);
    QString base64;
    for (int i = 0; i < lineLengths.size(); ++i) {
        QCOMPARE(lines.at(i + 1).size(), lineLengths.at(i));
        base64 += lines.at(i + 1);
    }
    // No bare LF: every '\n' must follow '\r'.
    QVERIFY(!pem.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    QCOMPARE(base64, CertificateBase64(der));
    QCOMPARE(base64.size(), 4 * ((bytes + 2) / 3));
    QCOMPARE(QByteArray::fromBase64(base64.toLatin1()), der);
}

void TestSigning::certificateTextsReadBackByOpenSsl()
{
    const QByteArray der = derOf(QStringLiteral("club"));
    const QByteArray expected = certs->fingerprint(certs->certificateFile(QStringLiteral("club")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(certs->fingerprintOfText(CertificatePem(der)), expected);
    const QString bare = CertificateBase64(der);
    // CertificateBase64 is the same Base64 as the PEM body, on one line without breaks.
    QVERIFY(!bare.contains(u'\n') && !bare.contains(u'\r'));
    QCOMPARE(certs->fingerprintOfText(bare), expected);
}

void TestSigning::ansiBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "Lid 12" << QByteArray("Lid 12");
    QTest::newRow("Latin-1 letters") << "René Müller" << QByteArray("Ren\xe9 M\xfcller");
    // AnsiBytes maps each character to one code-page byte, or '?' when the code page lacks it. A
    // character outside the basic plane gives a single '?', and the text ends at the first zero
    // character.
    QTest::newRow("euro sign and quotes") << "€ „x”" << QByteArray("\x80 \x84x\x94");
    QTest::newRow("letter outside the code page") << "Łukasz" << QByteArray("?ukasz");
    QTest::newRow("character outside the basic plane") << "a\U0001F3BEb" << QByteArray("a?b");
    QTest::newRow("ends at the first zero") << QString::fromUtf16(u"ab\0cd", 5) << QByteArray("ab");
}

void TestSigning::ansiBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(AnsiBytes(text), bytes);
}

void TestSigning::createHashChoosesByIssuer()
{
    // a-ander comes first in name order, but its issuer is the second CA, so the issuer search
    // skips it.
    installPair(QStringLiteral("other"), QStringLiteral("a-ander"));
    installPair(QStringLiteral("club"), QStringLiteral("b-club"));
    // CreateHash takes the text as a QString and signs its single-byte form, so "René" verifies as
    // "Ren\xe9".
    const CreateHashResult result = CreateHash(QStringLiteral("René"), QStringLiteral("testbond ca"), store->path());
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.certificate, CertificateBase64(derOf(QStringLiteral("club"))));
    QVERIFY(certs->verify(certs->certificateFile(QStringLiteral("club")), "Ren\xe9",
                          QByteArray::fromHex(result.hash.toLatin1())));

    const CreateHashResult none = CreateHash(QStringLiteral("x"), QStringLiteral("Onbekende CA"), store->path());
    QVERIFY(!none.ok);
    QVERIFY(none.hash.isEmpty() && none.certificate.isEmpty());
    // On failure, hash and certificate are empty and the error starts with the failing step's
    // name.
    QVERIFY2(none.error.startsWith(QStringLiteral("CertFindCertificateInStore: ")), qPrintable(none.error));
}

void TestSigning::createHashReportsCertificateWhenKeyIsRefused()
{
    installPair(QStringLiteral("club"), QStringLiteral("club"));
    // Mode 0604, readable by others, so the key is refused after the certificate has already been
    // found.
    QVERIFY(QFile::setPermissions(storePath(QStringLiteral("club.key")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const CreateHashResult result = CreateHash(QStringLiteral("x"), QStringLiteral("Testbond CA"), store->path());
    QVERIFY(!result.ok);
    QVERIFY(result.hash.isEmpty());
    QCOMPARE(result.certificate, CertificateBase64(derOf(QStringLiteral("club"))));
    QVERIFY2(result.error.startsWith(QStringLiteral("CryptAcquireCertificatePrivateKey: ")), qPrintable(result.error));
}

QTEST_GUILESS_MAIN(TestSigning)
#include "tst_signing.moc"
