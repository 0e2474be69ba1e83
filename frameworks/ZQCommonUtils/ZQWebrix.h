// ZQWebrix — the framework's web client on Qt Network: a GET with query parameters whose answer is a JSON
// dictionary, and a file download with progress. Only http and https addresses are fetched, and a
// redirect elsewhere is refused. Answers and downloads are bounded in size and time (Limits).
//
// Blocks are called on the main thread, never from inside the call that starts the request. A GET calls its
// block exactly once. A download reports progress (finished NO, no error) while it advances and then exactly
// one final report: finished YES with progress 1, or an error. The download is written to a temporary file
// beside the destination, which replaces the destination only once complete; a failed download leaves no
// file behind and an existing destination untouched. Without an application object there is no main thread
// to run anything on: each call then reports kNoApplication once, at once, from inside the call, and sends
// nothing.
//
// May be called from any thread; the work itself runs on the main thread.
#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class ZQWebrix {
public:
    using ResultBlock = std::function<void(const core::Error& error, const QVariantMap& answer)>;
    using ProgressBlock = std::function<void(double progress, bool finished, const core::Error& error)>;

    enum ErrorCode {
        kBadAddress = 1,       // not an http(s) address, or an empty destination
        kNetwork = 2,          // the transport failed (refused, reset, cut short, timed out)
        kHttpStatus = 3,       // the server answered with a status outside 200-299
        kTooLarge = 4,         // the answer or the file is larger than the limit
        kBadAnswer = 5,        // the answer is not a JSON dictionary
        kFile = 6,             // the destination could not be written
        kRedirectRefused = 7,  // a redirect to an address that is not http(s)
        kNoApplication = 8,    // no application object (QCoreApplication) to run the request on
    };

    struct Limits {
        qint64 maxAnswerBytes = 8 * 1024 * 1024;
        qint64 maxDownloadBytes = 1024ll * 1024 * 1024;
        int maxRedirects = 5;
        int transferTimeoutMs = 30000;  // without progress for this long, the transfer fails
    };

    static QString errorDomain() { return QStringLiteral("ZQWebrix"); }

    // GET of url with the parameters added to its query (keys and values as text, every reserved character
    // percent-encoded, so "+" arrives as a plus and not as a blank) and the headers (values as text, or
    // nil); the block gets a null error and the dictionary, or an error and an empty dictionary.
    static void GETtWithUrl(const QString& url, const QVariantMap& parameters, const QVariantMap& headers,
                            ResultBlock block);
    static void downloadFile(const QString& url, const QString& filePath, ProgressBlock block);
    // The same with a cap of this one request: the file may be no larger than maxBytes (and never larger
    // than Limits::maxDownloadBytes); a larger one fails with kTooLarge and leaves no file.
    static void downloadFile(const QString& url, const QString& filePath, qint64 maxBytes, ProgressBlock block);

    static Limits limits();
    static void setLimits(const Limits& limits);
};
