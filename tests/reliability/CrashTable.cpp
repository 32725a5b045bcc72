/*
 * Appends markdown table rows to the file that TALLICOR_CRASH_TABLE names, or does nothing when
 * that is empty, and squeezes message lists into one cell.
 */
#include "CrashTable.h"

#include <QFile>
#include <QFileInfo>

namespace CrashTable {

void add(const QString& configuration, const QString& point, const QString& outcome, const QString& found)
{
    const QString path = qEnvironmentVariable("TALLICOR_CRASH_TABLE");
    if (path.isEmpty())
        return;
    // Only a missing or empty file gets the header, so rows from many tests append under one
    // header.
    const bool fresh = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (fresh)
        file.write("| configuration | crash point (k-th pass) | run | the next start found |\n|---|---|---|---|\n");
    // Escaping pipes and flattening newlines keeps a cell from breaking its row.
    const auto cell = [](QString text) { return text.replace(u'|', QStringLiteral("\\|")).replace(u'\n', u' '); };
    file.write(QStringLiteral("| %1 | `%2` | %3 | %4 |\n")
                   .arg(cell(configuration), cell(point), cell(outcome), cell(found))
                   .toUtf8());
}

QString brief(const QStringList& texts)
{
    QStringList shortened;
    for (QString text : texts) {
        text = text.simplified();
        // A 100-character message becomes its first 87 characters and "...", 90 in all.
        if (text.size() > 90)
            text = text.left(87) + QStringLiteral("...");
        shortened << QStringLiteral("\"%1\"").arg(text);
    }
    return shortened.join(QStringLiteral("; "));
}

} // namespace CrashTable
