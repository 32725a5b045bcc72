/*
 * Tests StatementReader, which decodes file bytes, skips any preamble to reach the header line,
 * splits fields by a delimiter while honouring quotes, and returns a Statement. The Statement
 * holds column names, numbered lines with their fields and problems, file-wide warnings, or an
 * error. Each line has an id and a fileLine, and the checks show how these differ under flipping
 * and after skipped lines. The tests also cover UTF-8 with a byte order mark, Windows-1252, broken
 * files, and the bounds on columns and field length that keep huge inputs from stalling.
 */
#include "ImportTestData.h"
#include "NamedCase.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "transactions/import/StatementReader.h"

#include <gtest/gtest.h>

namespace {

// Options are given in the order delimiter, headers, flip.
StatementReader::Options comma(bool headers, bool flip = false)
{
    return {QLatin1Char(','), headers, flip};
}

QStringList fieldsOf(const Statement& s, size_t i)
{
    // Returns an empty list for a missing line, so a short result fails the comparison instead of
    // indexing out of range.
    return i < s.lines.size() ? s.lines[i].fields : QStringList{};
}

TEST(StatementReader, SkipsTheBanksPreambleAboveTheHeaderLine)
{
    const Statement s = StatementReader::readFile(importData("preamble.csv"), comma(true));
    ASSERT_TRUE(s.ok()) << s.error.toStdString();
    EXPECT_EQ(s.columnNames, (QStringList{"Date", "Amount", "Merchant"}));
    // headerLine and fileLine count file lines from 1, while ids count data lines from 1.
    EXPECT_EQ(s.headerLine, 5);
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].fields, (QStringList{"03/04/2024", "-4.50", "CAFE NERO #123 LONDON"}));
    EXPECT_EQ(s.lines[0].fileLine, 6);
    EXPECT_EQ(s.lines[0].id, 1);
    EXPECT_EQ(s.lines[1].id, 2);
}

TEST(StatementReader, WithoutHeadersTheFirstTableLineIsDataAndColumnsAreNumbered)
{
    // The trailing comma in "a,b," gives an empty third field, which still counts as a column.
    const Statement s = StatementReader::read("a,b,\n1,2,3\n", comma(false));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.columnNames, (QStringList{"Column_1", "Column_2", "Column_3"}));
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(fieldsOf(s, 0), (QStringList{"a", "b", ""}));
}

TEST(StatementReader, AnEmptyHeaderCellIsNamedByItsNumber)
{
    const Statement s = StatementReader::read("Date,,Amount\n1,2,3\n", comma(true));
    EXPECT_EQ(s.columnNames, (QStringList{"Date", "Column_2", "Amount"}));
}

TEST(StatementReader, QuotedFieldsKeepDelimitersDoubledQuotesAndLineBreaks)
{
    const Statement s = StatementReader::readFile(importData("quoted-payee.csv"), comma(true));
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(fieldsOf(s, 0), (QStringList{"03/04/2024", "-25.00", "Smith, John", "said \"thanks\""}));
    EXPECT_TRUE(s.lines[0].problems.isEmpty());

    const Statement multi = StatementReader::read("A,B\n\"two\nlines\",x\nnext,y\n", comma(true));
    ASSERT_EQ(multi.lines.size(), 2u);
    EXPECT_EQ(fieldsOf(multi, 0), (QStringList{"two\nlines", "x"}));
    EXPECT_EQ(multi.lines[1].fileLine, 4);
    EXPECT_EQ(fieldsOf(multi, 1), (QStringList{"next", "y"}));
}

TEST(StatementReader, TabSeparatedKeepsEmptyMiddleFields)
{
    const Statement s = StatementReader::readFile(importData("tab-two-amounts.tsv"), {QLatin1Char('\t'), true, false});
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.columnCount(), 4);
    ASSERT_EQ(s.lines.size(), 3u);
    // The empty cell between SALARY and 2500.00 is kept, so later columns do not shift left.
    EXPECT_EQ(fieldsOf(s, 1), (QStringList{"2024-03-02", "SALARY", "", "2500.00"}));
}

TEST(StatementReader, FlipNumbersTheLinesFromTheEndOfTheFile)
{
    // Flipping puts "third" first with id 1, but it keeps its real file line, 4.
    const Statement s = StatementReader::read("D,A\n1,first\n2,second\n3,third\n", comma(true, true));
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0].fields.at(1), "third");
    EXPECT_EQ(s.lines[0].id, 1);
    EXPECT_EQ(s.lines[0].fileLine, 4);
    EXPECT_EQ(s.lines[2].fields.at(1), "first");
}

TEST(StatementReader, EmptyLinesAreLeftOutWithoutReusingTheirNumbers)
{
    const Statement s = StatementReader::read("D,A\n1,x\n\n,\n2,y\n", comma(true));
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].id, 1);
    EXPECT_EQ(s.lines[1].id, 4);
}

TEST(StatementReader, DecodesUtf8WithByteOrderMarkAndWindows1252)
{
    const Statement bom = StatementReader::readFile(importData("utf8-bom.csv"), comma(true));
    ASSERT_TRUE(bom.ok());
    EXPECT_EQ(bom.columnNames.first(), "Date"); // the mark does not stick to the first name
    EXPECT_EQ(fieldsOf(bom, 0).at(2), QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));

    // This file is not valid UTF-8, and the expected text shows it being read as Windows-1252.
    const Statement ansi = StatementReader::readFile(importData("win1252.csv"), comma(true));
    ASSERT_TRUE(ansi.ok());
    EXPECT_EQ(fieldsOf(ansi, 0).at(2), QString::fromUtf8("Caf\xc3\xa9 R\xc3\xa9publique"));
    EXPECT_EQ(fieldsOf(ansi, 1).at(2), QString::fromUtf8("\xe2\x82\xac Store"));
}

// Broken files: a clear message or flagged lines, never a crash and never silent loss.
struct BrokenCase : NamedCase
{
    const char* file;
    bool readable;          // gives lines at all
    const char* errorPart;  // part of the message when not readable
    // The expected number of lines when the file is readable.
    int lines;
    // How many of those lines carry at least one problem.
    int flaggedLines;
};

class BrokenStatement : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenStatement, GivesAMessageOrFlaggedLines)
{
    const BrokenCase& c = GetParam();
    // Every broken file is read with a comma and headers on.
    const Statement s = StatementReader::readFile(importData(c.file), comma(true));
    if (!c.readable) {
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.error.contains(QString::fromUtf8(c.errorPart))) << s.error.toStdString();
        EXPECT_TRUE(s.lines.empty());
        return;
    }
    ASSERT_TRUE(s.ok()) << s.error.toStdString();
    EXPECT_EQ(static_cast<int>(s.lines.size()), c.lines);
    int flagged = 0;
    for (const StatementLine& line : s.lines)
        flagged += line.problems.isEmpty() ? 0 : 1;
    EXPECT_EQ(flagged, c.flaggedLines);
}

// Three outcomes appear. Files that cannot be read give an error and no lines, such as the
// one-column file, which suggests a different delimiter. Files that can be read keep all their
// lines, with only the bad ones flagged: the ragged file has 3 lines with 2 flagged, and the
// truncated-quote file has 2 lines with 1 flagged.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenStatement,
    ::testing::Values(BrokenCase{{"empty"}, "empty.csv", false, "File cannot be parsed", 0, 0},
                      BrokenCase{{"binary"}, "binary.csv", false, "binary data", 0, 0},
                      BrokenCase{{"one_column"}, "one-column.csv", false, "Try changing delimiter", 0, 0},
                      BrokenCase{{"ragged"}, "ragged.csv", true, "", 3, 2},
                      BrokenCase{{"truncated_quote"}, "truncated-quote.csv", true, "", 2, 1},
                      BrokenCase{{"mixed_encoding"}, "mixed-encoding.csv", true, "", 2, 0},
                      BrokenCase{{"missing"}, "no-such-file.csv", false, "File not found.", 0, 0}),
    CaseName());

TEST(StatementReader, RaggedLinesAreCutOrPaddedToTheHeaderAndWarnedAbout)
{
    const Statement s = StatementReader::readFile(importData("ragged.csv"), comma(true));
    ASSERT_EQ(s.lines.size(), 3u);
    // The short line is padded with an empty field so that every line ends with the header's three
    // fields.
    EXPECT_EQ(fieldsOf(s, 1), (QStringList{"03/05/2024", "-12.00", ""}));
    EXPECT_EQ(fieldsOf(s, 2), (QStringList{"03/06/2024", "-7.25", "SHOP"}));
    // The ragged lines produce one warning for the whole file, besides the problems on each line.
    ASSERT_EQ(s.warnings.size(), 1);
    EXPECT_TRUE(s.warnings.first().startsWith("Statement File contains inconsistent data."));
}

TEST(StatementReader, AnUnclosedQuoteEndsWithItsLineInsteadOfSwallowingTheRest)
{
    const Statement s = StatementReader::readFile(importData("truncated-quote.csv"), comma(true));
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(fieldsOf(s, 0), (QStringList{"03/04/2024", "-4.50", "CAFE NERO"}));
    // The open quote ends at its own line, so the next file line is still read as its own record.
    EXPECT_EQ(s.lines[0].problems, QStringList{"a quote is not closed"});
    EXPECT_EQ(fieldsOf(s, 1), (QStringList{"03/05/2024", "-12.00", "SHOP"}));
}

TEST(StatementReader, AMixtureOfEncodingsIsReadAsWindows1252WithoutDroppingText)
{
    const Statement s = StatementReader::readFile(importData("mixed-encoding.csv"), comma(true));
    ASSERT_EQ(s.lines.size(), 2u);
    // The UTF-8 line shows its two bytes as two characters: visible, not dropped.
    EXPECT_EQ(fieldsOf(s, 0).at(2), QString::fromUtf8("Caf\xc3\x83\xc2\xa9 One"));
    EXPECT_EQ(fieldsOf(s, 1).at(2), QString::fromUtf8("Caf\xc3\xa9 Two"));
}

TEST(StatementReader, ATenMegabyteSingleLineIsBoundedNotAStall)
{
    TempDir dir;
    QByteArray line;
    // Builds one line of about 10 MiB with no line break, made of 17-byte chunks each holding a
    // 16-character field and a comma.
    line.reserve(10 * 1024 * 1024 + 16);
    while (line.size() < 10 * 1024 * 1024)
        line.append("0123456789abcdef,");
    writeFile(dir.file("long.csv"), line);
    const Statement s = StatementReader::readFile(dir.file("long.csv"), comma(false));
    ASSERT_TRUE(s.ok());
    // The fields are capped at MaxColumns, and the line records that the rest was ignored.
    EXPECT_EQ(s.columnCount(), StatementReader::MaxColumns);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_TRUE(s.lines[0].problems.join(" ").contains("fields: the rest is ignored"));

    // With no delimiter and no line break, no table line is found, so the file gets the error
    // instead of lines.
    QByteArray noDelimiter(10 * 1024 * 1024, 'x');
    writeFile(dir.file("x.csv"), noDelimiter);
    const Statement none = StatementReader::readFile(dir.file("x.csv"), comma(false));
    EXPECT_EQ(none.error, StatementReader::NoTableLineMessage);
}

TEST(StatementReader, LongFieldsAreCutAndFlagged)
{
    const QByteArray text = "A,B\n" + QByteArray(1000, 'y') + ",1\n";
    const Statement s = StatementReader::read(text, comma(true));
    ASSERT_EQ(s.lines.size(), 1u);
    // The 1000-character field is cut to MaxFieldLength, and the cut is recorded as a problem.
    EXPECT_EQ(s.lines[0].fields.at(0).size(), StatementReader::MaxFieldLength);
    EXPECT_FALSE(s.lines[0].problems.isEmpty());
}

} // namespace
