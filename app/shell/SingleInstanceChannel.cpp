#include "app/shell/SingleInstanceChannel.h"

#include "app/project/AppSettings.h"

#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Bytes a connection has sent so far; a connection past the limit is dropped.
const char* const kBufferProperty = "morvellaMessage";

// The folder itself, not where it may lead: a link is no folder of the user's alone, even when it leads to
// one (whoever made the link chose where the socket goes).
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Where the short socket paths go; another folder only in tests.
QString& shortPathRoot() {
    static QString root = QStringLiteral("/tmp");
    return root;
}

// A socket path fits a sockaddr_un (107 bytes and the terminating zero).
constexpr qsizetype kMaxSocketPathBytes = 107;
// The address file holds one path; anything longer is no address of ours.
constexpr qint64 kMaxAddressFileBytes = 4096;

// Makes `folder` (whose parent is there) a folder of this user's alone: made with mode 0700, or, when it is
// there already as a real folder of this user's, closed to others. False for anything else (a link, a
// folder of another user, a file system that keeps no modes).
bool makePrivateFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) ::chmod(name.constData(), S_IRWXU);
    return isPrivateFolder(folder);
}

// A path this user may connect to: absolute, short enough, in a folder of this user's alone.
bool isOwnSocketPath(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    if (QFile::encodeName(path).size() > kMaxSocketPathBytes) return false;
    return isPrivateFolder(QFileInfo(path).absolutePath());
}

bool peerIsThisUser(QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

using Reach = SingleInstanceChannel::Reach;

// Whether a socket at `path` is listened on, even when it takes no connection now (its queue full, its
// program stopped): a connection is made or left waiting. No socket file, or one no one listens on, is
// no instance there.
bool isListenedOn(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool listened = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                          errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return listened;
}

// Gives `document` to the listener at `path` when it is there and of this user.
Reach handOverAt(const QString& path, const QString& document) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000)) return isListenedOn(path) ? Reach::Silent : Reach::Unreachable;
    if (!peerIsThisUser(&socket)) {
        // Not a Morvella of this user: it gets no path of the user's.
        core::SystemLog::warning(
            QStringLiteral("single-instance channel: a listener of another user, ignored"));
        socket.abort();
        return Reach::Unreachable;
    }
    const QByteArray message = document.toUtf8();
    if (!message.isEmpty()) {
        socket.write(message);
        socket.waitForBytesWritten(1000);
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
    core::SystemLog::info(message.isEmpty()
                              ? QStringLiteral("Morvella is already running: its window was asked to show")
                              : QStringLiteral("Morvella is already running: the document was handed over"));
    return Reach::HandedOver;
}

}  // namespace

SingleInstanceChannel::SingleInstanceChannel(QObject* parent) : QObject(parent) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    // The address first (no later launch tries a socket that is going), then the socket, then the lock.
    if (!published_.isEmpty() && holdsLock()) QFile::remove(addressPath());
    if (server_) server_->close();  // removes the socket file
    lock_.reset();
}

QStringList SingleInstanceChannel::socketPaths() {
    const QString data = QDir::cleanPath(AppSettings::applicationSupportDir());
    QStringList paths;
    const QString besideLock = QDir(data).filePath(QStringLiteral("instance/morvella.socket"));
    if (QFile::encodeName(besideLock).size() <= kMaxSocketPathBytes) paths << besideLock;
    // A short path that still follows from the data folder alone: two data folders, two sockets.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(data), QCryptographicHash::Sha256).toHex().left(16);
    paths << QStringLiteral("%1/morvella-%2/%3.socket")
                 .arg(shortPathRoot())
                 .arg(::getuid())
                 .arg(QString::fromLatin1(digest));
    return paths;
}

void SingleInstanceChannel::setShortPathRootForTesting(const QString& folder) {
    shortPathRoot() = folder.isEmpty() ? QStringLiteral("/tmp") : folder;
}

QString SingleInstanceChannel::lockPath() {
    // Beside the user's data, not beside the socket: a launch in another environment (no XDG_RUNTIME_DIR,
    // another one) works on the same files and must meet the same lock.
    return QDir(AppSettings::applicationSupportDir()).filePath(QStringLiteral("instance.lock"));
}

QString SingleInstanceChannel::addressPath() {
    return QDir(AppSettings::applicationSupportDir()).filePath(QStringLiteral("instance.address"));
}

QStringList SingleInstanceChannel::runningSocketPaths() {
    QStringList paths;
    QFile address(addressPath());
    if (address.open(QIODevice::ReadOnly) && address.size() <= kMaxAddressFileBytes) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString named = QString(decoder.decode(address.readAll())).trimmed();
        if (!decoder.hasError() && isOwnSocketPath(named)) paths << named;
    }
    // A missing or damaged address file still leaves the places an instance on these files listens.
    for (const QString& path : socketPaths()) {
        if (!paths.contains(path) && isOwnSocketPath(path)) paths << path;
    }
    return paths;
}

void SingleInstanceChannel::publishAddress(const QString& socket) {
    if (!holdsLock()) return;  // the address file is the lock holder's
    if (socket.isEmpty()) {
        // An instance without a socket: no address of an earlier run is left to try.
        QFile::remove(addressPath());
        published_.clear();
        return;
    }
    QSaveFile out(addressPath());
    if (!out.open(QIODevice::WriteOnly) || out.write(QFile::encodeName(socket) + '\n') < 0 || !out.commit()) {
        core::SystemLog::warning(
            QStringLiteral("single-instance channel: the address file \"%1\" could not be written")
                .arg(addressPath()));
        QFile::remove(addressPath());
        return;
    }
    published_ = socket;
}

bool SingleInstanceChannel::lock() {
    if (holdsLock() || lockUnavailable_) return true;
    const QString path = lockPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto file = std::make_unique<QLockFile>(path);
    // Held for the whole run: only a lock whose process has ended is stale, however old it is.
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        lock_ = std::move(file);
        return true;
    }
    if (file->error() == QLockFile::LockFailedError) return false;  // a live instance holds it
    // No lock file can be made here (no permission, no space): that says nothing of another instance.
    core::SystemLog::warning(QStringLiteral("single-instance channel: no lock file at \"%1\"").arg(path));
    lockUnavailable_ = true;
    return true;
}

SingleInstanceChannel::Claim SingleInstanceChannel::claim(const QString& document, double patienceSeconds) {
    Reach reach = reachRunning(document);
    if (reach == Reach::HandedOver) return Claim::HandedOver;
    QElapsedTimer waited;
    waited.start();
    while (!lock()) {
        // The instance holding the lock may still be starting, or be busy: ask again for a while.
        if (waited.elapsed() > qint64(patienceSeconds * 1000)) {
            if (reach == Reach::Silent) {
                core::SystemLog::error(
                    QStringLiteral("Morvella is already running and does not answer: this launch ends. Close "
                                   "the running Morvella, or wait until it answers, and try again."));
                return Claim::Busy;
            }
            core::SystemLog::error(QStringLiteral(
                "Morvella is already running and cannot be reached (no socket answers for it): "
                "this launch ends. Close the running Morvella and try again."));
            return Claim::Unreachable;
        }
        QThread::msleep(200);
        reach = reachRunning(document);
        if (reach == Reach::HandedOver) return Claim::HandedOver;
    }
    listen();
    return Claim::Claimed;
}

SingleInstanceChannel::Reach SingleInstanceChannel::reachRunning(const QString& document) {
    Reach reach = Reach::Unreachable;
    for (const QString& path : runningSocketPaths()) {
        const Reach at = handOverAt(path, document);
        if (at == Reach::HandedOver) return at;
        if (at == Reach::Silent) reach = at;
    }
    return reach;
}

std::optional<QString> SingleInstanceChannel::acceptMessage(const QByteArray& message) {
    if (message.isEmpty() || message.size() > kMaxMessageBytes || message.contains('\0')) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(message);
    if (decoder.hasError() || !QDir::isAbsolutePath(path) || !isRegularFile(path)) return std::nullopt;
    return QDir::cleanPath(path);
}

bool SingleInstanceChannel::listen() {
    if (!lock()) {
        core::SystemLog::warning(QStringLiteral("single-instance channel: another instance holds the lock"));
        return false;
    }
    if (isListening()) return true;
    for (const QString& path : socketPaths()) {
        if (listenAt(path)) {
            publishAddress(path);
            return true;
        }
    }
    core::SystemLog::warning(
        QStringLiteral("single-instance channel: no socket could be made: documents are not handed between "
                       "launches"));
    publishAddress({});
    return false;
}

QString SingleInstanceChannel::listeningPath() const {
    return isListening() ? server_->fullServerName() : QString();
}

bool SingleInstanceChannel::listenAt(const QString& path) {
    if (!makePrivateFolder(QFileInfo(path).absolutePath())) {
        core::SystemLog::warning(
            QStringLiteral("single-instance channel: \"%1\" is no folder of this user's alone")
                .arg(QFileInfo(path).absolutePath()));
        return false;
    }
    if (holdsLock()) {
        // Under the lock, a socket file left behind belongs to an instance that has ended.
        QLocalServer::removeServer(path);
    } else {
        // Without a lock file nothing tells whose a socket there is: it stays (listening would put this
        // one in its place).
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
            core::SystemLog::warning(
                QStringLiteral("single-instance channel: \"%1\" is there and no lock tells whose; it is left "
                               "alone")
                    .arg(path));
            return false;
        }
    }
    if (!server_) {
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
    }
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        core::SystemLog::warning(
            QStringLiteral("single-instance channel: \"%1\": %2").arg(path, server_->errorString()));
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
    return true;
}

void SingleInstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            core::SystemLog::warning(
                QStringLiteral("single-instance channel: a peer of another user, ignored"));
            socket->abort();
            continue;
        }
        socket->setProperty(kBufferProperty, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [socket] {
            QByteArray buffer = socket->property(kBufferProperty).toByteArray();
            buffer += socket->read(kMaxMessageBytes + 1 - buffer.size());
            socket->setProperty(kBufferProperty, buffer);
            if (buffer.size() > kMaxMessageBytes) {
                core::SystemLog::warning(
                    QStringLiteral("single-instance channel: message too long, ignored"));
                socket->setProperty(kBufferProperty, QVariant());
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        // A peer that neither sends nor closes is dropped.
        core::MainQueue::after(kConnectionTimeoutSeconds, [guard = QPointer<QLocalSocket>(socket)] {
            if (!guard) return;
            guard->setProperty(kBufferProperty, QVariant());
            guard->abort();
        });
        if (socket->bytesAvailable() > 0) emit socket->readyRead();
    }
}

void SingleInstanceChannel::finish(QLocalSocket* socket) {
    const QVariant stored = socket->property(kBufferProperty);
    if (!stored.isValid()) return;
    QByteArray buffer = stored.toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, QVariant());
    if (buffer.isEmpty()) {
        core::SystemLog::info(QStringLiteral("single-instance channel: a later launch asks for the window"));
        emit raiseRequested();
    } else if (const std::optional<QString> path = acceptMessage(buffer)) {
        emit documentReceived(*path);
    } else if (!buffer.isEmpty()) {
        core::SystemLog::warning(
            QStringLiteral("single-instance channel: not a path to an existing file, ignored"));
    }
}
