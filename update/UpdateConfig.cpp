/*
 * Copies the update settings, the program's paths and its version into an UpdateConfig, deriving
 * the download page and the executable's name.
 */
#include "update/UpdateConfig.h"

#include "shell/AppPaths.h"
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

UpdateConfig UpdateConfig::fromSettings(const Settings& settings, const AppPaths& paths, const QString& programVersion)
{
    UpdateConfig c;
    c.versionFileUrl = settings.updateIniPath;
    c.archiveUrl = settings.updateInstallerPath;
    c.scriptUrl = settings.updateSqlPath;
    QUrl site(settings.updateInstallerPath);
    site.setPath(QStringLiteral("/download"));
    site.setQuery(QString());
    site.setFragment(QString());
    c.downloadPageUrl = site.toString();
    c.publicKey = settings.updatePublicKey.trimmed().toLatin1();
    c.programVersion = programVersion;
    c.programFolder = paths.programFolder;
    const QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // With no application object or no path, a fixed default name is used.
    c.programFile = executable.isEmpty() ? QStringLiteral("tallicor") : QFileInfo(executable).fileName();
    c.systemInstalled = paths.installed;
    c.downloadFolder = paths.downloadFolder;
    return c;
}
