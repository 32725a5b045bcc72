/*
 * Sends each service call as one blocking libcurl POST and returns the raw reply body. The typed
 * methods build the request with SyncRecords, post it and parse the body. lastError_ is cleared at
 * the start of every post and set on each failure, so the engine can read the reason after a call
 * returns nothing. An abort flag set on another thread ends a call through the progress callback.
 */
#include "sync/SyncClient.h"

#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

struct Transfer
{
    QByteArray body;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
};

// Once the body would pass SyncRecords::MaxReplySize, it flags tooLarge and returns 0. libcurl
// treats that as a write error and stops the transfer, so post reports an oversized reply instead
// of libcurl's own text.
size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + qsizetype(bytes) > SyncRecords::MaxReplySize) {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

// Called during the transfer because CURLOPT_NOPROGRESS is set to 0. A nonzero return aborts the
// transfer, so the abort flag ends a call without waiting for the timeout.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<const Transfer*>(user);
    return transfer->abort && transfer->abort->load() ? 1 : 0;
}

// curl_global_init must not run on two threads at once, so call_once guards it for clients built
// on several threads.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

SyncClient::SyncClient(Config config)
    : config_(std::move(config))
{
    initialiseCurlOnce();
}

QString SyncClient::endpointUrl(const QString& endpoint) const
{
    QString base = config_.serviceAddress.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    QString folder = config_.folder.trimmed();
    if (folder.startsWith(u'/')) {
        // Taken as the whole path, unchanged.
        const QUrl url(base);
        return url.scheme() + QStringLiteral("://") + url.authority() + folder + endpoint;
    }
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder.isEmpty() ? base + endpoint : base + u'/' + folder + endpoint;
}

bool SyncClient::isPlainHttp() const
{
    return QUrl(config_.serviceAddress.trimmed()).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> SyncClient::post(const QString& endpoint, const QByteArray& body) const
{
    lastError_.clear();
    const QUrl url(endpointUrl(endpoint));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        lastError_ = QStringLiteral("The synchronization service address \"%1\" is not an http or https address.")
                         .arg(config_.serviceAddress);
        return std::nullopt;
    }
    // An abort that was already requested returns nothing before any connection is made, and
    // lastError_ stays empty.
    if (config_.abort && config_.abort->load())
        return std::nullopt;

    CURL* curl = curl_easy_init();
    if (!curl) {
        lastError_ = QStringLiteral("The network library could not start.");
        return std::nullopt;
    }
    Transfer transfer;
    transfer.abort = config_.abort;
    const QByteArray address = url.toEncoded();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    // "Connection: Close", together with FORBID_REUSE and FRESH_CONNECT, gives each call its own
    // connection. The empty "Expect:" header stops libcurl from sending "Expect: 100-continue" and
    // waiting before it sends the body.
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "Connection: Close");
    headers = curl_slist_append(headers, "Content-Type: text/plain; charset=UTF-8");
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Without NOSIGNAL, libcurl's timeouts may use signals, which is unsuitable on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(config_.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(config_.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tallicor Personal Finance");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // POSTFIELDS does not copy the data, so body has to stay alive until curl_easy_perform
    // returns. It does, because perform is synchronous.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        // tooLarge is checked first, because the write error libcurl reports in that case would
        // otherwise hide the real reason.
        if (transfer.tooLarge)
            lastError_ = QStringLiteral("The synchronization service sent an oversized reply.");
        else
            lastError_ = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return std::nullopt;
    }
    // Only the body matters: the service answers refusals with a JSON body too.
    return transfer.body;
}

// The order matters. No reply, and any reply that is neither a success nor a refusal, count as a
// connection error. Only refusals are told apart by their message, and an unlisted message becomes
// AccountRefusedOther.
SyncClient::AccountStatus SyncClient::classifyAccountReply(const std::optional<SyncRecords::Result>& reply)
{
    if (!reply)
        return AccountConnectionError;
    if (reply->succeeded())
        return AccountOk;
    if (!reply->refused())
        return AccountConnectionError;
    if (reply->message == QLatin1String("ACCOUNT_DOES_NOT_EXIST"))
        return AccountUnknown;
    if (reply->message == QLatin1String("STATUS_ERROR: PENDING"))
        return AccountPending;
    if (reply->message == QLatin1String("PASSWORD_INCORRECT"))
        return AccountWrongPassword;
    if (reply->message == QLatin1String("Errors"))
        return AccountInvalidRequest;
    return AccountRefusedOther;
}

SyncClient::AccountStatus SyncClient::accountStatus(const QString& email, const QString& digest) const
{
    const auto body = post(QStringLiteral("/tallicor.account.facade.php"), SyncRecords::accountRequest(email, digest));
    if (!body)
        return AccountConnectionError;
    return classifyAccountReply(SyncRecords::parseAccountReply(*body));
}

std::optional<SyncRecords::Result> SyncClient::uploadNames(const SyncRecords::Request& request) const
{
    const auto body = post(QStringLiteral("/dictionaries-upload.php"), SyncRecords::request(request));
    if (!body)
        return std::nullopt;
    auto reply = SyncRecords::parseUploadReply(*body);
    // A parse failure leaves no libcurl text, so a message is set here for the caller to show.
    if (!reply)
        lastError_ = QStringLiteral("The synchronization service sent a reply that could not be read.");
    return reply;
}

std::optional<SyncRecords::NamesReply> SyncClient::downloadNames(const SyncRecords::Request& request) const
{
    const auto body = post(QStringLiteral("/dictionaries-download.php"), SyncRecords::request(request));
    if (!body)
        return std::nullopt;
    auto reply = SyncRecords::parseNamesReply(*body);
    if (!reply)
        lastError_ = QStringLiteral("The synchronization service sent a reply that could not be read.");
    return reply;
}

std::optional<SyncRecords::TransactionsReply> SyncClient::downloadTransactions(const SyncRecords::Request& request) const
{
    const auto body = post(QStringLiteral("/transactions-download.php"), SyncRecords::request(request));
    if (!body)
        return std::nullopt;
    auto reply = SyncRecords::parseTransactionsReply(*body);
    if (!reply)
        lastError_ = QStringLiteral("The synchronization service sent a reply that could not be read.");
    return reply;
}
