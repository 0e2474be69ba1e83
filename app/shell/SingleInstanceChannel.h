// SingleInstanceChannel — one running Morvella per user's files. The first instance takes a lock file in
// the application's data folder ("instance.lock" in AppSettings::applicationSupportDir(), beside the
// library's database and the folder of the auto-save file it guards), the same file whatever the
// environment says about a runtime folder. It then listens on a local socket in a folder of the user's
// alone that follows from the data folder as the lock does ("instance/morvella.socket" beside the lock;
// when that path is too long for a socket address, "/tmp/morvella-<uid>/<digest of the data folder>.socket"),
// so that a later launch on the same files reaches it whatever its own environment, and names the socket
// beside the lock ("instance.address") as well. Nothing is removed unless the lock is held, so a running
// instance's socket is never taken over. A later launch hands its document over (`claim`) and exits; one
// without a document asks the running instance to show its window. A launch that finds the lock held and
// no one answering (or no socket to reach the holder by) says so and exits: two instances would write the
// same auto-save file. The lock is
// QLockFile's: a lock whose process has ended (killed, crashed) is stale and taken over.
//
// A message is the bytes one connection sends before it closes: nothing (show the window) or one absolute
// path in UTF-8 of at most 4 KiB, accepted only when it names an existing regular file; anything else is
// ignored, as is a peer of another user (and a launch hands nothing to a listener of another user).
// Main thread only.
//
//   SingleInstanceChannel channel;
//   if (channel.claim(document) != SingleInstanceChannel::Claim::Claimed) return;  // the launch ends
//   QObject::connect(&channel, &SingleInstanceChannel::documentReceived, ...);
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalSocket;

class SingleInstanceChannel : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxMessageBytes = 4096;
    static constexpr double kConnectionTimeoutSeconds = 2.0;
    // How long a launch that finds the lock held keeps trying to reach the running instance.
    static constexpr double kClaimPatienceSeconds = 3.0;

    // What a launch is to do: run as the one instance, or end: the running one took over, or it runs and
    // does not answer (its socket is there and leaves the connection waiting), or it runs and cannot be
    // reached (no socket of it is there, or none is listened on).
    enum class Claim { Claimed, HandedOver, Busy, Unreachable };
    // How a hand-over to the running instance went.
    enum class Reach { HandedOver, Silent, Unreachable };

    explicit SingleInstanceChannel(QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // Where an instance on these files listens, in the order it tries them: "instance/morvella.socket"
    // beside the lock, unless that path is longer than a socket address holds; then
    // "/tmp/morvella-<uid>/<digest>.socket", the digest naming the data folder (also where the first
    // cannot be made: a read-only data folder, a file system without sockets).
    static QStringList socketPaths();
    // Puts the short paths under `folder` instead of "/tmp" (empty: "/tmp" again), so that a test can
    // shape that folder without touching the one every run of this user shares.
    static void setShortPathRootForTesting(const QString& folder);
    // The lock file: "instance.lock" in the application's data folder (AppSettings::applicationSupportDir()).
    static QString lockPath();
    // The file in which the lock's holder names the socket it listens on: "instance.address" beside the lock.
    static QString addressPath();
    // Where the running instance may listen, in the order a launch tries them: the socket its address file
    // names (when that is a socket path in a folder of this user's alone), then socketPaths().
    static QStringList runningSocketPaths();
    // Gives `document` (may be empty: show the window) to a running instance of this user, trying
    // runningSocketPaths() in turn: HandedOver when one took it, else Silent when one is there but leaves the
    // connection waiting, else Unreachable.
    static Reach reachRunning(const QString& document);
    // Hands `document` over to a running instance, else takes the lock and listens. A held lock whose
    // owner is not reached within `patienceSeconds` gives Busy or Unreachable (logged), as the last try
    // found it.
    Claim claim(const QString& document, double patienceSeconds = kClaimPatienceSeconds);
    // Takes the lock file when no live instance holds it; true while this channel holds it, and also when
    // no lock file can be made at all (logged), which tells nothing of another instance.
    bool lock();
    bool holdsLock() const { return lock_ && lock_->isLocked(); }
    // The path a message carries when it passes every check.
    static std::optional<QString> acceptMessage(const QByteArray& message);

    // Takes the lock, then starts listening at the first of socketPaths() that works (a stale socket
    // removed first, and only under the lock) and names the socket in the address file; false when the
    // lock is held elsewhere or there is no channel.
    bool listen();
    bool isListening() const { return server_ && server_->isListening(); }
    // The socket this instance listens on; empty when it does not listen.
    QString listeningPath() const;

  signals:
    void documentReceived(const QString& path);
    // A later launch without a document: the running instance shows its window.
    void raiseRequested();

  private:
    void accept();
    // Listens at `path`; false (logged) when its folder is not the user's alone or the socket cannot be
    // made there.
    bool listenAt(const QString& path);
    // Writes the address file (atomically), or removes it when this instance has no socket.
    void publishAddress(const QString& socket);
    void finish(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    std::unique_ptr<QLockFile> lock_;
    bool lockUnavailable_ = false;
    // The socket path this instance wrote into the address file; empty when it wrote none.
    QString published_;
};
