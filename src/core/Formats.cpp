/*
 * Builds the Dutch (Netherlands) locale with default number options, makes it the process default,
 * and formats valid times as "hh:mm".
 */
#include "Formats.h"

namespace ProgramFormats {

QLocale Locale()
{
    QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

void Apply()
{
    QLocale::setDefault(Locale());
}

QString TimeToText(const QTime &time)
{
    return time.isValid() ? time.toString(TimeFormat) : QString();
}

} // namespace ProgramFormats
