#pragma once

#include "zwaro/ZwaroHeadless.h"

// The entry points of libzwaro.so. The window ones take nothing and return
// nothing, as the main program calls every plug-in: each reads the INI file,
// opens its own connection to the club database, shows its window modally,
// commits its work and closes the connection. No exception leaves an entry
// point.

#define ZWARO_EXPORT extern "C" __attribute__((visibility("default")))

// The export window "Quorix 6 - ZWARO Export".
ZWARO_EXPORT void ZWAROExport();
// The import window "Quorix 6 - ZWARO Import".
ZWARO_EXPORT void ZWAROImport();
// The same work without windows (ZwaroHeadless.h).
ZWARO_EXPORT int ZWAROExportHeadless(const char *folder, ZwaroMessageSink sink, void *context);
ZWARO_EXPORT int ZWAROImportHeadless(const char *file, ZwaroMessageSink sink, void *context);
