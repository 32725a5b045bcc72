/*
 * Checks the program's Windows-1252 conversion in both directions. A table of single bytes is
 * decoded and encoded against their Unicode characters, including undefined bytes that stay as C1
 * controls. All 256 bytes must survive a round trip. Encoding must report each character it cannot
 * hold once and write '?' in its place. decodeDeliberately must read valid UTF-8 as UTF-8,
 * dropping a leading BOM, and fall back to Windows-1252 otherwise.
 */
#include "shell/Win1252.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// One table row: a byte and the single character it must decode to and encode back from.
struct MappingCase
{
    unsigned char byte;
    char32_t character;
};

// "Byte80": the byte in hexadecimal, as the case's name.
std::string nameOf(const MappingCase& c)
{
    // Hex without leading zeros, upper-cased, so 0x8A names its case "Byte8A"; the names must
    // differ per row because gtest rejects duplicate parameter names.
    return "Byte" + QByteArray::number(c.byte, 16).toUpper().toStdString();
}

// gtest looks up PrintTo for parameter values, so a failing case prints as its name rather than as
// raw bytes.
void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << nameOf(c);
}

class Win1252Mapping : public ::testing::TestWithParam<MappingCase>
{};

TEST_P(Win1252Mapping, DecodesAndEncodesTheSameCharacter)
{
    const auto [byte, character] = GetParam();
    const QByteArray bytes(1, static_cast<char>(byte));
    // Built from one UTF-32 unit, so a character outside the BMP would become a surrogate pair
    // here.
    const QString text = QString::fromUcs4(&character, 1);
    EXPECT_EQ(Win1252::decode(bytes), text);
    const auto encoded = Win1252::encode(text);
    // ok() is false whenever some character had no byte, as the reporting test below shows.
    EXPECT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.bytes, bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Win1252Mapping,
                         ::testing::Values(MappingCase{0x41, U'A'}, MappingCase{0x80, U'€'},
                                           MappingCase{0x8A, U'Š'}, MappingCase{0x92, U'’'},
                                           MappingCase{0x96, U'–'}, MappingCase{0x9F, U'Ÿ'},
                                           MappingCase{0xA0, U'\u00A0'}, MappingCase{0xE9, U'é'},
                                           MappingCase{0xFF, U'ÿ'},
                                           // undefined in the code page: kept as the C1 control
                                           MappingCase{0x81, U'\u0081'}, MappingCase{0x9D, U'\u009D'}),
                         [](const ::testing::TestParamInfo<MappingCase>& info) { return nameOf(info.param); });

TEST(Win1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    // Every byte in order, including 0x81 and 0x9D, which decode to C1 controls and must map
    // straight back.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const auto encoded = Win1252::encode(Win1252::decode(all));
    EXPECT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.bytes, all);
}

TEST(Win1252, EncodingReportsEachCharacterItCannotHoldOnce)
{
    // U+0080 is not the euro sign: only its Windows-1252 byte is.
    const auto encoded = Win1252::encode(u"Caf\u00E9 \u6F22\u20AC\u6F22 \U0001F600\u0080");
    EXPECT_FALSE(encoded.ok());
    // Each character that has no byte is listed once and in first-seen order, although U+6F22
    // occurs twice in the input.
    EXPECT_EQ(encoded.unencodable, QString::fromUtf16(u"\u6F22\U0001F600\u0080"));
    // Every character without a byte becomes one '?', even the emoji that takes two UTF-16 units;
    // the euro sign between the two U+6F22 becomes byte 0x80.
    EXPECT_EQ(encoded.bytes, QByteArray("Caf\xE9 ?\x80? ??"));
    EXPECT_FALSE(Win1252::canEncode(u"\u6F22"));
    EXPECT_TRUE(Win1252::canEncode(u"Caf\u00E9 \u20AC"));
}

TEST(Win1252, DecodesDeliberately)
{
    // Valid UTF-8 is read as UTF-8: C3 A9 is é and E2 82 AC is the euro sign.
    EXPECT_EQ(Win1252::decodeDeliberately("Caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf16(u"Caf\u00E9 \u20AC"));
    EXPECT_EQ(Win1252::decodeDeliberately("\xEF\xBB\xBF" "Caf\xC3\xA9"), QString::fromUtf16(u"Caf\u00E9"));
    // E9 followed by a space is not valid UTF-8, so the whole text is read as Windows-1252 and
    // 0x80 becomes the euro sign.
    EXPECT_EQ(Win1252::decodeDeliberately("Caf\xE9 \x80"), QString::fromUtf16(u"Caf\u00E9 \u20AC"));
    // A UTF-8 sequence cut short is not UTF-8.
    EXPECT_EQ(Win1252::decodeDeliberately("ab\xC3"), QString::fromUtf16(u"ab\u00C3"));
}

} // namespace
