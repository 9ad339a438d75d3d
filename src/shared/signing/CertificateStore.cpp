/*
 * Finds a signing certificate and its private key among the files of one folder. find walks the
 * files in name order. It reads .p12/.pfx files as PKCS#12 and .pem/.crt/.cer files as a
 * certificate (PEM, else DER). It returns the first certificate whose subject or issuer has a
 * value containing the search text, that is valid today and that has a known key location.
 * acquirePrivateKey then checks the key file's permissions, loads the key unless PKCS#12 already
 * gave it, and requires an RSA key that belongs to the certificate. Every failure sets a
 * StoreFailure number and reason.
 */
#include "CertificateStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <sys/stat.h>

// These deleters let std::unique_ptr own OpenSSL certificates and keys, freeing each with its
// OpenSSL free function.
void X509Free::operator()(X509 *certificate) const
{
    X509_free(certificate);
}

void PkeyFree::operator()(EVP_PKEY *key) const
{
    EVP_PKEY_free(key);
}

namespace {

struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

struct Pkcs12Free
{
    void operator()(PKCS12 *p12) const { PKCS12_free(p12); }
};

enum class FileKind { None, Pkcs12, Certificate };

FileKind kindOf(const QString &fileName)
{
    // Only the last suffix counts, lower-cased: "Bond.P12" is PKCS#12, and "cert.pem.bak" is
    // ignored without being listed as passed over.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("p12") || suffix == QLatin1String("pfx"))
        return FileKind::Pkcs12;
    if (suffix == QLatin1String("pem") || suffix == QLatin1String("crt") || suffix == QLatin1String("cer"))
        return FileKind::Certificate;
    return FileKind::None;
}

// OpenSSL's last error as text, and its code; clears the queue.
QString openSslText(unsigned long *code = nullptr)
{
    // Takes the most recent error in the queue, then clears them all so that later reports start
    // clean. Without an error the code is 0 and the text is "onbekende fout".
    const unsigned long error = ERR_peek_last_error();
    if (code)
        *code = error;
    char buffer[256] = {};
    if (error)
        ERR_error_string_n(error, buffer, sizeof buffer);
    ERR_clear_error();
    return error ? QString::fromLatin1(buffer) : QStringLiteral("onbekende fout");
}

BioPtr memoryBio(const QByteArray &bytes)
{
    // The memory BIO reads the array's buffer in place, so bytes must stay alive and unchanged
    // while the BIO is used. Every caller keeps it in scope.
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QString dateText(const ASN1_TIME *time)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections. A missing or
    // unconvertible time shows as "?".
    struct tm parts = {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return QStringLiteral("?");
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday).toString(QStringLiteral("dd-MM-yyyy"));
}

// Empty when the certificate may be used today; otherwise why not.
QString validityProblem(X509 *certificate)
{
    // A start time after now makes the certificate not yet valid, and an end time before now makes
    // it expired. The start is checked first.
    if (X509_cmp_current_time(X509_get0_notBefore(certificate)) > 0)
        return QStringLiteral("nog niet geldig (vanaf %1)").arg(dateText(X509_get0_notBefore(certificate)));
    if (X509_cmp_current_time(X509_get0_notAfter(certificate)) < 0)
        return QStringLiteral("verlopen op %1").arg(dateText(X509_get0_notAfter(certificate)));
    return QString();
}

const X509_NAME *nameOf(X509 *certificate, NameField field)
{
    return field == NameField::Subject ? X509_get_subject_name(certificate) : X509_get_issuer_name(certificate);
}

// Hands the passphrase to OpenSSL's PEM reader and remembers what happened.
struct PemPassphrase
{
    // asked is set once OpenSSL wants a passphrase, and given once one was supplied. Asked without
    // given means the passphrase was refused, not that it was wrong.
    const CertificateStore *store;
    QString file;
    bool asked = false;
    bool given = false;
};

// OpenSSL calls this only for an encrypted key. Returning -1 aborts the read when no passphrase
// exists or when it is longer than size. The bytes are copied without a terminator, and their
// count is returned.
int pemPassphraseCallback(char *buffer, int size, int, void *context)
{
    auto *state = static_cast<PemPassphrase *>(context);
    state->asked = true;
    const std::optional<QByteArray> passphrase = state->store->passphraseFor(state->file);
    if (!passphrase || passphrase->size() > size)
        return -1;
    state->given = true;
    std::copy(passphrase->begin(), passphrase->end(), buffer);
    return int(passphrase->size());
}

bool readFile(const QString &path, QByteArray *bytes, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("niet te lezen (%1)").arg(file.errorString());
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// A PKCS#12 file gives its certificate and key; an encrypted one needs its passphrase.
std::optional<StoredCertificate> readPkcs12(const CertificateStore &store, const QString &path, QString *reason)
{
    QByteArray bytes;
    if (!readFile(path, &bytes, reason))
        return std::nullopt;
    const BioPtr bio = memoryBio(bytes);
    std::unique_ptr<PKCS12, Pkcs12Free> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) {
        *reason = QStringLiteral("geen leesbaar PKCS#12-bestand (%1)").arg(openSslText());
        return std::nullopt;
    }
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    // The empty passphrase is tried first, so unencrypted files open without asking. Its error is
    // cleared so that a later report describes only the second attempt.
    if (PKCS12_parse(p12.get(), "", &key, &certificate, nullptr) != 1) {
        ERR_clear_error();
        const std::optional<QByteArray> passphrase = store.passphraseFor(path);
        if (!passphrase) {
            *reason = QStringLiteral("versleuteld en er is geen wachtwoord opgegeven");
            return std::nullopt;
        }
        if (PKCS12_parse(p12.get(), passphrase->constData(), &key, &certificate, nullptr) != 1) {
            *reason = QStringLiteral("het wachtwoord is onjuist of het bestand is beschadigd (%1)").arg(openSslText());
            return std::nullopt;
        }
    }
    // Both outputs go into unique_ptrs before any check, so they are freed on every path,
    // including the missing-certificate return.
    StoredCertificate found;
    found.file = path;
    found.certificate.reset(certificate);
    found.key.reset(key);
    if (key)
        found.keyFile = path;
    if (!certificate) {
        *reason = QStringLiteral("bevat geen certificaat");
        return std::nullopt;
    }
    return found;
}

// A certificate file: the first certificate in it, PEM or DER, and where its key is.
std::optional<StoredCertificate> readCertificateFile(const QString &path, QString *reason)
{
    QByteArray bytes;
    if (!readFile(path, &bytes, reason))
        return std::nullopt;
    StoredCertificate found;
    found.file = path;
    const BioPtr bio = memoryBio(bytes);
    // PEM is tried first, then the same bytes as DER. d2i_X509 advances der, so der is a separate
    // pointer.
    found.certificate.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!found.certificate) {
        const auto *der = reinterpret_cast<const unsigned char *>(bytes.constData());
        found.certificate.reset(d2i_X509(nullptr, &der, long(bytes.size())));
    }
    if (!found.certificate) {
        *reason = QStringLiteral("geen leesbaar certificaat (%1)").arg(openSslText());
        return std::nullopt;
    }
    // A DER success leaves the failed PEM attempt's errors queued. Clearing them keeps later
    // reports from picking them up.
    ERR_clear_error();
    const QFileInfo info(path);
    // The key is taken from the certificate file itself when it holds a private-key block, else
    // from a file beside it: "bond.crt" pairs with "bond.key". Without either, keyFile stays empty
    // and find passes the certificate over.
    const QString keyFile = info.dir().filePath(info.completeBaseName() + QStringLiteral(".key"));
    if (bytes.contains("PRIVATE KEY-----"))
        found.keyFile = path;
    else if (QFileInfo::exists(keyFile))
        found.keyFile = keyFile;
    return found;
}

QStringList storeFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // Case-sensitive sorting makes the choice among several usable files depend only on their
    // names: the first in order wins.
    std::sort(names.begin(), names.end());
    return names;
}

QString fieldName(NameField field)
{
    return field == NameField::Subject ? QStringLiteral("het onderwerp") : QStringLiteral("de uitgever");
}

// Returns false so that callers can record the failure and return in one statement.
bool fail(StoreFailure *failure, unsigned long number, const QString &reason)
{
    failure->number = number;
    failure->reason = reason;
    return false;
}

} // namespace

QString CertificateStoreFolder()
{
    // A set QUORIX_CERT_STORE overrides the default. Otherwise the folder sits under
    // XDG_DATA_HOME, or under ~/.local/share when that is unset.
    const QString configured = qEnvironmentVariable("QUORIX_CERT_STORE");
    if (!configured.isEmpty())
        return configured;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/quorix/certs");
}

QByteArray StoredCertificate::der() const
{
    // The first call passes no output buffer and only measures. The second call writes the bytes
    // and advances out. A failed encoding gives an empty array.
    const int size = i2d_X509(certificate.get(), nullptr);
    if (size <= 0)
        return QByteArray();
    QByteArray bytes(size, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    i2d_X509(certificate.get(), &out);
    return bytes;
}

bool NameValueContains(const X509_NAME *name, const QString &text)
{
    // Each attribute value is converted to UTF-8 and matched as a case-insensitive substring; one
    // match is enough. A value that cannot be converted is skipped. So "bondsnummer" matches
    // "[Bond] BondsNummer".
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
        unsigned char *utf8 = nullptr;
        const int length = ASN1_STRING_to_UTF8(&utf8, data);
        if (length < 0)
            continue;
        const QString value = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
        OPENSSL_free(utf8);
        if (value.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The default folder is fixed at construction, so later environment changes do not move this
// store.
CertificateStore::CertificateStore(const QString &folder, PassphraseSource passphrase)
    : m_folder(folder.isEmpty() ? CertificateStoreFolder() : folder)
    , m_passphrase(std::move(passphrase))
{}

std::optional<QByteArray> CertificateStore::passphraseFor(const QString &file) const
{
    // A set variable wins for every file, even when empty. The source is asked only when the
    // variable is unset, and its answer is sent as UTF-8.
    if (qEnvironmentVariableIsSet(CertificatePassphraseVariable))
        return qgetenv(CertificatePassphraseVariable);
    if (!m_passphrase)
        return std::nullopt;
    const std::optional<QString> answer =
        m_passphrase(QStringLiteral("Wachtwoord van het certificaatbestand %1:").arg(QDir::toNativeSeparators(file)));
    if (!answer)
        return std::nullopt;
    return answer->toUtf8();
}

std::optional<StoredCertificate> CertificateStore::find(const QString &text, NameField field, StoreFailure *failure)
{
    // An empty text is contained in every value and would match any certificate, so it is refused
    // before the folder is read.
    if (text.isEmpty()) {
        fail(failure, StoreError::InvalidArgument,
             QStringLiteral("er is geen zoektekst voor %1 van het certificaat opgegeven").arg(fieldName(field)));
        return std::nullopt;
    }
    if (!QFileInfo(m_folder).isDir()) {
        fail(failure, StoreError::NotFound, QStringLiteral("de certificatenmap %1 bestaat niet").arg(m_folder));
        return std::nullopt;
    }
    // Lists each unreadable file, and each matching certificate rejected for validity or a missing
    // key, with its reason. Certificates of other names are skipped silently.
    QStringList passedOver;
    for (const QString &name : storeFiles(m_folder)) {
        const QString path = QDir(m_folder).filePath(name);
        const FileKind kind = kindOf(name);
        if (kind == FileKind::None)
            continue;
        QString reason;
        std::optional<StoredCertificate> found =
            kind == FileKind::Pkcs12 ? readPkcs12(*this, path, &reason) : readCertificateFile(path, &reason);
        if (!found) {
            passedOver << QStringLiteral("%1: %2").arg(name, reason);
            continue;
        }
        if (!NameValueContains(nameOf(found->certificate.get(), field), text))
            continue;
        reason = validityProblem(found->certificate.get());
        // Only the key's location is required here. Whether the key loads and fits is left to
        // acquirePrivateKey.
        if (reason.isEmpty() && found->keyFile.isEmpty())
            reason = QStringLiteral("de privésleutel ontbreekt");
        if (reason.isEmpty())
            return found;
        passedOver << QStringLiteral("%1: %2").arg(name, reason);
    }
    // With text "X", folder F and one expired match a.pem, the reason reads: geen bruikbaar
    // certificaat waarvan het onderwerp "X" bevat in F; overgeslagen: a.pem: verlopen op ….
    QString reason = QStringLiteral("geen bruikbaar certificaat waarvan %1 \"%2\" bevat in %3")
                         .arg(fieldName(field), text, QDir::toNativeSeparators(m_folder));
    if (!passedOver.isEmpty())
        reason += QStringLiteral("; overgeslagen: ") + passedOver.join(QStringLiteral("; "));
    fail(failure, StoreError::NotFound, reason);
    return std::nullopt;
}

// Takes a certificate from find and runs these checks in order: the key file exists, it is closed
// to group and others, the key loads, it is RSA, and it fits the certificate. The first failing
// check sets failure. On success found.key holds the key.
bool CertificateStore::acquirePrivateKey(StoredCertificate &found, StoreFailure *failure)
{
    const QString keyFile = QDir::toNativeSeparators(found.keyFile);
    struct stat status = {};
    if (::stat(QFile::encodeName(found.keyFile).constData(), &status) != 0)
        return fail(failure, StoreError::NotFound, QStringLiteral("het sleutelbestand %1 ontbreekt").arg(keyFile));
    // Any group or other bit refuses the key, even group read. Mode 0640 is reported as "0640",
    // since the octal text is padded to four digits. A PKCS#12 key file is held to the same rule.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return fail(failure, StoreError::KeyTooOpen,
                    QStringLiteral("het sleutelbestand %1 is ook voor anderen toegankelijk (rechten %2); "
                                   "de sleutel wordt niet gebruikt tot alleen de eigenaar het kan lezen "
                                   "(chmod 600 %1)")
                        .arg(keyFile, QString::number(status.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0'))));
    if (!found.key) {
        QByteArray bytes;
        QString reason;
        if (!readFile(found.keyFile, &bytes, &reason))
            return fail(failure, StoreError::NotFound,
                        QStringLiteral("het sleutelbestand %1 is %2").arg(keyFile, reason));
        PemPassphrase passphrase{this, found.keyFile};
        const BioPtr bio = memoryBio(bytes);
        found.key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, pemPassphraseCallback, &passphrase));
        if (!found.key && passphrase.asked && !passphrase.given) {
            ERR_clear_error();
            return fail(
                failure, StoreError::NoPassphrase,
                QStringLiteral("de sleutel in %1 is versleuteld en er is geen wachtwoord opgegeven").arg(keyFile));
        }
        if (!found.key) {
            unsigned long code = 0;
            const QString text = openSslText(&code);
            // OpenSSL's error code becomes the failure number when there is one, else KeyRejected.
            // The reason adds that the passphrase may be wrong only when one was asked.
            return fail(failure, code ? code : StoreError::KeyRejected,
                        QStringLiteral("de sleutel in %1 is niet te lezen%2 (%3)")
                            .arg(keyFile,
                                 passphrase.asked ? QStringLiteral(" of het wachtwoord is onjuist") : QString(), text));
        }
    }
    // Signing uses SHA-1 with RSA, so any other key type is refused even when it belongs to the
    // certificate.
    if (!EVP_PKEY_is_a(found.key.get(), "RSA"))
        return fail(
            failure, StoreError::KeyRejected,
            QStringLiteral("de sleutel in %1 is geen RSA-sleutel en kan niet met SHA-1/RSA tekenen").arg(keyFile));
    // Fails when the key is not the partner of the certificate's public key. The queued error is
    // cleared because the reason given is this message.
    if (X509_check_private_key(found.certificate.get(), found.key.get()) != 1) {
        ERR_clear_error();
        return fail(failure, StoreError::KeyRejected,
                    QStringLiteral("de sleutel in %1 hoort niet bij het certificaat").arg(keyFile));
    }
    return true;
}
