#pragma once
#include <QByteArray>
#include <QString>

class TallicorGrid;

// The counterpart of the text export: tab-separated lines added as new rows of the grid, cells
// in the order of the grid's visible columns. A first line naming the grid's column titles (as
// the export writes it) is skipped. Every line is checked before anything is added, so a file
// with a bad value adds nothing and names the line.
namespace GridImport {

inline constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The number of rows added, or -1 with a message.
int importText(TallicorGrid& grid, const QByteArray& bytes, QString* error);
int importTextFile(TallicorGrid& grid, const QString& path, QString* error);

} // namespace GridImport
