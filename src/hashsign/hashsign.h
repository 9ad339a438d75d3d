/* hashsign: signs a text with a certificate from the user's certificate store,
 * for outside programs and scripts. Plain C; link with -lhashsign.
 *
 * The certificate store is the folder $QUORIX_CERT_STORE, else
 * $XDG_DATA_HOME/quorix/certs (~/.local/share/quorix/certs); see the README. */
#ifndef HASHSIGN_H
#define HASHSIGN_H

#include <stddef.h>

#if defined(HASHSIGN_BUILDING)
#define HASHSIGN_API __attribute__((visibility("default")))
#else
#define HASHSIGN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The identity under which outside programs created the signing component on
 * the old Windows platform, kept for reference and for callers that log or
 * map these names. */
#define HASHSIGN_PROGID "Hashsign.CCrypt.1"
#define HASHSIGN_PROGID_CURRENT "Hashsign.CCrypt"
#define HASHSIGN_CLASS_NAME "CCrypt"
#define HASHSIGN_CLSID "{EF766DAA-B331-4561-93E7-B7344A194CF6}"
#define HASHSIGN_INTERFACE_NAME "ICCrypt"
#define HASHSIGN_IID "{B06F5E27-58FC-442B-AEBA-4B104B2FD0A8}"
#define HASHSIGN_METHOD_NAME "CreateHash"
#define HASHSIGN_TYPELIB_NAME "HASHSIGNLib"
#define HASHSIGN_LIBID "{C19632C5-1B3A-45F3-B0A2-C3058C83E931}"
#define HASHSIGN_TYPELIB_VERSION "1.0"
#define HASHSIGN_FILE_VERSION "1.0.0.1"
#define HASHSIGN_DESCRIPTION "Hashsign Module"

/* Results of hashsign_create_hash. */
#define HASHSIGN_OK 0
#define HASHSIGN_FAILED 1

/* Asked for the passphrase of an encrypted key file when the environment
 * variable QUORIX_CERT_PASSPHRASE is not set. `question` names the file.
 * Writes at most `size` bytes (UTF-8, no terminating zero needed) into
 * `buffer` and returns their number, or returns -1 when no passphrase is given. */
typedef int (*hashsign_passphrase_fn)(const char *question, char *buffer, size_t size, void *context);

/* Signs `text` (UTF-8) with the first usable certificate of the store of which
 * one attribute value of the issuer name contains `issuer` (UTF-8), ignoring
 * case. The text is hashed in Windows-1252 (a character the code page lacks
 * becomes "?"); the signature is RSA PKCS#1 v1.5 over its SHA-1 digest.
 *
 * Always sets all three outputs to new zero-terminated strings that the caller
 * frees with hashsign_free (or to NULL when memory ran out):
 *   *hash         the signature as upper-case hexadecimal, most significant
 *                 byte first; "" on failure;
 *   *certificate  the certificate's DER encoding in Base64 on one line; set as
 *                 soon as a certificate was chosen, also when signing fails;
 *   *error        "" on success, else the failing step ("CertFindCertificateInStore",
 *                 "CryptAcquireCertificatePrivateKey", "CryptCreateHash",
 *                 "CryptHashData", "CryptSignHash", "CryptSignHash/2"), ": " and
 *                 the reason.
 * Returns HASHSIGN_OK on success, HASHSIGN_FAILED otherwise. Safe to call from
 * several threads at once; keeps nothing between calls. */
HASHSIGN_API int hashsign_create_hash(const char *text, const char *issuer, char **hash, char **certificate,
                                      char **error);

/* The same with the store folder given (NULL or "" for the default) and a
 * passphrase callback (may be NULL). */
HASHSIGN_API int hashsign_create_hash_in(const char *text, const char *issuer, const char *store_folder,
                                         hashsign_passphrase_fn passphrase, void *context, char **hash,
                                         char **certificate, char **error);

/* Frees a string that hashsign_create_hash returned. */
HASHSIGN_API void hashsign_free(char *text);

#ifdef __cplusplus
}
#endif

#endif
