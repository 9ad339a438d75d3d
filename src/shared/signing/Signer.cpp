/*
 * Signs a byte text with a certificate from the store. SignWithStoredCertificate finds the
 * certificate and has the store read and check its private key, then sign() makes an RSA PKCS#1
 * v1.5 signature over the SHA-1 digest. A failing stage records its SigningStep, an error number
 * and a Dutch reason in the SigningResult and stops there. The certificate's DER is kept once one
 * was chosen. OpenSSL's error queue is cleared at the start and again by fail(), so a failure
 * reports only errors from this signing. CreateHash wraps all this for outside programs:
 * Windows-1252 bytes, issuer matching, and hex, Base64 and a call-named error.
 */
#include "Signer.h"

#include <QStringEncoder>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/proverr.h>
#include <openssl/rsa.h>
#include <openssl/rsaerr.h>

namespace {

// Deleter that lets a unique_ptr free the digest context on every return path of sign().
struct MdContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// The Dutch reason that fail() puts in front of OpenSSL's own text when SHA-1 signing itself is
// refused.
const char *const policyText = "dit systeem staat geen SHA-1-handtekeningen met RSA toe (cryptobeleid van het "
                               "systeem of van OpenSSL); de bond vraagt SHA-1, dus vraag de beheerder SHA-1-"
                               "handtekeningen voor Quorix toe te staan";

// A refusal of SHA-1 by the system's crypto policy, as OpenSSL reports it.
bool refusesDigest(unsigned long code)
{
    // Only the reason part of the packed error code is compared, so the refusal is recognised
    // whichever library or function raised it.
    const int reason = ERR_GET_REASON(code);
    return reason == PROV_R_DIGEST_NOT_ALLOWED || reason == RSA_R_DIGEST_NOT_ALLOWED ||
           reason == PROV_R_INVALID_DIGEST || reason == EVP_R_INVALID_DIGEST || reason == EVP_R_UNSUPPORTED_ALGORITHM;
}

// Fills result from the most recently queued OpenSSL error and clears the queue. Always returns
// false, so callers can return its result directly. With no queued error the number is 0 and the
// text is "onbekende fout".
bool fail(SigningResult &result, SigningStep step, bool atStart)
{
    const unsigned long code = ERR_peek_last_error();
    char buffer[256] = {};
    if (code)
        ERR_error_string_n(code, buffer, sizeof buffer);
    ERR_clear_error();
    result.ok = false;
    result.failedStep = step;
    result.errorNumber = code;
    const QString openSsl = code ? QString::fromLatin1(buffer) : QStringLiteral("onbekende fout");
    // Setting up SHA-1 signing with a key that is known to be RSA only fails
    // when the system refuses SHA-1 signatures.
    if (atStart || refusesDigest(code))
        result.failure = QStringLiteral("%1 (%2)").arg(QLatin1String(policyText), openSsl);
    else
        result.failure = openSsl;
    return false;
}

// Works in four calls: set up SHA-1 with PKCS#1 v1.5 padding, feed the text, ask the signature
// size, then sign into a buffer of that size. Only a setup failure is passed as atStart, the case
// read as a policy refusal.
bool sign(SigningResult &result, EVP_PKEY *key, const QByteArray &text)
{
    std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    // EVP_DigestSignInit_ex fills this with a key context owned by the digest context, so it is
    // never freed on its own.
    EVP_PKEY_CTX *keyContext = nullptr;
    if (!context || EVP_DigestSignInit_ex(context.get(), &keyContext, "SHA1", nullptr, nullptr, key, nullptr) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1)
        return fail(result, SigningStep::CreateHash, true);
    if (EVP_DigestSignUpdate(context.get(), text.constData(), size_t(text.size())) != 1)
        return fail(result, SigningStep::HashData, false);
    // The first final call, with a null buffer, only reports the length to allocate; for a
    // 2048-bit RSA key that is 256.
    size_t length = 0;
    if (EVP_DigestSignFinal(context.get(), nullptr, &length) != 1)
        return fail(result, SigningStep::SignatureLength, false);
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSignFinal(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length) != 1)
        return fail(result, SigningStep::Sign, false);
    // The second call reports how many bytes it actually wrote, and the buffer is cut to that
    // length.
    signature.truncate(qsizetype(length));
    result.signature = signature;
    result.ok = true;
    return true;
}

} // namespace

SigningResult SignWithStoredCertificate(const SigningRequest &request)
{
    SigningResult result;
    // Errors left by earlier OpenSSL use would otherwise be reported as this signing's failure.
    ERR_clear_error();
    CertificateStore store(request.storeFolder, request.passphrase);
    StoreFailure failure;
    std::optional<StoredCertificate> found = store.find(request.match, request.field, &failure);
    if (!found) {
        result.failedStep = SigningStep::FindCertificate;
        result.errorNumber = failure.number;
        result.failure = failure.reason;
        return result;
    }
    // Taken before the key is read, so the caller can show the chosen certificate even when a
    // later step fails.
    result.certificateDer = found->der();
    if (!store.acquirePrivateKey(*found, &failure)) {
        result.failedStep = SigningStep::AcquirePrivateKey;
        result.errorNumber = failure.number;
        result.failure = failure.reason;
        return result;
    }
    // sign() fills result on success and on failure alike, so its return value is not needed here.
    sign(result, found->key.get(), request.text);
    return result;
}

// SignatureLength and Sign both map to "CryptSignHash"; numberSecondSign marks the second of these
// calls as "CryptSignHash/2".
QString SigningStepName(SigningStep step, bool numberSecondSign)
{
    switch (step) {
    case SigningStep::FindCertificate:
        return QStringLiteral("CertFindCertificateInStore");
    case SigningStep::AcquirePrivateKey:
        return QStringLiteral("CryptAcquireCertificatePrivateKey");
    case SigningStep::CreateHash:
        return QStringLiteral("CryptCreateHash");
    case SigningStep::HashData:
        return QStringLiteral("CryptHashData");
    case SigningStep::SignatureLength:
        return QStringLiteral("CryptSignHash");
    case SigningStep::Sign:
        return numberSecondSign ? QStringLiteral("CryptSignHash/2") : QStringLiteral("CryptSignHash");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

QString SignatureHex(const QByteArray &signature)
{
    return QString::fromLatin1(signature.toHex().toUpper());
}

QString CertificateBase64(const QByteArray &der)
{
    return QString::fromLatin1(der.toBase64());
}

QString CertificatePem(const QByteArray &der)
{
    const QString base64 = CertificateBase64(der);
    const QString lineBreak = QStringLiteral("\r\n");
    QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----") + lineBreak;
    // Cuts the one-line Base64 into 64-character lines. A 1,000-byte certificate gives 1,336
    // characters: 20 full lines and a last one of 56.
    for (qsizetype at = 0; at < base64.size(); at += 64)
        pem += base64.mid(at, 64) + lineBreak;
    return pem + QStringLiteral("-----END CERTIFICATE-----");
}

QByteArray AnsiBytes(const QString &text)
{
    // Everything from the first zero character on is dropped; without one, the whole text is kept.
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    const QStringView upToZero = QStringView(text).left(zero < 0 ? text.size() : zero);
    // The whole text is encoded in one go; the loop below runs only when some character is missing
    // from the code page.
    QStringEncoder whole("windows-1252");
    const QByteArray encoded = whole.encode(upToZero);
    if (!whole.hasError())
        return encoded;
    // One code point at a time, each with a fresh encoder (an encoder stays in
    // error once it met a character it lacks); a surrogate pair becomes one "?".
    QByteArray bytes;
    bytes.reserve(upToZero.size());
    for (qsizetype i = 0; i < upToZero.size(); ++i) {
        // A high surrogate is encoded together with the unit after it, so a character outside the
        // basic plane yields one "?". A high surrogate at the very end is taken alone.
        const qsizetype length = upToZero.at(i).isHighSurrogate() && i + 1 < upToZero.size() ? 2 : 1;
        QStringEncoder single("windows-1252");
        const QByteArray one = single.encode(upToZero.mid(i, length));
        // A result that is not exactly one byte also counts as missing, so each step adds exactly
        // one byte.
        bytes.append(single.hasError() || one.size() != 1 ? QByteArray("?") : one);
        // Skips the second unit of a pair; the loop's ++i then moves past it.
        i += length - 1;
    }
    return bytes;
}

CreateHashResult CreateHash(const QString &text, const QString &issuer, const QString &storeFolder,
                            const PassphraseSource &passphrase)
{
    SigningRequest request;
    request.text = AnsiBytes(text);
    request.match = issuer;
    request.field = NameField::Issuer;
    request.storeFolder = storeFolder;
    request.passphrase = passphrase;
    const SigningResult signing = SignWithStoredCertificate(request);
    CreateHashResult result;
    result.ok = signing.ok;
    // Set as soon as a certificate was chosen, even when reading the key or signing failed
    // afterwards.
    if (!signing.certificateDer.isEmpty())
        result.certificate = CertificateBase64(signing.certificateDer);
    // Only success gives a hash. A failure gives the step's call name and reason, for example
    // "CryptSignHash/2: ..." when the final signing call failed.
    if (signing.ok)
        result.hash = SignatureHex(signing.signature);
    else
        result.error = SigningStepName(signing.failedStep, true) + QStringLiteral(": ") + signing.failure;
    return result;
}
