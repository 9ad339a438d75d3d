/*
 * Writes command-line messages in the local 8-bit encoding: errors on standard error after the
 * program name, result lines on standard output.
 */
#include "CommandLineOutput.h"

#include <cstdio>

namespace {

QByteArray terminalText(const QString &text)
{
    // Only the pair "\n\r" is rewritten; "\r\n" and a lone "\r" pass unchanged.
    return QString(text).replace(QStringLiteral("\n\r"), QStringLiteral("\n")).toLocal8Bit();
}

} // namespace

void PrintCommandError(const QString &text)
{
    std::fprintf(stderr, "quorix-cli: %s\n", terminalText(text).constData());
}

void PrintCommandLine(const QString &text)
{
    std::printf("%s\n", terminalText(text).constData());
    std::fflush(stdout);
}
