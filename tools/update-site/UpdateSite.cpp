#include "UpdateSite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// A P-256 key and a self-signed certificate for 127.0.0.1, valid for a day, as PEM files.
void writeCertificate(const QString& certFile, const QString& keyFile)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The value 2 means X.509 v3, which the extensions added below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // notBefore is set 3600 s in the past so a clock slightly behind still accepts the
    // certificate; notAfter is 86400 s ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, so the certificate is self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after every field and extension is set; any later change would invalidate the
    // signature.
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen(QFile::encodeName(certFile).constData(), "wb");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(QFile::encodeName(keyFile).constData(), "wb");
    // The key is written without a cipher, so the server loads it without a passphrase.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

UpdateSite::UpdateSite()
{
    QTemporaryDir dir;
    // The QTemporaryDir object is destroyed when the constructor ends, but the files inside must
    // outlive it; the destructor removes the folder.
    dir.setAutoRemove(false);
    folder_ = dir.path();
    caFile_ = folder_ + QStringLiteral("/site.pem");
    const QString keyFile = folder_ + QStringLiteral("/site.key");
    writeCertificate(caFile_, keyFile);
    server_ = std::make_unique<httplib::SSLServer>(QFile::encodeName(caFile_).constData(),
                                                   QFile::encodeName(keyFile).constData());
    // is_valid is false when the server could not load the certificate or key just written.
    if (!server_->is_valid())
        throw std::runtime_error("the update site's certificate was refused");
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const QString path = QString::fromStdString(request.path);
        std::lock_guard<std::mutex> lock(mutex_);
        // Every request is counted, including those answered with 404, before the lookup.
        ++requests_[path];
        const auto it = files_.constFind(path);
        if (it == files_.constEnd()) {
            response.status = 404;
            response.set_content("<html><body>Not found</body></html>", "text/html");
            return;
        }
        // A negative announced value marks a plain put: the whole contents go out with their true
        // length.
        if (it->announced < 0) {
            response.set_content(it->contents.toStdString(), "application/octet-stream");
            return;
        }
        // The provider runs after the handler has returned and the lock is released, so it
        // captures its own copy rather than the map entry, which put or remove may replace.
        const QByteArray contents = it->contents;
        // Example: 10 bytes of contents announced as 100. The response declares 100 bytes, the
        // first call at offset 0 writes 10, and the next call at offset 10 returns false, so the
        // client receives 90 bytes fewer than declared.
        response.set_content_provider(static_cast<size_t>(it->announced), "application/octet-stream",
                                      [contents](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset >= static_cast<size_t>(contents.size()))
                                              return false; // closes the connection short of the length
                                          sink.write(contents.constData() + offset, static_cast<size_t>(contents.size()) - offset);
                                          return true;
                                      });
    });
}

UpdateSite::~UpdateSite()
{
    // The server thread is stopped before the folder holding its certificate and key is deleted.
    stop();
    QDir(folder_).removeRecursively();
}

bool UpdateSite::start()
{
    // A result of zero or below means no port could be bound; the thread is then never started.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        return false;
    // listen_after_bind blocks until stop, so it runs on its own thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return true;
}

void UpdateSite::stop()
{
    // The thread is joinable only after a successful start that has not yet been stopped, so stop
    // does nothing before start and is harmless when called twice.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

QString UpdateSite::url(const QString& path) const
{
    // The path is appended unchanged, so it needs its own leading slash.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path);
}

void UpdateSite::put(const QString& path, const QByteArray& contents)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // insert replaces any file already at the path; the request count of that path is kept.
    files_.insert(path, File{contents, -1});
}

void UpdateSite::putCutShort(const QString& path, const QByteArray& contents, qint64 announced)
{
    std::lock_guard<std::mutex> lock(mutex_);
    files_.insert(path, File{contents, announced});
}

void UpdateSite::remove(const QString& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    files_.remove(path);
}

int UpdateSite::requests(const QString& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A path that was never requested gives 0.
    return requests_.value(path);
}
