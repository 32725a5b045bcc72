/*
 * Writes an export table as an .xlsx workbook through libxlsxwriter: a bold title row, then one
 * sheet row per table row, each cell typed by its value's type. The library only writes to a file
 * name, so the workbook is built in a temporary folder and closed through the Workbook guard,
 * which still closes it on every early return. The file is then read back and handed to
 * saveAtomically for the final path. Any library error stops the export and comes back as a
 * message naming the path.
 */
#include "shell/ui/grid/TableWriters.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

// Closes the workbook on every path; close() reports the error of writing the file.
class Workbook
{
public:
    // Holds a null workbook when workbook_new fails, which write checks through get().
    explicit Workbook(const QByteArray& path) : book_(workbook_new(path.constData())) {}
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    lxw_workbook* get() const { return book_; }
    // Closing is what writes the file, so its error is the one that matters; clearing book_ first
    // keeps the destructor from closing it a second time.
    lxw_error close()
    {
        lxw_workbook* book = book_;
        book_ = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook* book_;
};

// Splits a moment into the library's fields and folds the milliseconds into the seconds:
// 14:05:30.250 gives second 30.25.
lxw_datetime toLxw(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

// Cuts the text to MaxCellText UTF-16 units before converting it to UTF-8, so long texts are
// shortened before they reach the library.
QByteArray cellText(const QString& text)
{
    return text.left(XlsxTableWriter::MaxCellText).toUtf8();
}

} // namespace

bool XlsxTableWriter::write(const ExportTable& table, const QString& path, QString* error) const
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The file \"%1\" could not be written: %2").arg(path, why);
        return false;
    };
    // The library writes to a file name: a private temporary folder, then one atomic replace.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString temporary = scratch.filePath(QStringLiteral("export.xlsx"));
    {
        Workbook book(QFile::encodeName(temporary));
        if (!book.get())
            return fail(QStringLiteral("the workbook could not be created"));
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), nullptr);
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        lxw_format* amount = workbook_add_format(book.get());
        format_set_num_format(amount, "#,##0.00");
        lxw_format* whole = workbook_add_format(book.get());
        format_set_num_format(whole, "0");
        lxw_format* date = workbook_add_format(book.get());
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_format* moment = workbook_add_format(book.get());
        format_set_num_format(moment, "yyyy-mm-dd hh:mm");

        for (int column = 0; column < table.titles.size(); ++column) {
            // Columns without a positive width keep the library's default width; a width of 140 is
            // set as 140 / 7.0 = 20.0.
            const int pixels = column < table.widths.size() ? table.widths[column] : 0;
            if (pixels > 0)
                worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                     pixels / 7.0, nullptr);
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), cellText(table.titles[column]).constData(), bold);
        }
        // Data starts at row 1 because row 0 holds the titles.
        lxw_row_t row = 1;
        for (const QList<ExportCell>& cells : table.rows) {
            for (int column = 0; column < cells.size(); ++column) {
                const ExportCell& cell = cells[column];
                const auto col = static_cast<lxw_col_t>(column);
                lxw_error result = LXW_NO_ERROR;
                // The value's type picks the cell kind: floating values get the two-decimal amount
                // format, integer ones the whole-number format, and dates and date-times their own
                // formats; every other type, unsigned integers and strings included, is written as
                // text.
                switch (cell.value.metaType().id()) {
                case QMetaType::Double:
                case QMetaType::Float:
                    result = worksheet_write_number(sheet, row, col, cell.value.toDouble(), amount);
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Short:
                    result = worksheet_write_number(sheet, row, col, cell.value.toDouble(), whole);
                    break;
                case QMetaType::QDate: {
                    // A date becomes the midnight at its start so that it can go through the
                    // date-time writer.
                    lxw_datetime value = toLxw(cell.value.toDate().startOfDay());
                    result = worksheet_write_datetime(sheet, row, col, &value, date);
                    break;
                }
                case QMetaType::QDateTime: {
                    lxw_datetime value = toLxw(cell.value.toDateTime());
                    result = worksheet_write_datetime(sheet, row, col, &value, moment);
                    break;
                }
                default:
                    // A string cell is never evaluated, so "=..." stays the text it is.
                    if (!cell.text.isEmpty())
                        result = worksheet_write_string(sheet, row, col, cellText(cell.text).constData(), nullptr);
                }
                // The first failing write ends the export; the Workbook destructor still closes
                // the file.
                if (result != LXW_NO_ERROR)
                    return fail(QString::fromUtf8(lxw_strerror(result)));
            }
            ++row;
        }
        // Closed here rather than by the destructor so that a failure to write the file is
        // reported.
        const lxw_error closed = book.close();
        if (closed != LXW_NO_ERROR)
            return fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    // The workbook is closed by now; the temporary folder and its file are removed when scratch
    // goes out of scope at return.
    QFile written(temporary);
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    return saveAtomically(written.readAll(), path, error);
}
