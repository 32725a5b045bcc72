// The loans section's exports: both schedules as a PDF page set, on paper and as a workbook.
#include "loans/LoanReport.h"
#include "loans/ui/MortgagesFrame.h"
#include "shell/ui/framework/Messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

// Builds the default save path in the user's Documents folder. Characters that Windows forbids in
// file names are replaced by underscores; for example, the loan "Home/Car" gives "Home_Car -
// schedules.pdf".
QString suggestedFile(const QString& loanName, const char* extension)
{
    QString name = loanName;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("%1 - schedules.%2").arg(name, QLatin1String(extension)));
}

} // namespace

void TMortgagesFrame::exportPdf(const QString& file)
{
    // A loan id of 0 means no loan is shown, so there is nothing to export.
    if (currentLoanId() == 0)
        return;
    // A path given by the caller skips the save dialog.
    QString path = file;
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, tr("Save Schedules as PDF"), suggestedFile(loans().current().name, "pdf"),
                                            tr("PDF files (*.pdf)"));
        // Cancelling the dialog returns an empty path and ends the export.
        if (path.isEmpty())
            return;
    }
    // Both schedules go into one report, the first as the schedule and the second as the
    // alternative.
    const LoanReport report = LoanReport::of(loans().current().name, schedule(1), schedule(2));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(report.loanName);
    QTextDocument document;
    document.setHtml(report.html());
    document.print(&printer);
    // QTextDocument::print reports no failure, so an absent or empty file is taken as a failed
    // write.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        ShowErrorMessage(tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(path)));
}

void TMortgagesFrame::printSchedules()
{
    if (currentLoanId() == 0)
        return;
    const LoanReport report = LoanReport::of(loans().current().name, schedule(1), schedule(2));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.loanName);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Schedules"));
    // Nothing is printed unless the print dialog is accepted.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    document.setHtml(report.html());
    document.print(&printer);
}

void TMortgagesFrame::exportXlsx(const QString& file)
{
    if (currentLoanId() == 0)
        return;
    QString path = file;
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, tr("Export Schedules to Excel"),
                                            suggestedFile(loans().current().name, "xlsx"), tr("Excel files (*.xlsx)"));
        if (path.isEmpty())
            return;
    }
    QString error;
    // writeXlsx returns false on failure and fills error with the message shown.
    if (!LoanReport::of(loans().current().name, schedule(1), schedule(2)).writeXlsx(path, &error))
        ShowErrorMessage(error);
}
