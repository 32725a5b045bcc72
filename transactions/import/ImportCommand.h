#pragma once
#include "shell/ConsoleCommands.h"

#include <QTextStream>

class StatementImport;
class StatementImportStore;

// "tallicor import FILE --account NAME [--dry-run]": the statement import without a window.
// Prints the proposals as CSV on standard output and, without --dry-run, imports the ticked
// ones in one transaction.
namespace ImportCommand {

ConsoleCommand command();

// The proposals as CSV with a header line: every line of the statement, hidden ones included.
void writeProposals(QTextStream& out, const StatementImport& run, StatementImportStore& store);

// The whole command on a given database file (the program's own data folder in real use).
int run(const QStringList& arguments, const QString& databaseFile, QTextStream& out, QTextStream& err);

} // namespace ImportCommand
