// A tiny HTTP server on 127.0.0.1 for the web client tests: each request gets the raw bytes that the
// handler answers for its path; `closeAfter` cuts the connection right after them. Requests are recorded.
#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// Answers HTTP requests with scripted bytes. A new connection goes to serve(), which gathers input
// up to the blank line after the headers, records the head, asks the handler for a reply by path
// and writes it out. Everything runs through Qt signals, so the thread that created the server
// needs a running event loop.
class FakeHttpServer {
public:
    struct Reply {
        QByteArray bytes;
        bool closeAfter = true;
    };
    using Handler = std::function<Reply(const QByteArray& path)>;

    explicit FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
        // Port 0 lets the system pick a free port, which url() reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
    }

    bool isListening() const { return server_.isListening(); }
    // The path is appended straight after the port, so it must begin with a slash.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QList<QByteArray> requestLines() const { return requests_; }
    // The whole head (request line and headers) of each request.
    QList<QByteArray> requestHeads() const { return heads_; }

    static Reply ok(const QByteArray& body, const QByteArray& type = "application/json") {
        return {"HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body,
                true};
    }
    static Reply status(int code, const QByteArray& body = "{}") {
        return {"HTTP/1.1 " + QByteArray::number(code) + " Status\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
                true};
    }
    static Reply redirect(const QByteArray& location) {
        return {"HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                true};
    }

private:
    void serve(QTcpSocket* socket) {
        // A head may arrive in several pieces, so the buffer is shared with the handler below and
        // lives as long as that connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
            requests_.append(line);
            heads_.append(buffer->left(end));
            // "GET /a HTTP/1.1" gives "/a"; a line without a space gives an empty path.
            const QList<QByteArray> parts = line.split(' ');
            const Reply reply = handler_(parts.size() > 1 ? parts[1] : QByteArray());
            buffer->clear();
            socket->write(reply.bytes);
            socket->flush();
            // Qt sends what is still waiting to be written before it closes the socket.
            if (reply.closeAfter) socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server_;
    Handler handler_;
    QList<QByteArray> requests_;
    QList<QByteArray> heads_;
};
