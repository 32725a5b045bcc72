/*
 * Chooses and launches an external calculator. A file-scope list replaces the defaults once
 * setPrograms has been called. start resolves the first usable candidate and launches it detached
 * with no arguments. open reports any failure to the user.
 */
#include "shell/ui/framework/DesktopCalculator.h"

#include "shell/ui/framework/Messages.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
QStringList configuredPrograms;
// A separate flag lets an explicitly set empty list take effect. With nothing to find, start then
// fails.
bool configured = false;
} // namespace

QStringList DesktopCalculator::defaultPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QStringList DesktopCalculator::programs()
{
    return configured ? configuredPrograms : defaultPrograms();
}

void DesktopCalculator::setPrograms(const QStringList& programs)
{
    configuredPrograms = programs;
    configured = true;
}

QString DesktopCalculator::findProgram(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const QFileInfo info(candidate);
        // An absolute path is checked as given and never searched for. A missing or non-executable
        // path moves on to the next candidate.
        if (info.isAbsolute()) {
            if (info.isFile() && info.isExecutable())
                return info.absoluteFilePath();
            continue;
        }
        // A bare name is looked up on the executable search path.
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool DesktopCalculator::start(QString* error)
{
    const QStringList candidates = programs();
    const QString program = findProgram(candidates);
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("No calculator program is installed. Install one of these: %1.")
                         .arg(candidates.join(QStringLiteral(", ")));
        return false;
    }
    if (!QProcess::startDetached(program, QStringList())) {
        if (error)
            *error = QStringLiteral("The calculator \"%1\" could not be started.").arg(program);
        return false;
    }
    return true;
}

void DesktopCalculator::open()
{
    QString error;
    if (!start(&error))
        ShowWarningMessage(error);
}
