/*
 * Tests IniFile, which reads and writes settings files from paths or from bytes in memory. Section
 * and key names match without regard to case but keep the file's spelling. Text is read and
 * written as Windows-1252, or as UTF-8 when the text needs it, and lines end in CRLF. Round trips
 * write through one object and read through another loaded from toBytes, so each check covers the
 * byte form itself.
 */
#include "shell/IniFile.h"

#include "NamedCase.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT returns only from this helper; the test records it and goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// As Windows writes it: CRLF lines, Windows-1252 text, a grid-layout section of another writer.
const QByteArray kWindowsFile = "[General]\r\n"
                                "Theme=Caf\xE9 \x80 \x93quoted\x94\r\n"
                                "Init Frame=8\r\n"
                                "\r\n"
                                "[Interface]\r\n"
                                "Show Lending && Owing records=0\r\n"
                                "Unknown Key=kept\r\n"
                                "\r\n"
                                "[grTransactions]\r\n"
                                "Columns=12,40,80\r\n";

// Loading and saving must reproduce the file exactly: its line endings, its encoding and the
// sections the program does not use.
TEST(IniFile, WindowsFileComesBackByteForByte)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Tallicor.ini"));
    writeAll(path, kWindowsFile);

    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Theme")),
              QString::fromUtf16(u"Caf\u00E9 \u20AC \u201Cquoted\u201D"));
    // Upper- and lower-case names find the grTransactions section and its Columns key.
    EXPECT_EQ(ini.readString(QStringLiteral("GRTRANSACTIONS"), QStringLiteral("columns")),
              QStringLiteral("12,40,80"));

    const QString copy = dir.file(QStringLiteral("copy.ini"));
    ASSERT_TRUE(ini.save(copy));
    EXPECT_EQ(readAll(copy), kWindowsFile);
}

// Writing to an existing key through a differently cased name keeps the file's spelling. A new
// section goes after the ones already there.
TEST(IniFile, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    IniFile ini;
    ini.loadFromBytes(kWindowsFile);
    EXPECT_FALSE(ini.readBool(QStringLiteral("INTERFACE"), QStringLiteral("show lending && owing RECORDS"), true));
    ini.writeBool(QStringLiteral("interface"), QStringLiteral("SHOW LENDING && OWING RECORDS"), true);
    ini.writeInteger(QStringLiteral("Confirmations"), QStringLiteral("Exit"), 1);

    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("General"), QStringLiteral("Interface"),
                                           QStringLiteral("grTransactions"), QStringLiteral("Confirmations")}));
    EXPECT_EQ(ini.keys(QStringLiteral("Interface")),
              QStringList({QStringLiteral("Show Lending && Owing records"), QStringLiteral("Unknown Key")}));
    EXPECT_TRUE(ini.toBytes().contains("Show Lending && Owing records=1\r\n"));
}

// UTF-8 input is recognised, but it is saved as Windows-1252 while every value fits, so é becomes
// one byte. Once a value holds a character outside Windows-1252, the whole file is written as
// UTF-8, and Theme's é then takes two bytes again.
TEST(IniFile, ReadsUtf8AndWritesUtf8OnlyWhenWindows1252CannotHoldTheText)
{
    IniFile ini;
    ini.loadFromBytes("[General]\nTheme=Caf\xC3\xA9\n");
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Theme")), QString::fromUtf16(u"Caf\u00E9"));
    EXPECT_TRUE(ini.toBytes().contains("Theme=Caf\xE9\r\n"));

    ini.writeString(QStringLiteral("General"), QStringLiteral("Name"), QString::fromUtf16(u"\u6F22 Caf\u00E9"));
    const QByteArray bytes = ini.toBytes();
    EXPECT_TRUE(bytes.contains("Theme=Caf\xC3\xA9\r\n"));
    IniFile again;
    again.loadFromBytes(bytes);
    EXPECT_EQ(again.readString(QStringLiteral("General"), QStringLiteral("Name")), QString::fromUtf16(u"\u6F22 Caf\u00E9"));
}

// Windows-1252 text whose bytes also form valid UTF-8 ("Ã©" is C3 A9) must not read back as "é".
TEST(IniFile, Windows1252TextThatLooksLikeUtf8ComesBackUnchanged)
{
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("Name"), QString::fromUtf16(u"Caf\u00C3\u00A9"));
    IniFile again;
    // Loaded from the bytes the first object wrote, so the test checks how the reader tells the
    // two encodings apart.
    again.loadFromBytes(ini.toBytes());
    EXPECT_EQ(again.readString(QStringLiteral("S"), QStringLiteral("Name")), QString::fromUtf16(u"Caf\u00C3\u00A9"));
}

// Lines may end with a lone CR (files from old editors): the CR ends the line, never joins a name.
TEST(IniFile, LoneCarriageReturnEndsALine)
{
    IniFile ini;
    // The "\r\n" after [Other] is one line end, not two.
    ini.loadFromBytes("[General]\rTheme=Blue\r[Other]\r\nKey=1\n");
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Theme")), QStringLiteral("Blue"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("Key"), 0), 1);
}

// Line breaks inside a value become spaces, with a CRLF pair giving a single space. The key
// written after it stays a separate key rather than being swallowed by the broken line.
TEST(IniFile, ValuesStayOnOneLine)
{
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("Text"), QStringLiteral("one\r\ntwo\nthree"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("After"), QStringLiteral("x"));
    IniFile again;
    again.loadFromBytes(ini.toBytes());
    EXPECT_EQ(again.readString(QStringLiteral("S"), QStringLiteral("Text")), QStringLiteral("one two three"));
    EXPECT_EQ(again.keys(QStringLiteral("S")), QStringList({QStringLiteral("Text"), QStringLiteral("After")}));
}

struct NumberCase : NamedCase
{
    const char* stored; // nullptr: key missing
    bool asBool;        // with default false
    int asInteger;      // with default 42
};

class IniNumbers : public ::testing::TestWithParam<NumberCase>
{};

// readBool is true for any integer other than zero; readInteger trims spaces and accepts "$" and
// "0x" hex. Anything that is not a whole number fitting in an int falls back to the default.
TEST_P(IniNumbers, ReadsLikeWindows)
{
    const NumberCase c = GetParam();
    IniFile ini;
    if (c.stored)
        ini.loadFromBytes(QByteArray("[S]\r\nK=") + c.stored + "\r\n");
    EXPECT_EQ(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), false), c.asBool);
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 42), c.asInteger);
    // For an unreadable value, readBool returns whatever default it is given, so a true default
    // comes back as true.
    if (c.asInteger == 42) { // unreadable: both defaults apply
        EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IniNumbers,
                         ::testing::Values(NumberCase{"One", "1", true, 1}, NumberCase{"Zero", "0", false, 0},
                                           NumberCase{"Five", "5", true, 5}, NumberCase{"MinusOne", "-1", true, -1},
                                           NumberCase{"Padded", " 7 ", true, 7},
                                           NumberCase{"HexWithDollar", "$1F", true, 31},
                                           NumberCase{"HexWith0x", "0x10", true, 16},
                                           NumberCase{"Word", "abc", false, 42}, NumberCase{"Empty", "", false, 42},
                                           NumberCase{"Fraction", "1.5", false, 42},
                                           NumberCase{"TooLarge", "99999999999", false, 42},
                                           NumberCase{"Missing", nullptr, false, 42}),
                         CaseName());

// With de_DE the decimal separator is a comma when writing. Reading still accepts a point, and
// text that is no number gives back the default.
TEST(IniFile, FloatsUseTheLocaleFormat)
{
    IniFile ini;
    ini.setLocale(QLocale(QStringLiteral("de_DE")));
    ini.writeFloat(QStringLiteral("S"), QStringLiteral("F"), 1234.5);
    EXPECT_TRUE(ini.toBytes().contains("F=1234,5\r\n"));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 1234.5);

    ini.writeString(QStringLiteral("S"), QStringLiteral("Plain"), QStringLiteral("2.5")); // another machine's format
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("S"), QStringLiteral("Plain"), 0), 2.5);
    ini.writeString(QStringLiteral("S"), QStringLiteral("Bad"), QStringLiteral("two"));
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("S"), QStringLiteral("Bad"), 7.25), 7.25);
}

class IniDateTimes : public ::testing::TestWithParam<const char*>
{};

// In every locale, including C, the stored text keeps the four-digit year and reads back as the
// same moment. An invalid QDateTime reads back as invalid.
TEST_P(IniDateTimes, RoundTripInTheLocaleFormatWithTheCentury)
{
    IniFile ini;
    ini.setLocale(QLocale(QString::fromLatin1(GetParam())));
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    ini.writeDateTime(QStringLiteral("S"), QStringLiteral("D"), moment);
    EXPECT_TRUE(ini.readString(QStringLiteral("S"), QStringLiteral("D")).contains(QStringLiteral("2024")));
    EXPECT_EQ(ini.readDateTime(QStringLiteral("S"), QStringLiteral("D")), moment);

    ini.writeDateTime(QStringLiteral("S"), QStringLiteral("D"), QDateTime());
    EXPECT_FALSE(ini.readDateTime(QStringLiteral("S"), QStringLiteral("D")).isValid());
}

INSTANTIATE_TEST_SUITE_P(Locales, IniDateTimes, ::testing::Values("en_US", "de_DE", "fr_FR", "C"));

// Windows-style US text with AM/PM is read, and a date alone means midnight. 12/30/1899 is treated
// as no date, just like words or a missing key.
TEST(IniFile, DateTimeThatCannotBeReadIsTheZeroDate)
{
    IniFile ini;
    ini.setLocale(QLocale(QStringLiteral("en_US")));
    ini.loadFromBytes("[S]\r\nWindows=3/5/2024 2:07:09 PM\r\nDay=3/5/2024\r\nWords=yesterday\r\nZero=12/30/1899\r\n");
    EXPECT_EQ(ini.readDateTime(QStringLiteral("S"), QStringLiteral("Windows")),
              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(ini.readDateTime(QStringLiteral("S"), QStringLiteral("Day")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_FALSE(ini.readDateTime(QStringLiteral("S"), QStringLiteral("Words")).isValid());
    EXPECT_FALSE(ini.readDateTime(QStringLiteral("S"), QStringLiteral("Zero")).isValid());
    EXPECT_FALSE(ini.readDateTime(QStringLiteral("S"), QStringLiteral("Missing")).isValid());
}

// A missing file loads as an empty success. A folder is refused with a message, and so is a file
// of over 9 MiB. The refused file adds none of its keys, not even the small section at its start.
TEST(IniFile, MissingFileIsEmptyAndFilesThatAreNoSettingsAreRefused)
{
    TempDir dir;
    IniFile ini;
    EXPECT_TRUE(ini.load(dir.file(QStringLiteral("none.ini"))));
    EXPECT_TRUE(ini.sections().isEmpty());

    QString error;
    EXPECT_FALSE(ini.load(dir.path(), &error)); // a folder
    EXPECT_FALSE(error.isEmpty());

    const QString huge = dir.file(QStringLiteral("huge.ini"));
    writeAll(huge, QByteArray("[S]\r\nK=1\r\n") + QByteArray(9 * 1024 * 1024, 'x'));
    error.clear();
    EXPECT_FALSE(ini.load(huge, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.hasKey(QStringLiteral("S"), QStringLiteral("K")));
}

// Saving does not create the missing folder; it fails and says why.
TEST(IniFile, SaveIntoAMissingFolderFailsWithAMessage)
{
    TempDir dir;
    IniFile ini;
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("K"), 1);
    QString error;
    EXPECT_FALSE(ini.save(dir.file(QStringLiteral("missing/Tallicor.ini")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
