/*
 * Implements the grid's export and import commands. ExportGridToExcel writes the whole grid as a
 * numbered workbook in the documents folder and opens it; ExportGridWithDialog lets the user pick
 * a file and format, writes the selection and offers to open it; ImportTextIntoGrid reads a chosen
 * text file through GridImport. Writing goes through exportGrid, which builds an ExportTable and
 * hands it to the TableWriter of the format. File dialogs run inside DialogUp so ProcessState
 * counts a dialog as up while they are open.
 */
#include "shell/ui/grid/GridExport.h"

#include "shell/ProcessState.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/framework/WaitCursor.h"
#include "shell/ui/grid/GridCommands.h"
#include "shell/ui/grid/GridImport.h"
#include "shell/ui/grid/TallicorGrid.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace GridExport {

namespace {

// Number of the last workbook name; raised before each attempt, so an attempt that fails or is
// declined still uses up its number.
int counter = 0;

// Raises the dialog-up depth while a file dialog is shown.
class DialogUp
{
public:
    // The depth goes back down on every way out of the scope, including the early return after a
    // cancelled dialog.
    DialogUp() { ProcessState::instance().enterDialog(); }
    ~DialogUp() { ProcessState::instance().leaveDialog(); }
    // Not copyable, so each enterDialog is matched by exactly one leaveDialog.
    DialogUp(const DialogUp&) = delete;
    DialogUp& operator=(const DialogUp&) = delete;
};

QWidget* dialogParent(QWidget* fallback)
{
    ShellHost* host = ShellHost::instance();
    QWidget* window = host ? host->window() : nullptr;
    return window ? window : fallback;
}

// An export never replaces another file without asking.
bool mayReplace(const QString& path)
{
    // Asks only when the path exists; a no answer stops the export.
    return !QFileInfo::exists(path) ||
           AskConfirmation(QStringLiteral("File \"%1\" already exists.\rDo you want to replace it?").arg(path));
}

} // namespace

QStringList dialogFilters()
{
    return {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("Comma separated values (*.csv)"),
            QStringLiteral("HTML file (*.htm)"), QStringLiteral("Text files (*.txt)"),
            QStringLiteral("Rich Text Format (*.rtf)")};
}

ExportFormat formatOfFilter(int filterIndex)
{
    // The index follows dialogFilters' order; 0, -1 (a filter not in the list) and anything else
    // give Xlsx.
    switch (filterIndex) {
    case 1:
        return ExportFormat::Csv;
    case 2:
        return ExportFormat::Html;
    case 3:
        return ExportFormat::Text;
    case 4:
        return ExportFormat::Rtf;
    default:
        return ExportFormat::Xlsx;
    }
}

QString extensionOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("htm");
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    }
    // Only reached for a value outside the listed formats.
    return QString();
}

QString withExtension(const QString& fileName, const QString& extension)
{
    // Compares the trailing characters only: e.g. "report.XLSX" with "xlsx" is kept, "report"
    // becomes "report.xlsx".
    if (fileName.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}

QString openQuestion(const QString& fileName)
{
    return QStringLiteral("File is saved.\rDo you want to open file \"%1\" ?").arg(fileName);
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds for a folder that exists, so only a folder that cannot be made gives
    // empty.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}

int exportCounter()
{
    return counter;
}

void resetExportCounter()
{
    counter = 0;
}

bool exportGrid(const TallicorGrid& grid, bool selectionOnly, ExportFormat format, const QString& path,
                QString* error)
{
    const ExportTable table = ExportTable::fromGrid(grid, selectionOnly);
    return TableWriter::forFormat(format)->write(table, path, error);
}

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace GridExport

void ExportGridToExcel()
{
    ExportGridToExcel(FocusedGrid());
}

QString ExportGridToExcel(TallicorGrid* grid)
{
    // A missing or empty grid writes nothing and does not raise the counter.
    if (!grid || !grid->hasRows())
        return QString();
    ++GridExport::counter;
    const QString folder = GridExport::documentsFolder();
    if (folder.isEmpty()) {
        ShowErrorMessage(QLatin1String(GridExport::NoDocumentsFolder));
        return QString();
    }
    // E.g. the third attempt of the run writes <documents>/File3.xlsx; an existing file of that
    // name is asked about, not skipped.
    const QString path = folder + QLatin1Char('/') + QStringLiteral("File%1.xlsx").arg(GridExport::counter);
    if (!GridExport::mayReplace(path))
        return QString();
    QString error;
    {
        // The wait cursor's scope ends before any message or desktop launch.
        WaitCursor hourglass;
        if (!GridExport::exportGrid(*grid, false, ExportFormat::Xlsx, path, &error)) {
            ShowErrorMessage(error);
            return QString();
        }
    }
    // The workbook stays written even when nothing opens it, and its path is still returned.
    if (!GridExport::openWithDesktop(path))
        ShowWarningMessage(QStringLiteral("The workbook was saved as \"%1\", but no program to open it was found.").arg(path));
    return path;
}

void ExportGridWithDialog()
{
    ExportGridWithDialog(FocusedGrid());
}

void ExportGridWithDialog(TallicorGrid* grid)
{
    if (!grid || !grid->model())
        return;
    // exportGrid is called with selectionOnly true, so nothing selected means everything is
    // selected; that selection stays afterwards.
    if (grid->selectionKind() == TallicorGrid::SelectionKind::None)
        grid->selectAll();

    const QStringList filters = GridExport::dialogFilters();
    QFileDialog dialog(GridExport::dialogParent(grid), QStringLiteral("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    const QString folder = GridExport::documentsFolder();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.selectFile(QStringLiteral("file1"));
    {
        GridExport::DialogUp up;
        // The dialog depth is left before the export and its messages.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
    }
    // The chosen filter decides the format, not the typed extension: e.g. "data.csv" saved under
    // the workbook filter becomes "data.csv.xlsx".
    const ExportFormat format = GridExport::formatOfFilter(static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    const QString chosen = dialog.selectedFiles().first();
    const QString path = GridExport::withExtension(chosen, GridExport::extensionOf(format));
    // The dialog asked about the name chosen; a name that got its extension here is asked about now.
    if (path != chosen && !GridExport::mayReplace(path))
        return;
    QString error;
    {
        WaitCursor hourglass;
        if (!GridExport::exportGrid(*grid, true, format, path, &error)) {
            ShowErrorMessage(error);
            return;
        }
    }
    // Workbooks open without asking, other formats only after the question; a failed open is not
    // reported here.
    if (format == ExportFormat::Xlsx) {
        GridExport::openWithDesktop(path);
        return;
    }
    if (AskConfirmation(GridExport::openQuestion(path)))
        GridExport::openWithDesktop(path);
}

void ImportTextIntoGrid()
{
    ImportTextIntoGrid(FocusedGrid());
}

void ImportTextIntoGrid(TallicorGrid* grid)
{
    // Import needs a grid that can be edited.
    if (!grid || !grid->isEditable())
        return;
    QFileDialog dialog(GridExport::dialogParent(grid), QStringLiteral("Import"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Text file (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    {
        GridExport::DialogUp up;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
    }
    QString error;
    int added = 0;
    {
        WaitCursor hourglass;
        added = GridImport::importTextFile(*grid, dialog.selectedFiles().first(), &error);
    }
    // A negative count means the import failed, with error holding its message.
    if (added < 0)
        ShowErrorMessage(error);
    // Runs for any nonzero result, negative included.
    if (added != 0)
        FinishGridBulkEdit();
}
