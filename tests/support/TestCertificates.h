#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Certificates for signing tests, made with the openssl command in a work
// folder: a CA, club certificates signed by it, and the checks of a signature
// and of a certificate text with openssl as the federation's broker would.
// Header only, so that test programs that link nothing of the database can use it.
class TestCertificates
{
public:
    explicit TestCertificates(const QString &workFolder)
        : m_folder(workFolder)
    {}

    QString error; // what went wrong in the last failed call

    QString file(const QString &name) const { return QDir(m_folder).filePath(name); }
    QString certificateFile(const QString &name) const { return file(name + QStringLiteral(".pem")); }
    QString keyFile(const QString &name) const { return file(name + QStringLiteral(".key")); }

    bool openssl(const QStringList &arguments, QByteArray *output = nullptr, const QByteArray &input = QByteArray())
    {
        QProcess process;
        process.setWorkingDirectory(m_folder);
        process.start(QStringLiteral("openssl"), arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            error = QStringLiteral("openssl %1: %2")
                        .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
            return false;
        }
        if (output)
            *output = process.readAllStandardOutput();
        return true;
    }

    // A self-signed CA `name` with the given subject ("/O=.../CN=...").
    bool makeCa(const QString &name, const QString &subject)
    {
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile(name),
                        QStringLiteral("-out"), certificateFile(name), QStringLiteral("-subj"), subject,
                        QStringLiteral("-days"), QStringLiteral("3650")});
    }

    // A key and a certificate `name` signed by the CA `ca`; days -1 makes it
    // expired since yesterday. Extra arguments go to "openssl x509 -req".
    bool makeCertificate(const QString &ca, const QString &name, const QString &subject, int days = 365,
                         int bits = 1024, const QStringList &extra = QStringList())
    {
        const QString request = file(name + QStringLiteral(".csr"));
        if (!openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:%1").arg(bits),
                      QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile(name), QStringLiteral("-out"),
                      request, QStringLiteral("-subj"), subject}))
            return false;
        return openssl(QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                                   QStringLiteral("-CA"), certificateFile(ca), QStringLiteral("-CAkey"), keyFile(ca),
                                   QStringLiteral("-set_serial"), QString::number(++m_serial), QStringLiteral("-days"),
                                   QString::number(days), QStringLiteral("-out"), certificateFile(name)} +
                       extra);
    }

    // The certificate `name` with its key as a PKCS#12 file (empty passphrase: none).
    bool makePkcs12(const QString &name, const QString &target, const QString &passphrase = QString())
    {
        return openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                        certificateFile(name), QStringLiteral("-inkey"), keyFile(name), QStringLiteral("-out"), target,
                        QStringLiteral("-passout"), QStringLiteral("pass:") + passphrase});
    }

    // The key of `name` encrypted with a passphrase, as PEM.
    bool makeEncryptedKey(const QString &name, const QString &target, const QString &passphrase)
    {
        return openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyFile(name), QStringLiteral("-aes256"),
                        QStringLiteral("-passout"), QStringLiteral("pass:") + passphrase, QStringLiteral("-out"),
                        target});
    }

    static bool write(const QString &path, const QByteArray &bytes,
                      QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        QFile out(path);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size() &&
               out.setPermissions(permissions);
    }

    static QByteArray read(const QString &path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Copies a file into the store with owner-only rights (or those given).
    static bool copy(const QString &from, const QString &to,
                     QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        return write(to, read(from), permissions);
    }

    // True when openssl verifies `signature` (raw bytes) over `data` with the
    // public key of the certificate in `certificatePath` (SHA-1, PKCS#1 v1.5).
    bool verify(const QString &certificatePath, const QByteArray &data, const QByteArray &signature)
    {
        const QString key = file(QStringLiteral("verify-pub.pem"));
        const QString dataFile = file(QStringLiteral("verify-data.bin"));
        const QString signatureFile = file(QStringLiteral("verify-sig.bin"));
        if (!openssl({QStringLiteral("x509"), QStringLiteral("-in"), certificatePath, QStringLiteral("-pubkey"),
                      QStringLiteral("-noout"), QStringLiteral("-out"), key}) ||
            !write(dataFile, data) || !write(signatureFile, signature))
            return false;
        QByteArray output;
        if (!openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), key,
                      QStringLiteral("-signature"), signatureFile, dataFile},
                     &output))
            return false;
        return output.contains("Verified OK");
    }

    // The SHA-256 fingerprint of a certificate file as openssl reads it
    // ("PEM" or "DER"); empty when openssl cannot read it.
    QByteArray fingerprint(const QString &path, const QString &format = QStringLiteral("PEM"))
    {
        QByteArray output;
        if (!openssl({QStringLiteral("x509"), QStringLiteral("-inform"), format, QStringLiteral("-in"), path,
                      QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                     &output))
            return QByteArray();
        return output.trimmed();
    }

    // The fingerprint of a certificate given as text (PEM block or bare Base64).
    QByteArray fingerprintOfText(const QString &text)
    {
        const bool pem = text.startsWith(QStringLiteral("-----BEGIN"));
        const QString path = file(QStringLiteral("readback.crt"));
        if (!write(path, pem ? text.toLatin1() : QByteArray::fromBase64(text.toLatin1())))
            return QByteArray();
        return fingerprint(path, pem ? QStringLiteral("PEM") : QStringLiteral("DER"));
    }

private:
    QString m_folder;
    int m_serial = 1000;
};
