/*
 * Runs web requests as chains of Qt signals on the main thread. The public calls post a task to
 * the event loop; the task checks the address and starts a GET or a download through one shared
 * network manager. The handlers of a reply share a job object: the first failure is recorded
 * there, the reply is aborted, and the finished handler makes the final report. Each request
 * copies the limits when it starts, so a change affects later requests alone.
 */
#include "frameworks/ZQCommonUtils/ZQWebrix.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace {

// Guards storedLimits(), which any thread may set while the main thread starts a request.
QMutex& limitsMutex() {
    static QMutex mutex;
    return mutex;
}

ZQWebrix::Limits& storedLimits() {
    static ZQWebrix::Limits limits;
    return limits;
}

core::Error makeError(int code, const QString& message) { return {ZQWebrix::errorDomain(), code, message}; }

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Runs fn on the main thread, always later than now, so a block is never called inside its starting call.
// False (and fn dropped) when there is no application object to run it.
bool onMainThreadLater(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // An automatic connection would run fn at once when the caller is already on the main thread;
    // a queued one waits for the event loop.
    return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

core::Error noApplicationError() {
    return makeError(ZQWebrix::kNoApplication, QStringLiteral("no application object to run the request on"));
}

// A query key or value with everything but the unreserved characters percent-encoded. QUrlQuery keeps
// sub-delimiters such as "+" as they are, and servers read a bare "+" in a query as a blank.
QString queryPart(const QString& text) {
    // "a+b c" becomes "a%2Bb%20c", which is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QNetworkAccessManager& manager() {
    static QPointer<QNetworkAccessManager> nam;
    // The application object owns the manager and deletes it; the QPointer is then null, and a new
    // application object gets a new manager.
    if (!nam) nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

QNetworkRequest makeRequest(const QUrl& url, const QVariantMap& headers, const ZQWebrix::Limits& limits) {
    QNetworkRequest request(url);
    // With this policy Qt waits at each redirect until redirectAllowed() is emitted, so a request
    // made here also needs guardRedirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setTransferTimeout(limits.transferTimeoutMs);
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    return request;
}

// Follows redirects to http(s) only; anything else ends the transfer with kRedirectRefused.
void guardRedirects(QNetworkReply* reply, const std::function<void(const core::Error&)>& fail) {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, fail](const QUrl& target) {
        if (isWebAddress(target)) {
            emit reply->redirectAllowed();
        } else {
            fail(makeError(ZQWebrix::kRedirectRefused,
                           QStringLiteral("redirect to %1 refused").arg(target.toDisplayString())));
        }
    });
}

core::Error transportError(QNetworkReply* reply) {
    if (reply->error() == QNetworkReply::NoError) return {};
    // Qt reports a status such as 404 as an error as well, so the status is looked at first: 404
    // becomes kHttpStatus, while a refused connection has no status, reads as 0 and becomes
    // kNetwork.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        // Qt stops by itself at a redirect to a scheme it cannot follow (file:, ftp:, ...).
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        // A relative Location such as "/next" has been made absolute by now, so it passes as a web
        // address and ends as kHttpStatus below.
        if (!isWebAddress(target))
            return makeError(ZQWebrix::kRedirectRefused,
                             QStringLiteral("redirect to %1 refused").arg(target.toDisplayString()));
    }
    if (status >= 300) return makeError(ZQWebrix::kHttpStatus, QStringLiteral("HTTP status %1").arg(status));
    return makeError(ZQWebrix::kNetwork, reply->errorString());
}

// Catches a status outside 200-299 that Qt did not count as an error; a reply without a status
// passes.
core::Error statusError(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return makeError(ZQWebrix::kHttpStatus, QStringLiteral("HTTP status %1").arg(status.toInt()));
    return {};
}

// One GET: gathers the bounded answer and reports once.
struct GetJob {
    ZQWebrix::ResultBlock block;
    qint64 maxBytes = 0;
    QByteArray body;
    core::Error failure;
    bool reported = false;

    void report(const core::Error& error, const QVariantMap& answer) {
        if (reported) return;
        // Set before the block runs, so a second report made during the block is dropped.
        reported = true;
        if (block) block(error, answer);
    }
};

void startGet(const QUrl& url, const QVariantMap& headers, ZQWebrix::ResultBlock block) {
    const ZQWebrix::Limits limits = ZQWebrix::limits();
    auto job = std::make_shared<GetJob>();
    job->block = std::move(block);
    job->maxBytes = limits.maxAnswerBytes;

    QNetworkReply* reply = manager().get(makeRequest(url, headers, limits));
    auto fail = [job, reply](const core::Error& error) {
        // Recorded before abort(), which makes the reply emit finished: that handler must already
        // find the reason. The first failure is kept, since later ones may only be its
        // consequences.
        if (job->failure.isNull()) job->failure = error;
        reply->abort();
    };
    guardRedirects(reply, fail);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [job, reply, fail] {
        job->body += reply->readAll();
        // The body is kept in memory, so the size is tested at each chunk instead of at the end.
        if (job->body.size() > job->maxBytes)
            fail(makeError(ZQWebrix::kTooLarge, QStringLiteral("answer larger than %1 bytes").arg(job->maxBytes)));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [job, reply] {
        // The reply is still emitting its signal here, so it is deleted later; its handlers go
        // with it and release the job.
        reply->deleteLater();
        // The job's own failure comes first, because after abort() the reply only says that the
        // operation was cancelled.
        if (!job->failure.isNull()) return job->report(job->failure, {});
        if (core::Error error = transportError(reply); !error.isNull()) return job->report(error, {});
        if (core::Error error = statusError(reply); !error.isNull()) return job->report(error, {});
        // Takes what is still unread, which is why the size is tested once more.
        job->body += reply->readAll();
        if (job->body.size() > job->maxBytes)
            return job->report(makeError(ZQWebrix::kTooLarge, QStringLiteral("answer too large")), {});
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(job->body, &parseError);
        // An empty body fails to parse, and a JSON array parses but is not an object; both end as
        // kBadAnswer.
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return job->report(makeError(ZQWebrix::kBadAnswer, QStringLiteral("the answer is not a JSON dictionary")),
                               {});
        job->report({}, document.object().toVariantMap());
    });
}

// One download: streams into a QSaveFile, which only replaces the destination on commit.
struct DownloadJob {
    ZQWebrix::ProgressBlock block;
    qint64 maxBytes = 0;
    qint64 written = 0;
    std::unique_ptr<QSaveFile> file;
    core::Error failure;
    bool reported = false;

    void progress(double fraction) {
        if (!reported && block) block(fraction, false, {});
    }
    void finish(const core::Error& error) {
        if (reported) return;
        reported = true;
        if (!error.isNull() && file) file->cancelWriting();
        file.reset();  // an uncommitted save file removes its temporary file
        // Called after the file is released, so the block finds the new file in place on success
        // and no temporary file on failure.
        if (block) block(error.isNull() ? 1.0 : 0.0, error.isNull(), error);
    }
};

void startDownload(const QUrl& url, const QString& filePath, qint64 maxBytes, ZQWebrix::ProgressBlock block) {
    const ZQWebrix::Limits limits = ZQWebrix::limits();
    auto job = std::make_shared<DownloadJob>();
    job->block = std::move(block);
    // The cap of a request can only lower the general one: with a general limit of 1000 bytes, 400
    // gives 400, 5000 gives 1000, and 0 or less gives 1000.
    job->maxBytes = maxBytes > 0 ? std::min(maxBytes, limits.maxDownloadBytes) : limits.maxDownloadBytes;
    job->file = std::make_unique<QSaveFile>(filePath);
    // Where no temporary file can be made beside the destination, open() now fails; with the
    // fallback it would write straight into the destination and a broken transfer would damage the
    // old file.
    job->file->setDirectWriteFallback(false);
    // Opened before the request is sent, so a destination that cannot be written costs no traffic.
    if (!job->file->open(QIODevice::WriteOnly)) {
        job->finish(makeError(ZQWebrix::kFile, QStringLiteral("cannot write %1: %2")
                                                   .arg(filePath, job->file->errorString())));
        return;
    }

    QNetworkReply* reply = manager().get(makeRequest(url, {}, limits));
    auto fail = [job, reply](const core::Error& error) {
        if (job->failure.isNull()) job->failure = error;
        reply->abort();
    };
    guardRedirects(reply, fail);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [job, reply, fail] {
        // Data that still arrives after a failure is left unread, so it cannot reach the file.
        if (!job->failure.isNull() || !job->file) return;
        const QByteArray chunk = reply->readAll();
        // Counted before the write, so the chunk that passes the limit is not written.
        job->written += chunk.size();
        if (job->written > job->maxBytes)
            return fail(makeError(ZQWebrix::kTooLarge, QStringLiteral("file larger than %1 bytes").arg(job->maxBytes)));
        if (job->file->write(chunk) != chunk.size())
            fail(makeError(ZQWebrix::kFile, job->file->errorString()));
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [job, fail](qint64 received, qint64 total) {
        if (!job->failure.isNull()) return;
        // Stops at the first progress signal when the announced size is too large. Without an
        // announced size total is -1, and the count in the readyRead handler has to do it.
        if (total > job->maxBytes)
            return fail(makeError(ZQWebrix::kTooLarge, QStringLiteral("file larger than %1 bytes").arg(job->maxBytes)));
        // The last step is reported by the final report alone.
        if (total > 0 && received < total) job->progress(double(received) / double(total));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [job, reply] {
        reply->deleteLater();
        if (!job->failure.isNull()) return job->finish(job->failure);
        if (core::Error error = transportError(reply); !error.isNull()) return job->finish(error);
        if (core::Error error = statusError(reply); !error.isNull()) return job->finish(error);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A connection that closes early can look like a normal end: 900 bytes written of 1000
        // announced is an error, and the file is not committed.
        if (length.isValid() && length.toLongLong() != job->written)
            return job->finish(makeError(ZQWebrix::kNetwork, QStringLiteral("download cut short")));
        if (!job->file->commit())
            return job->finish(makeError(ZQWebrix::kFile, job->file->errorString()));
        job->finish({});
    });
}

}  // namespace

void ZQWebrix::GETtWithUrl(const QString& url, const QVariantMap& parameters, const QVariantMap& headers,
                           ResultBlock block) {
    // The block moves into the task only once there is somewhere to run it, so it can still report.
    auto pending = std::make_shared<ResultBlock>(std::move(block));
    const bool queued = onMainThreadLater([url, parameters, headers, pending] {
        ResultBlock block = std::move(*pending);
        QUrl address(url);
        if (!isWebAddress(address)) {
            if (block) block(makeError(kBadAddress, QStringLiteral("not a web address: %1").arg(url)), {});
            return;
        }
        // Starts from the query already in the address and appends: "?a=1" with b=2 sends
        // "a=1&b=2", and a key present in both is sent twice.
        QUrlQuery query(address);
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            query.addQueryItem(queryPart(it.key()), queryPart(it.value().toString()));
        address.setQuery(query);
        startGet(address, headers, std::move(block));
    });
    // When nothing was queued the task never ran, so the block is still in pending and can be
    // called here.
    if (!queued && *pending) (*pending)(noApplicationError(), {});
}

void ZQWebrix::downloadFile(const QString& url, const QString& filePath, ProgressBlock block) {
    // 0 means no cap for this request, which leaves the general limit.
    downloadFile(url, filePath, 0, std::move(block));
}

void ZQWebrix::downloadFile(const QString& url, const QString& filePath, qint64 maxBytes, ProgressBlock block) {
    auto pending = std::make_shared<ProgressBlock>(std::move(block));
    const bool queued = onMainThreadLater([url, filePath, maxBytes, pending] {
        ProgressBlock block = std::move(*pending);
        const QUrl address(url);
        if (!isWebAddress(address) || filePath.isEmpty()) {
            if (block)
                block(0.0, false, makeError(kBadAddress, QStringLiteral("cannot download %1").arg(url)));
            return;
        }
        startDownload(address, filePath, maxBytes, std::move(block));
    });
    if (!queued && *pending) (*pending)(0.0, false, noApplicationError());
}

ZQWebrix::Limits ZQWebrix::limits() {
    QMutexLocker lock(&limitsMutex());
    // The copy is made while the lock is held, so the caller never sees half-written limits.
    return storedLimits();
}

void ZQWebrix::setLimits(const Limits& limits) {
    QMutexLocker lock(&limitsMutex());
    storedLimits() = limits;
}
