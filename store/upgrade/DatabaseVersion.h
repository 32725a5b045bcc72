#pragma once
#include <QString>

// The program version a database is compared with, and the start-up check of the database's
// "DatabaseVersion" parameter.
namespace DatabaseVersion {

// Three numbers, then the build number in parentheses when it is not 0: "1.2.3" or "1.2.3 (45)".
QString programVersionText(const QString& threeNumbers, int build = 0);
// This program's version text.
QString programVersionText();

// A database without the parameter is never treated as mismatched. A mismatch adds one to the
// count of starts in a row with a mismatch and returns true (an update is pending); a match sets
// the count to 0. Compared as plain text.
bool check(bool hasDatabaseVersion, const QString& databaseVersion, const QString& programVersion,
           int& mandatoryUpdateCount);

} // namespace DatabaseVersion
