#pragma once

#include <QList>
#include <QString>

// The federation's broker hosts, proposed by the set-up from a certificate.
inline const QString ProductionBrokerHost = QStringLiteral("broker.example.org");
inline const QString TestBrokerHost = QStringLiteral("test-broker.example.org");

// A certificate of the store that a federation issued to a club: its
// subject's organisation is "FEDERATION/CLUBNUMBER".
struct FederationCertificate
{
    QString organisation; // 2.5.4.10 of the subject
    QString unit;         // 2.5.4.11 of the subject: the sender's GUID
    QString issuerName;   // 2.5.4.3 of the issuer
    QString file;

    QString federationName() const { return organisation.section(u'/', 0, 0).trimmed(); }
    QString clubNumber() const { return organisation.section(u'/', 1).trimmed(); }
    bool isTestCertificate() const { return issuerName.toUpper().contains(QLatin1String("TEST CA CERTIFICAAT")); }
};

// The federation certificates of the store (certificate files; PKCS#12 files
// whose certificate can be read without a passphrase), in file-name order.
// error is set when the store's folder cannot be read.
QList<FederationCertificate> ListFederationCertificates(QString *error, const QString &folder = QString());

// Whether the broker setting may be replaced without asking: empty, or one
// of the federation's own hosts.
bool IsKnownBroker(const QString &broker);
