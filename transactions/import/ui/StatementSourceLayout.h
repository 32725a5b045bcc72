#pragma once
#include <QString>

class TallicorGrid;

// The source grid's column layout, kept per account in the settings file under
// "GridStatement_ACID_" followed by the account's number: one key per statement column,
// "grStatement.COLUMN_<k>" = "<position>,<width>". It fits only a statement of the same
// number of columns, so the section restores it only then.
namespace StatementSourceLayout {

QString section(int accountId);
// Writes the grid's columns as they are shown; false (with the reason) when the file could
// not be read or written.
bool save(const TallicorGrid& grid, int accountId, const QString& settingsFile, QString* error = nullptr);
// Applies the stored widths and order; false (with the reason) when the file could not be read.
bool restore(TallicorGrid& grid, int accountId, const QString& settingsFile, QString* error = nullptr);

} // namespace StatementSourceLayout
