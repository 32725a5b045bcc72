/*
 * Builds the program version text and compares it as plain text with the stored database version,
 * so "1.2.3 (45)" does not match "1.2.3", counting consecutive starts with a mismatch.
 */
#include "store/upgrade/DatabaseVersion.h"

#include "version.h"

namespace DatabaseVersion {

QString programVersionText(const QString& threeNumbers, int build)
{
    return build == 0 ? threeNumbers : QStringLiteral("%1 (%2)").arg(threeNumbers).arg(build);
}

QString programVersionText()
{
    return programVersionText(QStringLiteral(TALLICOR_VERSION));
}

bool check(bool hasDatabaseVersion, const QString& databaseVersion, const QString& programVersion,
           int& mandatoryUpdateCount)
{
    if (!hasDatabaseVersion)
        return false;
    if (databaseVersion != programVersion) {
        ++mandatoryUpdateCount;
        return true;
    }
    mandatoryUpdateCount = 0;
    return false;
}

} // namespace DatabaseVersion
