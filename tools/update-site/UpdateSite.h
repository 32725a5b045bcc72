#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class SSLServer;
}

// The reference update site: an https server on 127.0.0.1 and a free port, with a certificate made
// for this run (caFile() is what a client must trust). It serves whatever files it is given at
// their paths: the version file, the signed manifests, the release archive, the package and the
// database update script. Any other path answers 404.
class UpdateSite
{
public:
    UpdateSite();
    ~UpdateSite();
    UpdateSite(const UpdateSite&) = delete;
    UpdateSite& operator=(const UpdateSite&) = delete;

    // Starts listening; false when no port could be bound.
    bool start();
    void stop();
    int port() const { return port_; }
    QString url(const QString& path) const; // "https://127.0.0.1:<port>" + path
    QString caFile() const { return caFile_; }

    void put(const QString& path, const QByteArray& contents);
    // Announces `announced` bytes but sends only contents and then closes the connection.
    void putCutShort(const QString& path, const QByteArray& contents, qint64 announced);
    void remove(const QString& path);
    // How often a path was asked for.
    int requests(const QString& path) const;

private:
    struct File
    {
        QByteArray contents;
        qint64 announced = -1; // -1: the contents' own size
    };

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    QString folder_;
    QString caFile_;
    int port_ = 0;
    mutable std::mutex mutex_;
    QHash<QString, File> files_;
    QHash<QString, int> requests_;
};
