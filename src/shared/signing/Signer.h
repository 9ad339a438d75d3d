#pragma once

#include "CertificateStore.h"

#include <QByteArray>
#include <QString>

// Signs texts for the federation's messages and for outside programs with a
// certificate from the store: an RSA PKCS#1 v1.5 signature over the SHA-1
// digest of the text, as the federation's broker checks it.

// The steps of a signing. Their call names appear in error texts, because
// clubs and the federation's help desk know the failures by these names.
enum class SigningStep { FindCertificate, AcquirePrivateKey, CreateHash, HashData, SignatureLength, Sign };

struct SigningRequest
{
    QByteArray text; // signed over its whole length, exactly as given
    QString match;   // looked for in the attribute values of the chosen name
    NameField field = NameField::Subject;
    QString storeFolder; // empty: CertificateStoreFolder()
    PassphraseSource passphrase;
};

struct SigningResult
{
    bool ok = false;
    QByteArray signature;      // most significant byte first
    QByteArray certificateDer; // set as soon as a certificate was chosen, also when a later step fails
    SigningStep failedStep = SigningStep::FindCertificate;
    unsigned long errorNumber = 0; // StoreError or OpenSSL's error code
    QString failure;               // why, in Dutch
};

SigningResult SignWithStoredCertificate(const SigningRequest &request);

// The call name of a step; the second signing call is "CryptSignHash/2" when
// `numberSecondSign` is set and "CryptSignHash" otherwise.
QString SigningStepName(SigningStep step, bool numberSecondSign = false);

// Upper-case hexadecimal, two digits per byte, in the order given.
QString SignatureHex(const QByteArray &signature);
// Base64 (standard alphabet, "=" padding) on one line.
QString CertificateBase64(const QByteArray &der);
// A PEM block for the label CERTIFICATE: the begin line, CR LF, Base64 lines of
// at most 64 characters each followed by CR LF, and the end line without a
// line break after it.
QString CertificatePem(const QByteArray &der);

// The text in Windows-1252, as outside programs of the old platform hashed it:
// a character the code page lacks becomes "?", and the text ends at its first
// zero character.
QByteArray AnsiBytes(const QString &text);

// The signing for outside programs: the certificate is chosen by its issuer and
// the text is hashed as AnsiBytes(text). The hash is set only on success, the
// certificate (bare Base64) as soon as one was chosen, the error ("call name: "
// and the reason) only on failure.
struct CreateHashResult
{
    bool ok = false;
    QString hash;
    QString certificate;
    QString error;
};

CreateHashResult CreateHash(const QString &text, const QString &issuer, const QString &storeFolder = QString(),
                            const PassphraseSource &passphrase = {});
