/*
 * Builds the texts shown to the user when the start or the close goes wrong. Each function only
 * formats its arguments: multi-line texts are joined with CR LF, and paths are shown with the
 * platform's native separators.
 */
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
    // Five lines, with the support address from Contacts and the database location last.
    return lines.join(QStringLiteral("\r\n"));
}

QString StartupMessages::databasesSetAside(const QStringList& newPaths, const QString& dataFolder)
{
    QStringList lines = {QStringLiteral("Database files that are not in use were found beside the program. "
                                        "They were not deleted but moved aside:")};
    // One line per moved file, between the heading and the closing line that names the data
    // folder.
    for (const QString& path : newPaths)
        lines << QDir::toNativeSeparators(path);
    lines << QStringLiteral("The program uses the data in %1").arg(QDir::toNativeSeparators(dataFolder));
    return lines.join(QStringLiteral("\r\n"));
}

QString StartupMessages::settingsUnreadable(const QString& file, const QString& error, const QString& keptAs)
{
    QStringList lines = {QStringLiteral("The settings file %1 could not be read: %2").arg(QDir::toNativeSeparators(file), error)};
    // Two outcomes: with keptAs set, the old file was moved and a new one will be written; with
    // keptAs empty, the message says the settings of this run cannot be saved.
    if (!keptAs.isEmpty()) {
        lines << QStringLiteral("It was kept as %1.").arg(QDir::toNativeSeparators(keptAs))
              << QStringLiteral("The program starts with the default settings and saves them in a new file.");
    } else {
        lines << QStringLiteral("It could not be moved aside either: the program starts with the default settings, "
                                "and the settings of this run cannot be saved.");
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString StartupMessages::startStepFailed(const QString& procedure, const QString& error)
{
    // Multi-argument arg() fills %1 and %2 in one pass, so a percent sign inside the procedure
    // name is not taken for a placeholder.
    return QStringLiteral("The start-up step %1 did not complete:\r\n%2\r\n"
                          "Scheduled transactions, periods or balances may not be up to date.")
        .arg(procedure, error);
}

QString StartupMessages::markerNotWritten(const QString& file, const QString& error)
{
    return QStringLiteral("The file %1, which marks the program as running, could not be written: %2\r\n"
                          "Check that the data folder is writable.")
        .arg(QDir::toNativeSeparators(file), error);
}

QString StartupMessages::settingsNotSaved(const QString& file, const QString& error)
{
    return QStringLiteral("The settings could not be saved to %1: %2\r\n"
                          "The changes of this run to the settings are lost.")
        .arg(QDir::toNativeSeparators(file), error);
}

QString StartupMessages::closingFailed(const QString& error)
{
    // The end of the first sentence depends on the error: an empty error gives "Saving data on
    // close failed.", and "disk full" gives "Saving data on close failed: disk full".
    return QStringLiteral("Saving data on close failed%1\r\nThe program ends now; files not saved yet stay as they were.")
        .arg(error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error);
}
