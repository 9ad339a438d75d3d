#pragma once

#include <QString>
#include <QUrl>

// The user guide is HTML, "help/index.html" with one page per subject beside
// it. Its start page is the first of these that exists:
//   <program folder>/../share/quorix/help/index.html  (an installation: bin/ and share/ side by side)
//   <program folder>/../../docs/help/index.html       (a build in the source tree, build/bin)
//   quorix/help/index.html in the XDG data folders     ($XDG_DATA_HOME, then $XDG_DATA_DIRS)
// Empty when none does. An empty programFolder is the running program's.
QString LocateHelpIndex(const QString &programFolder = QString());

// The start page at a topic: the anchor of that name in lower case
// ("Inhoud" gives "#inhoud"); the page itself for an empty topic.
QUrl HelpUrl(const QString &indexPath, const QString &topic = QString());

// The help contexts of the windows: the number each window carries as its
// "helpContext" property (a command's own context comes from the command
// table), by which the guide finds the chapter.
namespace HelpContext {
inline constexpr int NewPassword = 140;
inline constexpr int Users = 148;
inline constexpr int Login = 151;
inline constexpr int StandardValues = 194;
inline constexpr int FederationFields = 195;
inline constexpr int DeleteCancelled = 238;
inline constexpr int ExtraFields = 389;
inline constexpr int CodeTables = 456;
inline constexpr int MemberSelections = 460;
inline constexpr int OtherSelections = 464;
inline constexpr int Groups = 478;
inline constexpr int GroupMembership = 482;
inline constexpr int AmountCodes = 483;
inline constexpr int AgeGroups = 484;
inline constexpr int ApplicationSettings = 516;
inline constexpr int Backup = 518;
inline constexpr int Restore = 519;
inline constexpr int MemberCard = 521;
inline constexpr int ChangedRecords = 560;
inline constexpr int VatCodes = 653;
inline constexpr int StandardAccounts = 658;
inline constexpr int Memo = 860;
inline constexpr int LedgerAccounts = 875;
} // namespace HelpContext

// The chapter of the user guide for a help context (the number a window or
// command carries); empty, the start page, when the guide has none for it.
QString HelpTopicForContext(int context);
