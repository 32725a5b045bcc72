#include "sync/DesktopKeyring.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keyring job to its end; false on any error (a missing keyring included).
bool run(QKeychain::Job& job)
{
    if (!QCoreApplication::instance())
        return false;
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // The job answers through the event loop (the bus's own call timeout bounds a silent keyring).
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

} // namespace

DesktopKeyring::DesktopKeyring(QString service)
    : service_(std::move(service))
{
}

bool DesktopKeyring::write(const QString& key, const QString& secret) const
{
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(secret);
    return run(job);
}

std::optional<QString> DesktopKeyring::read(const QString& key) const
{
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    if (!run(job))
        return std::nullopt;
    return job.textData();
}

bool DesktopKeyring::remove(const QString& key) const
{
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    return run(job);
}
