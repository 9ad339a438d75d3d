#pragma once

#include "BrokerClient.h"
#include "KolibriMessage.h"

#include "shared/Connection.h"

#include <QStringList>

class TdmLeden;

// How far the run is, for the window or the command line. The phases are
// 0 send, 1 receive, 2 process.
class ExchangeObserver
{
public:
    virtual ~ExchangeObserver() = default;
    virtual void label(int phase, const QString &text)
    {
        Q_UNUSED(phase)
        Q_UNUSED(text)
    }
    virtual void progress(int phase, int percentage)
    {
        Q_UNUSED(phase)
        Q_UNUSED(percentage)
    }
    // Tested before every row, every mailbox request and every member.
    virtual bool cancelled() { return false; }
    // An error that ends a phase (the window shows it in a dialog).
    virtual void error(const QString &text) { Q_UNUSED(text) }
};

struct ExchangeRunOptions
{
    bool memberList = false;
    // The mailbox is read until empty, but never more than this many
    // messages in one run; the rest comes next time.
    int mailboxLimit = 500;
    BrokerSettings broker;
    SenderIdentity sender;
    // Signs a message; the certificate store's when empty.
    MessageSigner signer;
};
ExchangeRunOptions ExchangeRunOptionsFromIni(bool memberList);

struct ExchangeRunResult
{
    enum class Outcome { Completed, Cancelled, Failed };
    Outcome outcome = Outcome::Completed;
    // Why it did not complete (also in the report).
    QString reason;
    QStringList report;
    // Errors that did not stop the run (a rejected send, an unreadable message).
    int errors = 0;
    int sent = 0, sendRejected = 0;
    int received = 0, receiveRejected = 0, duplicates = 0;
    int processed = 0, processRejected = 0;
    int membersAdded = 0;

    bool completedWithoutErrors() const { return outcome == Outcome::Completed && errors == 0; }
};

// One send-and-receive run: every queued request that was not delivered is
// sent, the mailbox is read until empty and every message is stored, and the
// stored messages are applied to the members through the member save.
// Each request's delivery is committed together with its member's status;
// each received message is committed before the next is fetched.
ExchangeRunResult RunSendAndReceive(Connection &connection, TdmLeden &members, const ExchangeRunOptions &options,
                                    ExchangeObserver *observer = nullptr);

// Reads a member list file (the federation's "AntwoordLedenlijst") into an
// empty member register.
ExchangeRunResult ReadMemberListFile(Connection &connection, TdmLeden &members, const QString &fileName,
                                     ExchangeObserver *observer = nullptr);

// The report's first line, the section heads and the record lines.
QString ReportTitle(const QDateTime &localNow);
QStringList ReportSection(const QString &phase);
QStringList ReportRecordLines(const RowValues &row, bool queueRow);
