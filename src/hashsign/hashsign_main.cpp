// hashsign: signs a text from a file or standard input with a certificate from
// the user's certificate store, through libhashsign.so.

#include "hashsign.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Printed to standard output on --help, and to standard error after every argument error.
const char *const usage = "Gebruik: hashsign --issuer TEKST [--store MAP] [BESTAND]\n"
                          "\n"
                          "Ondertekent de tekst uit BESTAND (of van standaardinvoer, UTF-8) met het eerste\n"
                          "bruikbare certificaat uit de certificatenmap waarvan de uitgever TEKST bevat\n"
                          "(hoofdletters en kleine letters gelijk). Schrijft de handtekening (hexadecimaal)\n"
                          "op de eerste regel en het certificaat (Base64) op de tweede.\n"
                          "\n"
                          "  --issuer TEKST  tekst in de naam van de uitgever van het certificaat\n"
                          "  --store MAP     de certificatenmap; anders $QUORIX_CERT_STORE, anders\n"
                          "                  $XDG_DATA_HOME/quorix/certs\n"
                          "  --help          deze uitleg\n"
                          "\n"
                          "Het wachtwoord van een versleutelde sleutel komt uit $QUORIX_CERT_PASSPHRASE of\n"
                          "wordt op de terminal gevraagd. Afsluitstatus: 0 ondertekend, 1 fout bij het\n"
                          "ondertekenen, 2 verkeerd aangeroepen.\n";

// issuerGiven is kept apart from issuer so that an explicit empty --issuer value still counts as
// given.
struct Options
{
    std::string issuer;
    std::string store;
    std::string file;
    bool issuerGiven = false;
    bool help = false;
};

// Reads options in any order. The first non-option argument is the file and a second one is an
// error. --help skips the check for --issuer, and an unknown argument starting with "--" stops
// parsing.
bool parse(int argc, char **argv, Options *options, std::string *error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--issuer" || arg == "--store") {
            if (i + 1 >= argc) {
                *error = arg + " verwacht een waarde";
                return false;
            }
            (arg == "--issuer" ? options->issuer : options->store) = argv[++i];
            options->issuerGiven = options->issuerGiven || arg == "--issuer";
        } else if (arg.rfind("--", 0) == 0) {
            *error = "onbekende optie " + arg;
            return false;
        } else if (options->file.empty()) {
            options->file = arg;
        } else {
            *error = "meer dan een bestand opgegeven";
            return false;
        }
    }
    if (!options->help && !options->issuerGiven) {
        *error = "--issuer ontbreekt";
        return false;
    }
    return true;
}

// Asks on the terminal, without echo, when there is one.
int askOnTerminal(const char *question, char *buffer, size_t size, void *)
{
    // Opens the controlling terminal directly, so the question works while standard input carries
    // the text. With no terminal, no passphrase is given.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return -1;
    std::fprintf(tty, "%s ", question);
    std::fflush(tty);
    termios saved = {};
    // When the terminal settings cannot be read, the passphrase is typed with echo on.
    const bool canHide = tcgetattr(fileno(tty), &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= tcflag_t(~ECHO);
        // TCSAFLUSH drops any input typed before the prompt.
        tcsetattr(fileno(tty), TCSAFLUSH, &hidden);
    }
    std::string line;
    int c = 0;
    while ((c = std::fgetc(tty)) != EOF && c != '\n')
        line.push_back(char(c));
    if (canHide)
        tcsetattr(fileno(tty), TCSAFLUSH, &saved);
    std::fprintf(tty, "\n");
    std::fclose(tty);
    // End of input with nothing typed means no passphrase. An empty line ended by Enter gives an
    // empty passphrase of length 0.
    if (c == EOF && line.empty())
        return -1;
    // Longer input is cut to the buffer size.
    const size_t length = line.size() < size ? line.size() : size;
    std::memcpy(buffer, line.data(), length);
    // Overwrites the local copy of the passphrase before it is released.
    std::fill(line.begin(), line.end(), '\0');
    return int(length);
}

bool readText(const std::string &file, std::string *text)
{
    // No file, or "-", reads standard input. A file is read in binary so its bytes reach the
    // signer unchanged.
    if (file.empty() || file == "-") {
        text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string error;
    if (!parse(argc, argv, &options, &error)) {
        std::cerr << "hashsign: " << error << "\n\n" << usage;
        return 2;
    }
    if (options.help) {
        std::cout << usage;
        return 0;
    }
    std::string text;
    if (!readText(options.file, &text)) {
        std::cerr << "hashsign: " << options.file << " is niet te lezen: " << std::strerror(errno) << "\n";
        return 1;
    }
    // The text is passed as a C string, so signing stops at the first zero byte; the run goes on
    // after the warning.
    if (text.find('\0') != std::string::npos)
        std::cerr << "hashsign: waarschuwing: de tekst bevat een nulteken; alleen het deel ervoor wordt ondertekend\n";

    char *hash = nullptr;
    char *certificate = nullptr;
    char *failure = nullptr;
    // An empty --store value is passed as "" and so selects the default store.
    const int result = hashsign_create_hash_in(text.c_str(), options.issuer.c_str(), options.store.c_str(),
                                               askOnTerminal, nullptr, &hash, &certificate, &failure);
    if (result == HASHSIGN_OK)
        std::cout << hash << "\n" << certificate << "\n";
    else
        std::cerr << "hashsign: " << (failure ? failure : "onvoldoende geheugen") << "\n";
    hashsign_free(hash);
    hashsign_free(certificate);
    hashsign_free(failure);
    // Exit code 1 means a signing failure; 2 is kept for bad arguments.
    return result == HASHSIGN_OK ? 0 : 1;
}
