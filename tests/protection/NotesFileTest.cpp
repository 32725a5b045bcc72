// The notes file: the textual stream written and read back, the binary form read, broken files.
#include "NamedCase.h"
#include "ProtectionTestFiles.h"
#include "TempDir.h"
#include "protection/NotesFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

QString fixture(const char* name)
{
    // TALLICOR_TEST_DATA must expand to a string literal, because it is joined to the next literal
    // inside QStringLiteral.
    return QStringLiteral(TALLICOR_TEST_DATA "/protection/notes/") + QLatin1String(name);
}

TEST(NotesFile, BuiltInSheetIsHundredEmptyRowsOfAtoZ)
{
    const NotesSheet sheet = NotesSheet::builtIn();
    ASSERT_EQ(sheet.fields.size(), 26);
    EXPECT_EQ(sheet.fields.first(), QStringLiteral("A"));
    EXPECT_EQ(sheet.fields.last(), QStringLiteral("Z"));
    ASSERT_EQ(sheet.rows.size(), 100u);
    // QStringList(26) holds 26 empty strings, so the last row must have one empty cell per field.
    EXPECT_EQ(sheet.rows[99], QStringList(26));
}

// The cells hold quotes, an ampersand, angle brackets, CR LF, characters outside Latin-1, and
// leading and trailing spaces. The test checks the written text and then a full round trip. Sheet
// equality covers the fields and every row.
TEST(NotesFile, WrittenTextReadsBackWithEveryCharacter)
{
    NotesSheet sheet = NotesSheet::builtIn();
    sheet.rows[4][2] = QStringLiteral("typed in C5");
    sheet.rows[0][0] = QStringLiteral("it's \"quoted\" & <odd>");
    sheet.rows[1][25] = QStringLiteral("two\r\nlines \u20ac \u00e9 \u4e2d");
    sheet.rows[2][1] = QStringLiteral("  leading and trailing  ");
    const QByteArray text = NotesFile::write(sheet);

    EXPECT_TRUE(text.startsWith("object MemTableData: TMemTableDataEh\r\n  object DataStruct: TMTDataStructEh\r\n"));
    // Inside a quoted run a single quote is written twice. The line break and the characters
    // outside ASCII leave the run and appear as #code pieces between quoted parts.
    EXPECT_TRUE(text.contains("'it''s \"quoted\" & <odd>'"));
    EXPECT_TRUE(text.contains("'two'#13#10'lines '#8364' '#233' '#20013"));
    const NotesFile::ReadResult back = NotesFile::read(text);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.sheet, sheet);
}

TEST(NotesFile, ReadsTheTextualFormWithContinuedStrings)
{
    const NotesFile::ReadResult result = NotesFile::read(read(fixture("notes-text.dat")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.sheet.fields, QStringList({"A", "B", "C"}));
    ASSERT_EQ(result.sheet.rows.size(), 4u);
    // Empty cells read back as empty strings, and the fourth row is a row whose three cells are
    // all empty.
    EXPECT_EQ(result.sheet.rows[0], QStringList({"Rent", "1200", ""}));
    EXPECT_EQ(result.sheet.rows[1], QStringList({"", QStringLiteral("it's \u20ac 5"), "first\r\nsecond line"}));
    EXPECT_EQ(result.sheet.rows[2], QStringList({QStringLiteral("Caf\u00e9"), "", ""}));
    EXPECT_EQ(result.sheet.rows[3], QStringList(3));
}

TEST(NotesFile, ReadsTheBinaryForm)
{
    const NotesFile::ReadResult result = NotesFile::read(read(fixture("notes-binary.dat")));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.sheet.fields, QStringList({"A", "B"}));
    ASSERT_EQ(result.sheet.rows.size(), 2u);
    EXPECT_EQ(result.sheet.rows[0], QStringList({"x", ""}));
    EXPECT_EQ(result.sheet.rows[1], QStringList({"", QStringLiteral("\u20ac 10")}));
}

struct Broken : NamedCase
{
    // The whole content handed to NotesFile::read. The first brace of each row holds the case
    // name.
    QByteArray bytes;
};

class NotesFileBroken : public ::testing::TestWithParam<Broken>
{
};

// Every kind of broken input must give the same error prefix: empty, cut short, another object
// class, deep nesting, or extra text after a valid file.
TEST_P(NotesFileBroken, IsRefusedAsInvalidStreamFormat)
{
    const NotesFile::ReadResult result = NotesFile::read(GetParam().bytes);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Invalid stream format."))) << result.error.toStdString();
}

// The text fixture is cut to its first 400 bytes and the binary one loses its last 9 bytes. 5000
// open parentheses test nesting depth without a closing part.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotesFileBroken,
    ::testing::Values(Broken{{"empty"}, QByteArray()}, Broken{{"plain_text"}, "just some notes\n"},
                      Broken{{"text_cut_short"}, read(fixture("notes-text.dat")).left(400)},
                      Broken{{"binary_cut_short"}, read(fixture("notes-binary.dat")).chopped(9)},
                      Broken{{"unterminated_string"}, "object X: TMemTableDataEh\n  P = 'abc\nend\n"},
                      Broken{{"other_class"}, "object Form1: TForm\n  Caption = 'x'\nend\n"},
                      Broken{{"deep_nesting"}, QByteArray("object X: TMemTableDataEh\n P = ") + QByteArray(5000, '(')},
                      Broken{{"trailing_text"}, read(fixture("notes-text.dat")) + "object"}),
    CaseName());

TEST(NotesStore, UnreadableFileIsKeptByteForByteAndNeverOverwritten)
{
    TempDir dir;
    static const char raw[] = "\x00\x01 not a notes file \xff";
    // sizeof raw - 1 drops only the closing zero. Building the array from the pointer alone would
    // stop at the first byte, which is zero, and give an empty array.
    const QByteArray garbage(raw, sizeof raw - 1); // the leading zero byte included
    write(dir.file("Tallicor.dat"), garbage);
    NotesStore store(dir.file("Tallicor.dat"));
    const NotesFile::ReadResult opened = store.open();
    EXPECT_FALSE(opened.ok);
    // After an open that fails, the store refuses to save, so the unreadable file keeps its bytes.
    // save reports why through error.
    EXPECT_FALSE(store.canSave());
    QString error;
    EXPECT_FALSE(store.save(NotesSheet::builtIn(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(dir.file("Tallicor.dat")), garbage);

    // Once the file reads again (the user mended it), saving works again.
    ASSERT_TRUE(NotesFile::save(NotesSheet::builtIn(), dir.file("other.dat"), &error));
    // A file written by NotesFile::save replaces the broken one. After an open that succeeds, the
    // same store allows saving again.
    write(dir.file("Tallicor.dat"), read(dir.file("other.dat")));
    ASSERT_TRUE(store.open().ok);
    EXPECT_TRUE(store.save(NotesSheet::builtIn(), &error)) << error.toStdString();
}

// A missing file is not an error: open gives the built-in sheet. Saving creates the file without
// group or other read permission, and opening again returns the edited cell.
TEST(NotesStore, NoFileGivesTheBuiltInSheetAndSavingCreatesAPrivateFile)
{
    TempDir dir;
    NotesStore store(dir.file("Tallicor.dat"));
    NotesFile::ReadResult opened = store.open();
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.sheet, NotesSheet::builtIn());
    opened.sheet.rows[4][2] = QStringLiteral("C5");
    QString error;
    ASSERT_TRUE(store.save(opened.sheet, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(dir.file("Tallicor.dat")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(store.open().sheet.rows[4][2], QStringLiteral("C5"));
}

} // namespace
