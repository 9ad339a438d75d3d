/*
 * Signs text with a stored certificate whose subject matches, and turns the signer's result into
 * the texts the caller stores. The certificate is filled in whenever the signer found one, even
 * when signing then failed.
 */
#include "SignText.h"

#include "Prompter.h"
#include "signing/Signer.h"

SignTextResult SignText(const QByteArray &text, const QString &subject)
{
    SigningRequest request;
    request.text = text;
    request.match = subject;
    request.field = NameField::Subject;
    // The question goes to whichever prompter is current when the key needs a passphrase, not when
    // the request is built.
    request.passphrase = [](const QString &question) { return Prompter::current().askPassword(question); };
    const SigningResult signing = SignWithStoredCertificate(request);

    SignTextResult result;
    if (!signing.certificateDer.isEmpty())
        result.certificate = CertificatePem(signing.certificateDer);
    if (signing.ok) {
        result.success = true;
        result.signature = SignatureHex(signing.signature);
    } else {
        result.error =
            QStringLiteral("%1: %2 (%3)")
                .arg(SigningStepName(signing.failedStep), QString::number(signing.errorNumber), signing.failure);
    }
    return result;
}
