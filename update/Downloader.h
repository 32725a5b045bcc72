#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// Blocking https downloads for the update check (run it on a worker thread). Only https is
// spoken, certificates and host names are checked, redirects stay on https, and every transfer
// has timeouts. A download counts only with status 200 and every byte the server announced (and,
// when the caller knows it, exactly the expected size): an error page is never taken for a file.
// A failed download keeps nothing: the target file is written beside itself and renamed at the end.
class Downloader
{
public:
    struct Options
    {
        QString caFile;                 // certificates to trust; empty: the system's
        long connectTimeoutSeconds = 15;
        long lowSpeedSeconds = 30;      // give up when less than 1 byte/s arrives for this long
        long totalTimeoutSeconds = 1800;
        const std::atomic<bool>* cancel = nullptr; // set to stop a transfer (shutdown)
    };

    struct Result
    {
        bool ok = false;
        QString reason;   // why it failed, for the user
        long status = 0;  // HTTP status, 0 when no answer came
        qint64 bytes = 0; // bytes received
    };

    Downloader() = default;
    explicit Downloader(Options options) : options_(std::move(options)) {}

    // Into memory, at most maxBytes.
    Result fetch(const QString& url, qint64 maxBytes, QByteArray* out) const;
    // Into targetFile (replaced only when the download counts). With expectedSize the body must
    // be exactly that long; otherwise at most maxBytes.
    Result fetchToFile(const QString& url, const QString& targetFile, qint64 maxBytes,
                       std::optional<qint64> expectedSize = std::nullopt) const;

    // What a transfer writes into (defined with the transfer code).
    struct Sink;

private:
    Result run(const QString& url, Sink& sink) const;

    Options options_;
};
