/* An outside program that signs the text on standard input with libhashsign:
 *   hashsign_example ISSUER < text
 * prints the signature and the certificate, or the error on standard error. */
#include <hashsign.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s ISSUER < text\n", argv[0]);
        return 2;
    }
    size_t size = 0, capacity = 4096;
    char *text = malloc(capacity);
    size_t got;
    while (text && (got = fread(text + size, 1, capacity - size - 1, stdin)) > 0) {
        size += got;
        if (capacity - size < 2)
            text = realloc(text, capacity *= 2);
    }
    if (!text)
        return 1;
    text[size] = '\0';

    char *hash, *certificate, *error;
    int result = hashsign_create_hash(text, argv[1], &hash, &certificate, &error);
    if (result == HASHSIGN_OK)
        printf("%s\n%s\n", hash, certificate);
    else
        fprintf(stderr, "%s\n", error);
    hashsign_free(hash);
    hashsign_free(certificate);
    hashsign_free(error);
    free(text);
    return result == HASHSIGN_OK ? 0 : 1;
}
