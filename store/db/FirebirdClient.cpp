#include "store/db/FirebirdClient.h"

#include "store/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <firebird/Interface.h>
#include <ibase.h>
#include <unistd.h>

using namespace Firebird;

namespace {

QString perUserLockFolder()
{
    // The engine's default lock folder is shared by all users and locks out the second one.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QDir::tempPath() + QStringLiteral("/tallicor-%1").arg(getuid());
    return base + QStringLiteral("/tallicor-firebird");
}

} // namespace

void FirebirdClient::prepareEnvironment(const QString& programFolder)
{
    // The program's own configuration always wins: a FIREBIRD left in the environment must not
    // open remote providers, UDFs or external files for this program's data.
    const QString ownConfig = QDir(programFolder).filePath(QStringLiteral("firebird/firebird.conf"));
    if (QFile::exists(ownConfig))
        qputenv("FIREBIRD", QFileInfo(ownConfig).absolutePath().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lock = perUserLockFolder();
        QDir().mkpath(lock);
        QFile::setPermissions(lock, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
    }
}

QString FirebirdClient::lockFolder()
{
    return qEnvironmentVariable("FIREBIRD_LOCK");
}

IMaster* FirebirdClient::master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IProvider* FirebirdClient::provider()
{
    static IProvider* p = master()->getDispatcher();
    return p;
}

IUtil* FirebirdClient::util()
{
    return master()->getUtilInterface();
}

DbError FirebirdClient::toError(const IStatus* status)
{
    const intptr_t* vector = status->getErrors();
    std::vector<long> codes;
    long first = 0;
    // The status vector: pairs of (argument kind, value), isc_arg_gds entries carry error codes.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_cstring) {
            p += 2;
            continue;
        }
        const intptr_t value = *p++;
        if (kind == isc_arg_gds) {
            codes.push_back(static_cast<long>(value));
            if (first == 0)
                first = static_cast<long>(value);
        }
    }
    char text[2048];
    util()->formatStatus(text, sizeof text, const_cast<IStatus*>(status));
    const int sqlCode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vector)));
    // Engine texts are ASCII or the database code page; keep them readable either way.
    return DbError(first, sqlCode, std::move(codes), QString::fromLocal8Bit(text).trimmed());
}

DbError FirebirdClient::toError(const FbException& e)
{
    return toError(e.getStatus());
}
