#pragma once

#include <QString>
#include <optional>

// A password as the database keeps it: PBKDF2-HMAC-SHA256 of the password's
// UTF-8 bytes over a random salt, hash and salt as lower-case hex. All empty
// for "no password".
struct StoredPassword
{
    QString hash;
    QString salt;
    int iterations = 0;

    bool isEmpty() const { return hash.isEmpty(); }
};

// New passwords are hashed with this many iterations; each stored password
// keeps its own count, so raising it later leaves old passwords valid.
constexpr int PasswordIterations = 600000;
// A stored count above this is refused rather than run: it would stall the login.
constexpr int MaxPasswordIterations = 10000000;
constexpr int PasswordSaltBytes = 16;
constexpr int PasswordHashBytes = 32;

// The hex hash of password with the hex salt and the iteration count. Empty
// when the salt is not hex, the count is out of range or hashing fails.
QString HashPassword(const QString &password, const QString &saltHex, int iterations);

// A fresh random salt and the hash of password with it; an empty password
// gives the empty StoredPassword. Nothing when no random salt could be made.
std::optional<StoredPassword> MakeStoredPassword(const QString &password);
