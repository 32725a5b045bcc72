#pragma once
#include <QString>
#include <QStringList>

// The rows of the crash-point table, written as markdown to the file named by the environment
// variable TALLICOR_CRASH_TABLE (nothing is written without it), so that the figures on the issue
// come from a real run.
namespace CrashTable {
void add(const QString& configuration, const QString& point, const QString& outcome, const QString& found);
// One line of text for the table from a list of messages.
QString brief(const QStringList& texts);
} // namespace CrashTable
