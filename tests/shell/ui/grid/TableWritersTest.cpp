// The export writers on cells that break naive exports, read back from the written files.
#include "TempDir.h"
#include "shell/ui/grid/TableWriters.h"
#include "shell/ui/grid/TabularText.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Each entry trips a different writer: a leading =, +, -, @, tab or carriage return; markup
// holding an entity; RTF braces and a backslash; non-ASCII text and an emoji outside the BMP; a
// comma with quotes; an embedded newline; and one plain text to compare against.
const QStringList trickyTexts = {
    QStringLiteral("=1+1"),         QStringLiteral("+SUM(A1:A2)"),  QStringLiteral("-2"),
    QStringLiteral("@cmd"),         QStringLiteral("\tTab"),        QStringLiteral("\rReturn"),
    QStringLiteral("<b>&amp;</b>"), QStringLiteral("{brace}\\par"), QStringLiteral("Café €"),
    QStringLiteral("😀 smile"),     QStringLiteral("a,b \"q\""),    QStringLiteral("line1\nline2"),
    QStringLiteral("plain"),
};

// Column 0 the tricky text, column 1 a negative amount, column 2 a date.
ExportTable trickyTable()
{
    ExportTable table;
    table.titles = {QStringLiteral("Text"), QStringLiteral("Amount"), QStringLiteral("Date")};
    table.widths = {120, 80, 80};
    // Each cell carries its shown text and a typed value, and the text cell's value is empty. CSV
    // and XLSX are expected to write the values (-5.5, 2024-03-01), while HTML and text write the
    // shown texts (-5.50, 3/1/2024).
    for (const QString& text : trickyTexts)
        table.rows.append({ExportCell{text, {}}, ExportCell{QStringLiteral("-5.50"), -5.5},
                           ExportCell{QStringLiteral("3/1/2024"), QDate(2024, 3, 1)}});
    return table;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so the content checks fail instead of the test
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray writeAndRead(ExportFormat format, const QString& path)
{
    QString error;
    // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning
    // void.
    EXPECT_TRUE(TableWriter::forFormat(format)->write(trickyTable(), path, &error)) << error.toStdString();
    return readFile(path);
}

// A reader of RFC 4180 text, to read the export back the way a spreadsheet would.
QList<QStringList> parseCsv(const QString& text)
{
    // A row is pushed only at a CRLF outside quotes, so a last row without a CRLF is not returned
    // and the row count would fall short; a bare LF or CR outside quotes stays in the cell.
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote; the bounds check keeps the
            // look-ahead inside the text.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

TEST(TableWriters, CsvKeepsFormulaLookingTextAsTextAndEveryCellIntact)
{
    TempDir dir;
    const QByteArray bytes = writeAndRead(ExportFormat::Csv, dir.file(QStringLiteral("out.csv")));
    // The file starts with the UTF-8 byte order mark, which is cut off before parsing.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
    // One title row plus the thirteen texts.
    ASSERT_EQ(rows.size(), trickyTexts.size() + 1);
    EXPECT_EQ(rows[0], (QStringList{"Text", "Amount", "Date"}));
    for (int i = 0; i < trickyTexts.size(); ++i) {
        const QString& text = trickyTexts[i];
        // Texts that start with one of these characters must come back behind an apostrophe:
        // "=1+1" reads "'=1+1" and "-2" reads "'-2", while "plain" is unchanged.
        const bool formula = QStringLiteral("=+-@\t\r").contains(text.front());
        EXPECT_EQ(rows[i + 1].value(0), formula ? QLatin1Char('\'') + text : text) << text.toStdString();
        EXPECT_EQ(rows[i + 1].value(1), QStringLiteral("-5.5")) << "numbers stay numbers";
        EXPECT_EQ(rows[i + 1].value(2), QStringLiteral("2024-03-01"));
    }
}

TEST(TableWriters, HtmlEscapesEveryText)
{
    TempDir dir;
    const QString html = QString::fromUtf8(writeAndRead(ExportFormat::Html, dir.file(QStringLiteral("out.htm"))));
    // The < and > become entities and the & of "&amp;" is escaped again, giving "&amp;amp;".
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;b&gt;&amp;amp;&lt;/b&gt;</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&amp;</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>a,b &quot;q&quot;</td>")));
    // Non-ASCII is written as UTF-8 characters, not as entities.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Café €</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>line1<br>line2</td>")));
    // Amounts keep their shown text and are right-aligned.
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\">-5.50</td>")));
}

TEST(TableWriters, RtfEscapesControlCharactersAndWritesOnlyAscii)
{
    TempDir dir;
    const QByteArray rtf = writeAndRead(ExportFormat::Rtf, dir.file(QStringLiteral("out.rtf")));
    // Every byte must be below 0x80.
    for (char byte : rtf)
        ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << "RTF is 7-bit";
    // With the braces and the backslash escaped, "\par" cannot be read as a control word.
    EXPECT_TRUE(rtf.contains("\\{brace\\}\\\\par"));
    EXPECT_TRUE(rtf.contains("Caf\\u233? \\u8364?"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704? smile")); // U+1F600 as its surrogate pair
    EXPECT_TRUE(rtf.contains("line1\\line line2"));
    // Braces balance once the escaped ones are left out.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST(TableWriters, TextReadsBackCellForCell)
{
    TempDir dir;
    // TabularText::decode reads the text export back, so tabs, carriage returns and newlines
    // inside cells must survive the round trip; the amount and the date come back as their shown
    // texts.
    const QList<QStringList> lines =
        TabularText::decode(QString::fromUtf8(writeAndRead(ExportFormat::Text, dir.file(QStringLiteral("out.txt")))));
    ASSERT_EQ(lines.size(), trickyTexts.size() + 1);
    EXPECT_EQ(lines[0], (QStringList{"Text", "Amount", "Date"}));
    for (int i = 0; i < trickyTexts.size(); ++i)
        EXPECT_EQ(lines[i + 1], (QStringList{trickyTexts[i], QStringLiteral("-5.50"), QStringLiteral("3/1/2024")}));
}

TEST(TableWriters, XlsxWritesTextAsStringsNeverFormulas)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.xlsx"));
    const QByteArray bytes = writeAndRead(ExportFormat::Xlsx, path);
    ASSERT_GT(bytes.size(), 0);
    // An XLSX file is a zip archive, and a zip archive starts with "PK".
    EXPECT_TRUE(bytes.startsWith("PK"));
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed: the workbook's contents were not read";

    // unzip -p writes one entry of the archive to standard output; each call waits up to 30
    // seconds.
    const auto part = [&path](const QString& name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
        EXPECT_TRUE(unzip.waitForFinished(30000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString strings = part(QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = part(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Formula-looking text is stored as plain shared-string content, without the apostrophe the
    // CSV adds.
    EXPECT_TRUE(strings.contains(QStringLiteral(">=1+1<")));
    EXPECT_TRUE(strings.contains(QStringLiteral(">+SUM(A1:A2)<")));
    EXPECT_TRUE(strings.contains(QStringLiteral("&lt;b&gt;&amp;amp;&lt;/b&gt;")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Café €")));
    EXPECT_TRUE(strings.contains(QStringLiteral("😀 smile")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<f>"))) << "no cell is a formula";
    // Numbers are written from the typed value, -5.5 rather than "-5.50".
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>-5.5</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>45352</v>"))) << "1 March 2024 as a date serial";
}

TEST(TableWriters, AFileIsReplacedWholeOrNotAtAll)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 100000 'x' bytes make the old file far longer than the export, so a writer that did not
    // truncate would leave them at the end; none of the tricky texts contains "xxxx".
    old.write(QByteArray(100000, 'x'));
    old.close();
    writeAndRead(ExportFormat::Csv, path);
    EXPECT_FALSE(readFile(path).contains("xxxx"));

    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
        // The folder does not exist, so each format must fail, name the path in its error and
        // leave no file there.
        const QString missing = dir.file(QStringLiteral("no/such/folder/out"));
        QString error;
        EXPECT_FALSE(TableWriter::forFormat(format)->write(trickyTable(), missing, &error));
        EXPECT_TRUE(error.contains(missing)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(missing));
    }
}

} // namespace
