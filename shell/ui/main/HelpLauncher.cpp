/*
 * Maps help topics to installed HTML pages and opens them through a replaceable opener, warning
 * the user when a page is missing or cannot be opened.
 */
#include "shell/ui/main/HelpLauncher.h"

#include "shell/AppPaths.h"
#include "shell/ui/framework/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

HelpLauncher::Opener& opener()
{
    // Empty until setOpener is given one; while it is empty, open uses QDesktopServices.
    static HelpLauncher::Opener current;
    return current;
}

} // namespace

QString HelpLauncher::pagePath(const QString& topic)
{
    // completeBaseName drops the folders and the last suffix, so "0101Intro.htm" becomes
    // helpFolder + "0101Intro.html"; helpFolder must therefore end in a separator.
    return AppPaths::instance().helpFolder + QFileInfo(topic).completeBaseName() + QStringLiteral(".html");
}

bool HelpLauncher::open(const QString& topic)
{
    const QString path = pagePath(topic);
    if (!QFileInfo(path).isFile()) {
        ShowWarningMessage(QStringLiteral("The help page \"%1\" is not installed.\r\nExpected at: %2")
                               .arg(topic, path));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (opener() ? opener()(url) : QDesktopServices::openUrl(url))
        return true;
    ShowWarningMessage(QStringLiteral("The help page \"%1\" could not be opened: no web browser is set up "
                                      "to show it.\r\nThe page is at: %2")
                           .arg(topic, QDir::toNativeSeparators(path)));
    return false;
}

void HelpLauncher::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}
