/*
 * Implements the C entry points over the C++ CreateHash call. Inputs are checked for null and
 * decoded as strict UTF-8, and the C passphrase callback is wrapped as a PassphraseSource. Any
 * exception becomes an error result. The three results are then copied into malloc'd
 * zero-terminated strings that the caller releases with hashsign_free.
 */
#include "hashsign.h"

#include "shared/signing/Signer.h"

#include <QStringDecoder>
#include <cstdlib>
#include <cstring>

namespace {

char *copyOf(const QString &text)
{
    // Copies the UTF-8 bytes plus the terminating zero that QByteArray keeps after its data; the
    // result is null when malloc fails.
    const QByteArray utf8 = text.toUtf8();
    auto *copy = static_cast<char *>(std::malloc(size_t(utf8.size()) + 1));
    if (copy)
        std::memcpy(copy, utf8.constData(), size_t(utf8.size()) + 1);
    return copy;
}

void put(char **out, const QString &text)
{
    // A null out pointer is skipped, so callers may ask for only some of the results.
    if (out)
        *out = copyOf(text);
}

std::optional<QString> fromUtf8(const char *text)
{
    // A stateless decoder checked through its error flag decodes strictly: any invalid byte
    // sequence gives nullopt instead of replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text, qsizetype(std::strlen(text))));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

PassphraseSource passphraseFrom(hashsign_passphrase_fn callback, void *context)
{
    // A null callback gives an empty source.
    if (!callback)
        return {};
    return [callback, context](const QString &question) -> std::optional<QString> {
        char buffer[1024];
        const int length = callback(question.toUtf8().constData(), buffer, sizeof buffer, context);
        // A negative count, or one larger than the buffer, is taken as no passphrase.
        if (length < 0 || size_t(length) > sizeof buffer)
            return std::nullopt;
        const QString passphrase = QString::fromUtf8(buffer, length);
        // The stack copy is zeroed once the passphrase is held in the QString.
        std::memset(buffer, 0, sizeof buffer);
        return passphrase;
    };
}

CreateHashResult createHash(const char *text, const char *issuer, const char *storeFolder,
                            hashsign_passphrase_fn passphrase, void *context)
{
    CreateHashResult result;
    if (!text || !issuer) {
        result.error = QStringLiteral("CreateHash: de tekst of de uitgever ontbreekt");
        return result;
    }
    const std::optional<QString> decodedText = fromUtf8(text);
    const std::optional<QString> decodedIssuer = fromUtf8(issuer);
    if (!decodedText || !decodedIssuer) {
        // Names the input that failed, checking the text first.
        result.error = QStringLiteral("CreateHash: de %1 is geen geldige UTF-8")
                           .arg(decodedText ? QStringLiteral("uitgever") : QStringLiteral("tekst"));
        return result;
    }
    // A null folder becomes an empty string.
    const QString folder = storeFolder ? QString::fromUtf8(storeFolder) : QString();
    return CreateHash(*decodedText, *decodedIssuer, folder, passphraseFrom(passphrase, context));
}

} // namespace

extern "C" int hashsign_create_hash_in(const char *text, const char *issuer, const char *store_folder,
                                       hashsign_passphrase_fn passphrase, void *context, char **hash,
                                       char **certificate, char **error)
{
    CreateHashResult result;
    try {
        result = createHash(text, issuer, store_folder, passphrase, context);
    } catch (...) {
        // Nothing may cross into a C caller; std::bad_alloc is the one expected.
        result = CreateHashResult();
        result.error = QStringLiteral("CreateHash: onvoldoende geheugen");
    }
    // The outputs are set on every path, including after an exception.
    put(hash, result.hash);
    put(certificate, result.certificate);
    put(error, result.error);
    return result.ok ? HASHSIGN_OK : HASHSIGN_FAILED;
}

extern "C" int hashsign_create_hash(const char *text, const char *issuer, char **hash, char **certificate, char **error)
{
    // The same call with the default store and no passphrase callback.
    return hashsign_create_hash_in(text, issuer, nullptr, nullptr, nullptr, hash, certificate, error);
}

extern "C" void hashsign_free(char *text)
{
    std::free(text);
}
