#include "CertificateSetup.h"

#include "shared/signing/CertificateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

QString nameEntry(const X509_NAME *name, int nid)
{
    // Only the first entry for the given NID is used; an absent entry or a failed UTF-8 conversion
    // gives an empty string.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return QString();
    const ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char *utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    // ASN1_STRING_to_UTF8 allocates the buffer, so it is freed once its text has been copied into
    // the QString.
    OPENSSL_free(utf8);
    return text;
}

X509 *readCertificate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix chooses the format. p12 and pfx are read as PKCS#12. cer is tried as DER first.
    // Every other file, and a cer file that is not DER, is read as PEM.
    if (suffix == QLatin1String("p12") || suffix == QLatin1String("pfx")) {
        const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        PKCS12 *p12 = d2i_PKCS12(nullptr, &data, bytes.size());
        if (!p12)
            return nullptr;
        EVP_PKEY *key = nullptr;
        X509 *certificate = nullptr;
        // The passphrase comes from the environment variable named by
        // CertificatePassphraseVariable; when it is not set, an empty passphrase is used.
        const QByteArray passphrase = qgetenv(CertificatePassphraseVariable);
        if (!PKCS12_parse(p12, passphrase.constData(), &key, &certificate, nullptr))
            certificate = nullptr;
        // The private key is only freed; the caller owns the returned certificate and frees it
        // with X509_free.
        EVP_PKEY_free(key);
        PKCS12_free(p12);
        return certificate;
    }
    if (suffix == QLatin1String("cer")) {
        const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        if (X509 *certificate = d2i_X509(nullptr, &data, bytes.size()))
            return certificate;
    }
    BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return certificate;
}

} // namespace

QList<FederationCertificate> ListFederationCertificates(QString *error, const QString &folder)
{
    QList<FederationCertificate> found;
    // An empty folder argument means the default certificate store folder.
    const QDir store(folder.isEmpty() ? CertificateStoreFolder() : folder);
    if (!store.exists()) {
        *error = QStringLiteral("Fout bij openen systemstore 'MY'");
        return found;
    }
    const QStringList files =
        store.entryList({QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer"),
                         QStringLiteral("*.p12"), QStringLiteral("*.pfx")},
                        QDir::Files, QDir::Name);
    for (const QString &name : files) {
        X509 *certificate = readCertificate(store.filePath(name));
        if (!certificate)
            continue;
        FederationCertificate entry;
        entry.organisation = nameEntry(X509_get_subject_name(certificate), NID_organizationName);
        entry.unit = nameEntry(X509_get_subject_name(certificate), NID_organizationalUnitName);
        entry.issuerName = nameEntry(X509_get_issuer_name(certificate), NID_commonName);
        entry.file = store.filePath(name);
        // The name fields are copied out first, so the certificate is freed before the
        // organisation filter can skip it.
        X509_free(certificate);
        // Only a club's certificate: "FEDERATION/NUMBER" as its organisation.
        if (entry.federationName().isEmpty() || entry.clubNumber().isEmpty())
            continue;
        found << entry;
    }
    return found;
}

bool IsKnownBroker(const QString &broker)
{
    const QString value = broker.trimmed();
    // Compared after trimming and without regard to case, so a padded or upper-case copy of either
    // host still counts as known.
    return value.isEmpty() || value.compare(ProductionBrokerHost, Qt::CaseInsensitive) == 0 ||
           value.compare(TestBrokerHost, Qt::CaseInsensitive) == 0;
}
