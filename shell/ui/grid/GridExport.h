#pragma once
#include "shell/ui/grid/TableWriters.h"

#include <QString>
#include <QStringList>

class TallicorGrid;

// "Export to Excel": the whole focused grid as a workbook "File" + counter in the documents
// folder, opened with the desktop's spreadsheet program. Does nothing unless the focus is in a
// grid with rows. Failures are shown.
void ExportGridToExcel();
// The same for a given grid; the path written, or empty when nothing was written.
QString ExportGridToExcel(TallicorGrid* grid);

// "Export": asks for a file and a format, exports the selection (everything when nothing is
// selected), then offers to open the file.
void ExportGridWithDialog();
void ExportGridWithDialog(TallicorGrid* grid);

// "Import": asks for a text file and adds its rows to the focused grid.
void ImportTextIntoGrid();
void ImportTextIntoGrid(TallicorGrid* grid);

namespace GridExport {

inline constexpr char NoDocumentsFolder[] = "Could not find MyDocuments folder location.";

// The filters of the export dialog, in order: xlsx, csv, htm, txt, rtf.
QStringList dialogFilters();
ExportFormat formatOfFilter(int filterIndex);
QString extensionOf(ExportFormat format);

// The chosen name with "." + extension appended unless its last characters already are the
// extension (ignoring case).
QString withExtension(const QString& fileName, const QString& extension);

// The question after an export: "File is saved.\rDo you want to open file "<name>" ?"
QString openQuestion(const QString& fileName);

// The documents folder (created when missing); empty when it cannot be determined.
QString documentsFolder();

// "Export to Excel" numbers its workbooks from 1 in every run.
int exportCounter();
void resetExportCounter();

// Writes the grid (or its selection) in a format; false with a message on failure.
bool exportGrid(const TallicorGrid& grid, bool selectionOnly, ExportFormat format, const QString& path,
                QString* error);

// Opens a file with the desktop's program for it; false when none could be started.
bool openWithDesktop(const QString& path);

} // namespace GridExport
