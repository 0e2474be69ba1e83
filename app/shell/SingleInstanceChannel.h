// SingleInstanceChannel — one running Morvella per user. The first instance listens on a local socket
// named per user in XDG_RUNTIME_DIR, reachable by that user only; a later launch hands its document over
// (`handOver`) and exits. A message is the bytes one connection sends before it closes: one absolute
// path in UTF-8 of at most 4 KiB, accepted only when it names an existing regular file; anything else is
// ignored, as is a peer of another user. A stale socket of an ended instance is removed at start. Without
// a private XDG_RUNTIME_DIR there is no channel and every launch runs on its own. Main thread only.
//
//   if (SingleInstanceChannel::handOver(document)) return 0;   // a running instance took it
//   SingleInstanceChannel channel;
//   QObject::connect(&channel, &SingleInstanceChannel::documentReceived, ...);
//   channel.listen();
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

class QLocalSocket;

class SingleInstanceChannel : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxMessageBytes = 4096;
    static constexpr double kConnectionTimeoutSeconds = 2.0;

    explicit SingleInstanceChannel(QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // <XDG_RUNTIME_DIR>/morvella-<uid>.socket; empty when XDG_RUNTIME_DIR is unset, not a folder, not the
    // user's own or open to others.
    static QString socketPath();
    // Gives `document` (may be empty) to a running instance; true when one was there to take it.
    static bool handOver(const QString& document);
    // The path a message carries when it passes every check.
    static std::optional<QString> acceptMessage(const QByteArray& message);

    // Starts listening (a stale socket removed first); false when there is no channel.
    bool listen();
    bool isListening() const { return server_ && server_->isListening(); }

  signals:
    void documentReceived(const QString& path);

  private:
    void accept();
    void finish(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};
