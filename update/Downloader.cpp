/*
 * Downloads an https resource with libcurl, either into memory or into a file. fetch and
 * fetchToFile each build a Sink holding a byte limit, a write callback and the cancel flag, then
 * hand it to run. run drives one curl transfer: onData counts each chunk against the limit before
 * passing it to the write callback, and onProgress stops the transfer when the cancel flag is set.
 * run then folds the sink's flags, curl's result code, the HTTP status and the announced length
 * into one Result, and the first failure found becomes the reason. fetchToFile writes into a
 * ".part" file and renames it onto the target only when the result is ok.
 */
#include "update/Downloader.h"

#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <functional>

struct Downloader::Sink
{
    // limit is the most bytes accepted, and received counts only the bytes the write callback
    // took.
    qint64 limit = 0;
    qint64 received = 0;
    // tooLarge and writeFailed are set by onData when it refuses data; run checks them before
    // curl's own code, because curl only sees an aborted write.
    bool tooLarge = false;
    bool writeFailed = false;
    std::function<bool(const char*, qint64)> write;
    const std::atomic<bool>* cancel = nullptr;
};

namespace {

size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Downloader::Sink*>(user);
    const qint64 n = static_cast<qint64>(size * count);
    // The check comes before any write, so a chunk is taken whole or not at all: with limit 100,
    // received 90 and a 20-byte chunk, nothing is written, and returning 0 instead of size*count
    // makes curl abort the transfer.
    if (sink->received + n > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    if (!sink->write(data, n)) {
        sink->writeFailed = true;
        return 0;
    }
    sink->received += n;
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* sink = static_cast<Downloader::Sink*>(user);
    // A nonzero return makes curl abort; curl calls this only because CURLOPT_NOPROGRESS is set to
    // 0 further down.
    return sink->cancel && sink->cancel->load() ? 1 : 0;
}

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

Downloader::Result Downloader::run(const QString& url, Sink& sink) const
{
    // The function-local static runs curl_global_init once, on the first call to run.
    static CurlGlobal global;
    Result result;
    const QUrl parsed(url, QUrl::StrictMode);
    // StrictMode parsing, together with the scheme and host tests, turns away anything that is not
    // an absolute https address before curl is involved.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty()) {
        result.reason = QStringLiteral("The address %1 is not an https address.").arg(url);
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.reason = QStringLiteral("The download could not be started.");
        return result;
    }
    // curl writes its error message into errorText during curl_easy_perform, so the buffer must
    // outlive that call.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = parsed.toEncoded();
    const QByteArray caFile = QFile::encodeName(options_.caFile);
    const QByteArray agent = QByteArrayLiteral("Tallicor/") + TALLICOR_VERSION;
    // The cancel flag travels in the sink so onProgress can reach it through its user pointer.
    sink.cancel = options_.cancel;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no caFile set, CURLOPT_CAINFO is left alone and curl uses its default certificate
    // store.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    // A limit of 1 byte/s together with LOW_SPEED_TIME aborts a transfer that stays below 1 byte/s
    // for lowSpeedSeconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options_.totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl);
    // The status is read even when the transfer failed; it stays 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // announced stays -1 when the length is unknown, and the length check below applies only when
    // it is 0 or more.
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_cleanup(curl);
    result.bytes = sink.received;

    // Sink flags go first because a refused write also makes curl fail; for curl errors, the text
    // curl left in errorText is preferred over the generic curl_easy_strerror message.
    if (sink.tooLarge)
        result.reason = QStringLiteral("%1 is larger than expected.").arg(url);
    else if (sink.writeFailed)
        result.reason = QStringLiteral("The download from %1 could not be written to disk.").arg(url);
    else if (code != CURLE_OK)
        result.reason = QStringLiteral("%1 could not be downloaded: %2")
                            .arg(url, QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code)));
    else if (result.status != 200)
        result.reason = QStringLiteral("%1 answered with status %2.").arg(url).arg(result.status);
    else if (announced >= 0 && announced != sink.received)
        result.reason = QStringLiteral("%1 was cut short: %2 of %3 bytes arrived.").arg(url).arg(sink.received).arg(announced);
    else
        result.ok = true;
    return result;
}

Downloader::Result Downloader::fetch(const QString& url, qint64 maxBytes, QByteArray* out) const
{
    QByteArray body;
    Sink sink;
    sink.limit = maxBytes;
    sink.write = [&body](const char* data, qint64 n) {
        body.append(data, n);
        return true;
    };
    Result result = run(url, sink);
    // The body is copied out only on success, and out may be null when only the result is wanted.
    if (result.ok && out)
        *out = body;
    return result;
}

Downloader::Result Downloader::fetchToFile(const QString& url, const QString& targetFile, qint64 maxBytes,
                                           std::optional<qint64> expectedSize) const
{
    Result result;
    const QFileInfo target(targetFile);
    if (!QDir().mkpath(target.absolutePath())) {
        result.reason = QStringLiteral("The folder %1 cannot be created.").arg(target.absolutePath());
        return result;
    }
    const QString partial = targetFile + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.reason = QStringLiteral("%1 cannot be written: %2").arg(partial, file.errorString());
        return result;
    }
    Sink sink;
    // A known size becomes the limit, so a longer body stops as soon as it exceeds that size, and
    // a shorter one is caught by the size check after the transfer.
    sink.limit = expectedSize ? *expectedSize : maxBytes;
    sink.write = [&file](const char* data, qint64 n) { return file.write(data, n) == n; };
    result = run(url, sink);
    // The flush result is kept and checked only after the size check, so a size mismatch is the
    // reason reported first.
    const bool flushed = file.flush();
    file.close();
    if (result.ok && expectedSize && result.bytes != *expectedSize) {
        result.ok = false;
        result.reason = QStringLiteral("%1 has %2 bytes where the release has %3.").arg(url).arg(result.bytes).arg(*expectedSize);
    }
    if (result.ok && !flushed) {
        result.ok = false;
        result.reason = QStringLiteral("%1 could not be written completely.").arg(partial);
    }
    // rename() replaces an older download in one step.
    if (result.ok && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(targetFile).constData()) != 0) {
        result.ok = false;
        result.reason = QStringLiteral("%1 cannot be renamed to %2.").arg(partial, targetFile);
    }
    // Any failure deletes the partial file, and the target is left as it was.
    if (!result.ok)
        QFile::remove(partial);
    return result;
}
