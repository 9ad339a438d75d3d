#pragma once

#include <QByteArray>
#include <QString>

// The signature and certificate that every message to the federation's broker
// carries. All four are cleared at the start of every call.
struct SignTextResult
{
    bool success = false; // true only when the signature was produced
    QString signature;    // upper-case hexadecimal, most significant byte first
    QString error;        // empty on success, else "call name: number (reason)"
    QString certificate;  // PEM block of the certificate (CR LF line breaks, none after the end line)
};

// Signs `text` (the message's ISO-8859-1 bytes, over their whole length) with
// the first usable certificate of the store whose subject has an attribute value
// containing `subject` ("[Bond] BondsNaam/[Bond] BondsNummer"), ignoring case.
// The passphrase of an encrypted key comes from QUORIX_CERT_PASSPHRASE or is
// asked through the installed prompter. The caller stores the signature and the
// certificate first and treats a non-empty error as a failure.
SignTextResult SignText(const QByteArray &text, const QString &subject);
