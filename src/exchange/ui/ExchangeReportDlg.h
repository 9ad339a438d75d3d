#pragma once

#include <QDialog>
#include <QStringList>

class QTextEdit;

// "Verzend en ontvangsrapportage": the report of a send-and-receive run, to
// read, print (landscape) or save as text or PDF.
class TfrmRapportage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRapportage(const QStringList &lines, QWidget *parent = nullptr);

    QTextEdit *text() const { return reTekst; }
    // Saves the report: a name ending in ".txt" (any case) as plain text,
    // any other as PDF. False with the reason when it could not be written.
    bool saveTo(const QString &fileName, QString *error);
    // The name proposed by "&Opslaan...".
    static QString ProposedFileName();

private:
    void print();
    void save();

    QTextEdit *reTekst = nullptr;
    QStringList reportLines;
};
