#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;

// Allows one running instance per user and workstation. The first instance
// holds a lock file and listens on a local socket; a second start asks it to
// come to the front and then ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // key names the instance; instances with another key do not meet.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True for the first instance. For a later one the running instance has
    // been asked to raise its window.
    bool claim();

signals:
    // Another start asked this instance to come to the front.
    void raiseRequested();

private:
    QString lockPath() const;
    void listen();
    bool askRunningInstanceToRaise() const;

    QString instanceKey;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
};
