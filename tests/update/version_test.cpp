// The version comparison and the version file: the program must find a newer release, never its
// own version, and never trust a version text that is not one.
#include "NamedCase.h"
#include "update/VersionFile.h"
#include "update/VersionNumber.h"

#include <gtest/gtest.h>

namespace {

// newer is true when the offered version must be offered to the program as an update.
struct CompareCase : NamedCase
{
    const char* program;
    const char* offered;
    bool newer;
};

class VersionCompare : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(VersionCompare, OffersOnlyANewerVersion)
{
    const CompareCase& c = GetParam();
    // isOlder takes the program's version first and the offered one second; it is true only when
    // the offered version is newer.
    EXPECT_EQ(VersionNumber::isOlder(QString::fromUtf8(c.program), QString::fromUtf8(c.offered)), c.newer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionCompare,
    ::testing::Values(
        CompareCase{{"Same"}, "3.5.23", "3.5.23", false},
        CompareCase{{"NextPatch"}, "3.5.23", "3.5.24", true},
        CompareCase{{"NextMinorWithTwoParts"}, "3.5.23", "3.6", true},
        CompareCase{{"PartsAreNumbersNotText"}, "3.5.23", "3.5.3", false},
        CompareCase{{"OlderOffered"}, "3.5.23", "3.4.99", false},
        CompareCase{{"OwnBuildIsNotNewerThanItsNumbers"}, "3.5.23 (Build 7)", "3.5.23", false},
        CompareCase{{"BuildOfferedIsNewer"}, "3.5.23", "3.5.23 (Build 7)", true},
        CompareCase{{"LaterBuild"}, "3.5.23 (Build 7)", "3.5.23 (Build 8)", true},
        CompareCase{{"SameBuildDotted"}, "3.5.23 (Build 7)", "3.5.23.7", false},
        CompareCase{{"BuildDoesNotBeatNextPatch"}, "3.5.23 (Build 900)", "3.5.24", true},
        CompareCase{{"TwentyCharactersCompared"}, "1.2.3", "1.2.3 (Build 123456)", true},
        CompareCase{{"TwentyOneCharactersNeverNewer"}, "1.2.3", "1.2.3 (Build 1234567)", false},
        CompareCase{{"TooLongProgramVersion"}, "1.2.3 (Build 12345678)", "9.9.9", false},
        CompareCase{{"NonNumericPartCountsZero"}, "3.x.1", "3.0.2", true},
        CompareCase{{"TrailingTextCountsZero"}, "3.5.24beta", "3.5.1", true},
        CompareCase{{"OverflowCountsZero"}, "1.99999999999", "1.1", true},
        CompareCase{{"EmptyOffered"}, "1.0.0", "", false},
        CompareCase{{"ErrorPageText"}, "1.0.0", "<html>", false}),
    CaseName());

TEST(VersionNumberTest, ReadsTheBuildInParenthesesAsTheFourthPart)
{
    EXPECT_EQ(VersionNumber(QStringLiteral("3.5.23 (Build 7)")).parts(), (std::array<std::uint32_t, 4>{3, 5, 23, 7}));
    EXPECT_EQ(VersionNumber(QStringLiteral("3.5.23")).parts(), (std::array<std::uint32_t, 4>{3, 5, 23, 0}));
    EXPECT_EQ(VersionNumber(QStringLiteral("3.5.23.4 (Build 7)")).parts(), (std::array<std::uint32_t, 4>{3, 5, 23, 4}));
}

// version is the text parse must return, or null when the file must be refused; package is the
// Package text expected only when parsing succeeds.
struct FileCase : NamedCase
{
    const char* text;
    const char* version; // nullptr: refused
    const char* package;
};

class VersionFileRead : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(VersionFileRead, TakesOnlyAUsableVersion)
{
    const FileCase& c = GetParam();
    VersionFile file;
    QString reason;
    // On success the version and package land in file; on refusal reason must say why.
    const bool ok = VersionFile::parse(QByteArray(c.text), &file, &reason);
    ASSERT_EQ(ok, c.version != nullptr) << reason.toStdString();
    if (ok) {
        EXPECT_EQ(file.version, QString::fromUtf8(c.version));
        EXPECT_EQ(file.package, QString::fromUtf8(c.package));
    } else {
        EXPECT_FALSE(reason.isEmpty());
    }
}

// Section and key names match in any case and spaces around the equals sign are dropped; a Version
// in any other section, an empty one, one over 20 characters, or a text that is no ini file is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFileRead,
    ::testing::Values(
        FileCase{{"Plain"}, "[Update]\r\nVersion=3.5.24\r\n", "3.5.24", ""},
        FileCase{{"WithPackage"}, "[Update]\nVersion=3.5.24\nPackage=pkg/tallicor_3.5.24_amd64.deb\n", "3.5.24",
                 "pkg/tallicor_3.5.24_amd64.deb"},
        FileCase{{"CaseOfNamesIgnored"}, "[update]\nversion = 3.6\n", "3.6", ""},
        FileCase{{"TwentyCharacters"}, "[Update]\nVersion=1.2.3 (Build 123456)\n", "1.2.3 (Build 123456)", ""},
        FileCase{{"TwentyOneCharacters"}, "[Update]\nVersion=1.2.3 (Build 1234567)\n", nullptr, ""},
        FileCase{{"NoVersion"}, "[Update]\nPackage=x.deb\n", nullptr, ""},
        FileCase{{"EmptyVersion"}, "[Update]\nVersion=\n", nullptr, ""},
        FileCase{{"OtherSection"}, "[General]\nVersion=3.5.24\n", nullptr, ""},
        FileCase{{"ErrorPage"}, "<html><body>502 Bad Gateway</body></html>", nullptr, ""},
        FileCase{{"Empty"}, "", nullptr, ""}),
    CaseName());

TEST(VersionFileTest, RefusesAnOversizedFile)
{
    QByteArray text("[Update]\nVersion=3.5.24\n");
    // MaxBytes filler after a valid start pushes the text over the limit, so it is refused on size
    // alone; a null file pointer is passed because nothing is read back.
    text.append(QByteArray(VersionFile::MaxBytes, ';'));
    QString reason;
    EXPECT_FALSE(VersionFile::parse(text, nullptr, &reason));
}

} // namespace
