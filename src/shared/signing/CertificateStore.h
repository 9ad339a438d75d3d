#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <openssl/types.h>
#include <optional>

// The club's certificates and their private keys live in one folder per user:
// $QUORIX_CERT_STORE, else $XDG_DATA_HOME/quorix/certs (~/.local/share/quorix/certs).
// The folder is read in file-name order (byte order of the names):
// - "*.p12", "*.pfx": a PKCS#12 file with the certificate and its key;
// - "*.pem", "*.crt", "*.cer": a certificate (PEM, or DER for ".cer"); its key is
//   either a PRIVATE KEY block in the same file or the file with the same base
//   name and the extension ".key".
// Other files are passed over. A file that holds a private key must be readable
// by its owner only (chmod 600): a key that group or others may read is refused.
QString CertificateStoreFolder();

// The environment variable that may hold the passphrase of encrypted key files.
inline constexpr const char *CertificatePassphraseVariable = "QUORIX_CERT_PASSPHRASE";

// Asked for the passphrase of an encrypted key file when the environment variable
// is not set; the question names the file. Returns nullopt when none is given.
using PassphraseSource = std::function<std::optional<QString>(const QString &question)>;

struct X509Free
{
    void operator()(X509 *certificate) const;
};
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const;
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Which name of a certificate is searched.
enum class NameField { Subject, Issuer };

// Error numbers of the store's own refusals (errno values). Failures inside
// OpenSSL carry OpenSSL's own error code instead.
namespace StoreError {
inline constexpr unsigned long NotFound = 2;         // ENOENT
inline constexpr unsigned long KeyTooOpen = 13;      // EACCES
inline constexpr unsigned long NoPassphrase = 126;   // ENOKEY
inline constexpr unsigned long KeyRejected = 129;    // EKEYREJECTED
inline constexpr unsigned long InvalidArgument = 22; // EINVAL
} // namespace StoreError

struct StoredCertificate
{
    QString file;    // the file that holds the certificate
    QString keyFile; // the file that holds its private key
    X509Ptr certificate;
    PkeyPtr key; // already read from a PKCS#12 file; otherwise read by acquirePrivateKey()

    QByteArray der() const;
};

struct StoreFailure
{
    unsigned long number = 0;
    QString reason;
};

class CertificateStore
{
public:
    // An empty folder means CertificateStoreFolder().
    explicit CertificateStore(const QString &folder = QString(), PassphraseSource passphrase = {});

    const QString &folder() const { return m_folder; }

    // The first certificate, in file-name order, of which one attribute value of
    // its subject (or issuer) name contains `text`, ignoring case, that is valid
    // today and has a private key in the store. Matching certificates that are
    // expired, not yet valid, without a key or unreadable are passed over; the
    // failure names each of them with its reason.
    std::optional<StoredCertificate> find(const QString &text, NameField field, StoreFailure *failure);

    // Reads the private key of `found`: refuses a key file that group or others
    // may read, asks for the passphrase of an encrypted key, and checks that the
    // key is an RSA key that belongs to the certificate.
    bool acquirePrivateKey(StoredCertificate &found, StoreFailure *failure);

    // The passphrase for `file`: the environment variable, else the source.
    std::optional<QByteArray> passphraseFor(const QString &file) const;

private:
    QString m_folder;
    PassphraseSource m_passphrase;
};

// True when one attribute value of `name` contains `text`, ignoring case.
bool NameValueContains(const X509_NAME *name, const QString &text);
