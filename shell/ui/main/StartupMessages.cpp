#include "shell/ui/main/StartupMessages.h"

#include "shell/AppPaths.h"
#include "shell/ui/about/Contacts.h"

#include <QDir>

QString StartupMessages::databaseNotFound(const AppPaths& paths, bool useEncryption)
{
    const QString location = useEncryption ? paths.encryptedDatabaseFile : paths.databaseFile;
    const QStringList lines = {
        QStringLiteral("Database file not found."),
        QStringLiteral("If you are using Dropbox - make sure Dropbox has finished its synchronization."),
        QStringLiteral("Dropbox deletes files before downloading new versions."),
        QStringLiteral("Please contact support at %1 or reinstall the program.")
            .arg(QString::fromLatin1(Contacts::SupportEmail)),
        QStringLiteral("Database file location: ") + QDir::toNativeSeparators(location),
    };
    return lines.join(QStringLiteral("\r\n"));
}
