/*
 * Derives password hashes with PBKDF2-HMAC-SHA256 from OpenSSL and makes stored passwords with a
 * fresh random salt. HashPassword serves both to check a typed password against a stored salt and
 * count and, through MakeStoredPassword, to hash a new one, so both give the same lowercase hex
 * form.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

bool isLowerHex(const QString &text)
{
    // Only lowercase hex of even, non-zero length passes: "0a1f" does, "0A1F" and "abc" do not.
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return !text.isEmpty() && text.size() % 2 == 0;
}

} // namespace

QString HashPassword(const QString &password, const QString &saltHex, int iterations)
{
    // An empty result means rejected input or a failed derivation; CheckLogin treats it as a wrong
    // password.
    if (!isLowerHex(saltHex) || iterations < 1 || iterations > MaxPasswordIterations)
        return QString();
    const QByteArray secret = password.toUtf8();
    const QByteArray salt = QByteArray::fromHex(saltHex.toLatin1());
    QByteArray hash(PasswordHashBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(
        secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), int(hash.size()), reinterpret_cast<unsigned char *>(hash.data()));
    if (ok != 1)
        return QString();
    return QString::fromLatin1(hash.toHex());
}

std::optional<StoredPassword> MakeStoredPassword(const QString &password)
{
    // An empty password gives a default StoredPassword without generating a salt.
    if (password.isEmpty())
        return StoredPassword{};
    QByteArray salt(PasswordSaltBytes, Qt::Uninitialized);
    // When the random generator fails, the result is no value instead of a password with an
    // unrandom salt.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        return std::nullopt;
    StoredPassword stored;
    stored.salt = QString::fromLatin1(salt.toHex());
    stored.iterations = PasswordIterations;
    stored.hash = HashPassword(password, stored.salt, stored.iterations);
    if (stored.hash.isEmpty())
        return std::nullopt;
    return stored;
}
