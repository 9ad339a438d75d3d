#pragma once

// The entry points of the tennis plug-in that run without windows, for
// quorix-cli: each reads the INI file ($QUORIX_INI or beside the program),
// opens its own connection, does the work and reports every text through
// sink (isError 1 for failures, UTF-8 text). They return 0 on success and
// 1 on failure, and let no exception out.
extern "C" {
typedef void (*ZwaroMessageSink)(int isError, const char *text, void *context);
// Exports to folder; the exchange folder of the settings when null or empty.
typedef int (*ZwaroExportHeadlessFunction)(const char *folder, ZwaroMessageSink sink, void *context);
// Imports file; Ret<club>.txt in the exchange folder when null or empty.
typedef int (*ZwaroImportHeadlessFunction)(const char *file, ZwaroMessageSink sink, void *context);
}

inline constexpr const char *ZwaroPluginName = "ZWARO";
