/*
 * Turns loan schedules into plain rows (summary lines and payments for each scenario) and writes
 * those rows as an HTML page or an xlsx workbook. LoanSummaryLines reads a schedule's summary
 * dataset and adds totals. LoanReport::of builds one scenario for the schedule and one for the
 * alternative, comparing the alternative against the schedule. html and writeXlsx only read the
 * scenarios, so one report can be written both ways. Amounts in the page and the summary follow
 * the mortgage rounding setting, while the workbook keeps payments as numbers with a fixed
 * two-decimal format.
 */
#include "loans/LoanReport.h"

#include "loans/LoanSchedule.h"
#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "store/dataset/Dataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

QString amountFormat()
{
    // Read on each call, so a changed setting shows in the next report.
    return NumberFormats::amountDisplay(Settings::instance().roundAmountsMortgage);
}

QString escaped(const QString& text)
{
    // Every text from the data or the translations is escaped before it goes into the page, so a
    // loan named "<b>" shows as typed.
    return text.toHtmlEscaped();
}

} // namespace

QList<LoanSummaryLine> LoanSummaryLines(const LoanSchedule& schedule, const LoanSchedule* compareWith)
{
    QList<LoanSummaryLine> lines;
    // Only an active summary gives lines: the label comes from TIDSC30, the value from the
    // schedule's summaryText, and the description from TIDSC60.
    if (Dataset* summary = schedule.summary(); summary && summary->isActive()) {
        for (int row = 0; row < summary->rowCount(); ++row)
            lines.append({summary->valueAt(row, summary->fieldIndex(QStringLiteral("TIDSC30"))).toString(),
                          schedule.summaryText(row),
                          summary->valueAt(row, summary->fieldIndex(QStringLiteral("TIDSC60"))).toString()});
    }
    const LoanSchedule::Totals totals = schedule.totals();
    // A schedule without payments gets no totals, only its summary rows.
    if (totals.payments == 0)
        return lines;
    const QString format = amountFormat();
    lines.append({QObject::tr("Total Interest:"), NumberFormats::format(totals.interest, format),
                  QObject::tr("Interest of all payments")});
    lines.append({QObject::tr("Total Cost:"), NumberFormats::format(totals.cost(), format),
                  QObject::tr("Interest and principal of all payments")});
    // Example: interest of 50,000 in the schedule and 42,000 in the alternative gives Interest
    // Saved of 8,000 on the alternative's page.
    if (compareWith && compareWith->totals().payments > 0)
        lines.append({QObject::tr("Interest Saved:"),
                      NumberFormats::format(compareWith->totals().interest - totals.interest, format),
                      QObject::tr("Interest of the schedule minus interest of the alternative (negative: it costs more)")});
    return lines;
}

LoanReport LoanReport::of(const QString& loanName, const LoanSchedule& schedule, const LoanSchedule& alternative)
{
    LoanReport report;
    report.loanName = loanName;
    // The schedule comes first, then the alternative; the pointer comparisons pick the title and
    // which one is compared.
    for (const LoanSchedule* s : {&schedule, &alternative}) {
        Scenario scenario;
        scenario.title = s == &schedule ? QObject::tr("Schedule") : QObject::tr("Alternative Schedule");
        scenario.summary = LoanSummaryLines(*s, s == &alternative ? &schedule : nullptr);
        // A missing or inactive payments dataset leaves the scenario with its summary but no
        // payment rows.
        if (Dataset* rows = s->payments(); rows && rows->isActive()) {
            const auto at = [rows](int row, const char* field) {
                return rows->valueAt(row, rows->fieldIndex(QString::fromLatin1(field)));
            };
            for (int row = 0; row < rows->rowCount(); ++row)
                scenario.payments.append({at(row, "MPPN").toInt(), at(row, "MPDATE").toDate(),
                                          at(row, "MPINTPAY").toDouble(), at(row, "MPPRIPAY").toDouble(),
                                          at(row, "MPBALANCE").toDouble()});
        }
        report.scenarios.append(scenario);
    }
    return report;
}

QString LoanReport::html() const
{
    const QString format = amountFormat();
    // Dates follow the system locale's short format, while amounts follow the rounding setting.
    const QLocale locale = QLocale::system();
    QString out = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>"
                                 "table{border-collapse:collapse} td,th{border:1px solid #999;padding:2px 6px}"
                                 "td.n{text-align:right}</style></head><body>");
    out += QStringLiteral("<h1>%1</h1>").arg(escaped(loanName));
    for (const Scenario& s : scenarios) {
        out += QStringLiteral("<h2>%1</h2><table>").arg(escaped(s.title));
        for (const LoanSummaryLine& line : s.summary)
            out += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td></tr>").arg(escaped(line.label), escaped(line.value));
        out += QStringLiteral("</table><p></p><table><tr><th>%1</th><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr>")
                   .arg(QObject::tr("Loan Period"), QObject::tr("Date"), QObject::tr("Interest"), QObject::tr("Principal"),
                        QObject::tr("Remaining Balance"));
        for (const Payment& p : s.payments)
            out += QStringLiteral("<tr><td class=\"n\">%1</td><td>%2</td><td class=\"n\">%3</td><td class=\"n\">%4</td>"
                                  "<td class=\"n\">%5</td></tr>")
                       .arg(p.period)
                       .arg(escaped(locale.toString(p.date, QLocale::ShortFormat)), NumberFormats::format(p.interest, format),
                            NumberFormats::format(p.principal, format), NumberFormats::format(p.balance, format));
        out += QStringLiteral("</table>");
    }
    out += QStringLiteral("</body></html>");
    return out;
}

bool LoanReport::writeXlsx(const QString& path, QString* error) const
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QObject::tr("The file \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // The library writes to a file name: a private temporary folder, then one replace.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString temporary = scratch.filePath(QStringLiteral("schedules.xlsx"));
    // The name is encoded the way the file system expects it.
    lxw_workbook* book = workbook_new(QFile::encodeName(temporary).constData());
    if (!book)
        return fail(QObject::tr("the workbook could not be created"));
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    // check keeps only the first error, so the message names the first write that failed; writing
    // still runs on to the end.
    lxw_error result = LXW_NO_ERROR;
    const auto check = [&result](lxw_error e) {
        if (result == LXW_NO_ERROR)
            result = e;
    };
    for (const Scenario& s : scenarios) {
        // Sheet names are the titles: fixed texts, short enough and free of the forbidden marks.
        lxw_worksheet* sheet = workbook_add_worksheet(book, s.title.toUtf8().constData());
        if (!sheet) {
            // The book is closed before returning, so the failed workbook is still released.
            workbook_close(book);
            return fail(QObject::tr("the sheet \"%1\" could not be added").arg(s.title));
        }
        // Column A, 22 wide, holds labels and periods; columns B to E, 16 wide, hold summary
        // values, dates and amounts.
        worksheet_set_column(sheet, 0, 0, 22, nullptr);
        worksheet_set_column(sheet, 1, 4, 16, nullptr);
        lxw_row_t row = 0;
        // Text cells are strings, never formulas, whatever they start with.
        check(worksheet_write_string(sheet, row++, 0, loanName.toUtf8().constData(), bold));
        for (const LoanSummaryLine& line : s.summary) {
            check(worksheet_write_string(sheet, row, 0, line.label.toUtf8().constData(), nullptr));
            check(worksheet_write_string(sheet, row++, 1, line.value.toUtf8().constData(), nullptr));
        }
        // One empty row between the summary and the payment table.
        ++row;
        const QStringList titles{QObject::tr("Loan Period"), QObject::tr("Date"), QObject::tr("Interest"),
                                 QObject::tr("Principal"), QObject::tr("Remaining Balance")};
        for (int c = 0; c < titles.size(); ++c)
            check(worksheet_write_string(sheet, row, lxw_col_t(c), titles[c].toUtf8().constData(), bold));
        ++row;
        for (const Payment& p : s.payments) {
            check(worksheet_write_number(sheet, row, 0, p.period, nullptr));
            // Dates are written at midnight, in the yyyy-mm-dd format.
            lxw_datetime when{p.date.year(), p.date.month(), p.date.day(), 0, 0, 0};
            check(worksheet_write_datetime(sheet, row, 1, &when, date));
            check(worksheet_write_number(sheet, row, 2, p.interest, amount));
            check(worksheet_write_number(sheet, row, 3, p.principal, amount));
            check(worksheet_write_number(sheet, row, 4, p.balance, amount));
            ++row;
        }
    }
    // Closing writes the file; its error counts only when no earlier write failed.
    check(workbook_close(book));
    if (result != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(result)));
    // Replace the target only now that the workbook is complete.
    QFile written(temporary);
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    QSaveFile target(path);
    // QSaveFile writes beside the target and renames it on commit, so readers see either the old
    // file or the whole new one.
    if (!target.open(QIODevice::WriteOnly) || target.write(written.readAll()) < 0 || !target.commit())
        return fail(target.errorString());
    // The scratch folder and its workbook are removed when scratch goes out of scope.
    return true;
}
