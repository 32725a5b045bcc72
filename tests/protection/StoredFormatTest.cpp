// The stored encrypted format against the openssl command line, and round trips of the four routines.
#include "NamedCase.h"
#include "OpenSslCli.h"
#include "ProtectionTestFiles.h"
#include "TempDir.h"
#include "protection/EncryptedFile.h"
#include "protection/StoredCipher.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using ProtectionTestFiles::noise;
using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

// Turns the text into the password bytes with SecretBytes::fromPassword, the same call the
// encryption routines are given, so each case can state its password as a plain string.
SecretBytes password(const QString& text)
{
    return SecretBytes::fromPassword(text);
}

// Copies the converted password bytes into a QByteArray for the openssl command line. For "é€" the
// result is the two bytes E9 80, so both sides start from identical key material.
QByteArray win1252(const QString& text)
{
    const SecretBytes bytes = password(text);
    return QByteArray(bytes.chars(), qsizetype(bytes.size()));
}

// One known-answer case. The plain length picks the shape of the tail rule: 0 is the check block
// alone, 5 is a tail under one block, 16 is one whole block, 40 is two blocks plus an 8-byte tail.
struct KnownAnswer : NamedCase
{
    QString password;
    qsizetype plainLength;
};

class StoredFormatKnownAnswer : public ::testing::TestWithParam<KnownAnswer>
{
};

// Short files in every shape of the tail rule, under passwords including characters outside
// ASCII (é is 0xE9 and € is 0x80 in Windows-1252), must be exactly what openssl computes.
TEST_P(StoredFormatKnownAnswer, EncryptedFileMatchesOpensslByteForByte)
{
    const KnownAnswer& c = GetParam();
    TempDir dir;
    // The plaintext is built from the case's length and a fixed second argument, so every run
    // compares the same bytes.
    const QByteArray plain = noise(c.plainLength, 7);
    write(dir.file("plain"), plain);

    // ASSERT ends the case when encryption fails. Comparing a file that was never written would
    // only add a second, misleading failure.
    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("plain"), dir.file("enc"), password(c.password)).ok());

    // Both sides are compared as hex so a failure prints readable bytes. The openssl side is given
    // the converted password bytes, not the QString, so any difference in conversion shows up
    // here.
    EXPECT_EQ(read(dir.file("enc")).toHex(), OpenSslCli::encryptedFile(win1252(c.password), plain).toHex());
}

// 8192 + 16 + 9 is one 8192-byte slice, one more block and a 9-byte tail, so the tail falls after
// a chunk boundary. The last two cases cover non-ASCII characters and a password with no
// characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFormatKnownAnswer,
    ::testing::Values(KnownAnswer{{"empty_file_is_check_block_only"}, QStringLiteral("secret"), 0},
                      KnownAnswer{{"tail_only_uses_initial_vector"}, QStringLiteral("secret"), 5},
                      KnownAnswer{{"one_block"}, QStringLiteral("secret"), 16},
                      KnownAnswer{{"blocks_and_tail"}, QStringLiteral("secret"), 40},
                      KnownAnswer{{"tail_across_chunk"}, QStringLiteral("secret"), 8192 + 16 + 9},
                      KnownAnswer{{"accented_and_euro_password"}, QStringLiteral("caf\u00e9 \u20ac5"), 33},
                      KnownAnswer{{"empty_password"}, QString(), 20}),
    CaseName());

TEST(StoredFormat, PasswordBytesAreWindows1252)
{
    // The key is the digest of the code-page bytes, not of UTF-8: "é€" is E9 80.
    EXPECT_EQ(win1252(QStringLiteral("\u00e9\u20ac")).toHex(), QByteArray("e980"));
    QString unencodable;
    // A character with no Windows-1252 byte gives an empty result, and the out-parameter is
    // expected to hold exactly that character.
    EXPECT_TRUE(SecretBytes::fromPassword(QStringLiteral("\u4e2d"), &unencodable).isEmpty());
    EXPECT_EQ(unencodable, QStringLiteral("\u4e2d"));
}

TEST(StoredFormat, ChunkingDoesNotShowInTheOutput)
{
    // The same stream cut into different slices gives the same bytes; a tail ends the stream.
    const QByteArray plain = noise(3 * 8192 + 21, 3);
    // Both ciphers share one key and each is restarted before its first process() call, so any
    // difference in output comes from the slicing alone.
    const SecretBytes key = password(QStringLiteral("slices"));
    QByteArray whole = plain;
    StoredCipher one(key, StoredCipher::Direction::Encrypt);
    one.restart();
    one.process(reinterpret_cast<const unsigned char*>(plain.constData()),
                reinterpret_cast<unsigned char*>(whole.data()), std::size_t(plain.size()));

    QByteArray sliced = plain;
    StoredCipher two(key, StoredCipher::Direction::Encrypt);
    two.restart();
    qsizetype offset = 0;
    // The slices add up to 16 + 8192 + 48 + 8128 + 8208 = 24592 bytes and cut across the 8192
    // boundaries at different points. The plain data is 3 * 8192 + 21 = 24597 bytes, so the call
    // after the loop handles the last 5 bytes as a tail.
    for (qsizetype slice : {16, 8192, 48, 8192 - 64, 8192 + 16}) {
        two.process(reinterpret_cast<const unsigned char*>(plain.constData()) + offset,
                    reinterpret_cast<unsigned char*>(sliced.data()) + offset, std::size_t(slice));
        offset += slice;
    }
    two.process(reinterpret_cast<const unsigned char*>(plain.constData()) + offset,
                reinterpret_cast<unsigned char*>(sliced.data()) + offset, std::size_t(plain.size() - offset));
    EXPECT_EQ(sliced, whole);
    // After that 5-byte tail the stream is finished, so a further 16-byte call must throw
    // std::logic_error rather than keep going.
    unsigned char more[16] = {};
    EXPECT_THROW(two.process(more, more, 16), std::logic_error);
}

struct RoundTrip : NamedCase
{
    qsizetype length;
};

class StoredFormatRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(StoredFormatRoundTrip, FileAndStreamRoutinesGiveBackEveryByte)
{
    // Each length picks a different boundary: nothing, under one block, exactly one chunk, several
    // chunks, or chunks with an odd remainder.
    const qsizetype length = GetParam().length;
    TempDir dir;
    const QByteArray plain = noise(length, quint32(length) + 1);
    const SecretBytes key = password(QStringLiteral("r\u00f6und \u20ac trip"));
    write(dir.file("Tallicor.mdb"), plain);

    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("Tallicor.mdb"), dir.file("Tallicor.enc"), key).ok());
    const QByteArray encrypted = read(dir.file("Tallicor.enc"));
    // The output is always exactly 32 bytes longer than the input, so no padding is added. Those
    // 32 bytes are the check block; the 31-byte file further down is refused for being shorter
    // than it.
    EXPECT_EQ(encrypted.size(), length + 32);
    if (length > 0) {
        // Bytes from offset 32 onward are the first encrypted data. For a 1-byte input both mid()
        // and left() clip to one byte, so the comparison still makes sense.
        EXPECT_NE(encrypted.mid(32, 64), plain.left(64)) << "data must not stay plain";
    }

    ASSERT_TRUE(EncryptedFile::decryptFile(dir.file("Tallicor.enc"), dir.file("back.mdb"), key).ok());
    EXPECT_EQ(read(dir.file("back.mdb")), plain);

    // The stream routines write and read the same format.
    QByteArray copy = plain;
    // takeFrom consumes copy. The stream encryptor has to reproduce the file routine's bytes
    // exactly, which relies on encryption being deterministic, as the next test checks.
    ASSERT_TRUE(EncryptedFile::encryptToFile(SecretBytes::takeFrom(copy), dir.file("stream.enc"), key).ok());
    EXPECT_EQ(read(dir.file("stream.enc")), encrypted);
    SecretBytes decrypted;
    // decryptToBytes fills a SecretBytes in memory instead of writing a plain file, yet it reads
    // the same stored format.
    ASSERT_TRUE(EncryptedFile::decryptToBytes(dir.file("Tallicor.enc"), key, decrypted).ok());
    EXPECT_EQ(decrypted.view(), plain);

    // Files written here are readable by the user alone.
    EXPECT_EQ(QFileInfo(dir.file("Tallicor.enc")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(QFileInfo(dir.file("back.mdb")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StoredFormatRoundTrip,
                         ::testing::Values(RoundTrip{{"empty"}, 0}, RoundTrip{{"one_byte"}, 1},
                                           RoundTrip{{"fifteen"}, 15}, RoundTrip{{"one_chunk"}, 8192},
                                           RoundTrip{{"three_chunks"}, 3 * 8192},
                                           RoundTrip{{"odd_length"}, 2 * 8192 + 1003}),
                         CaseName());

TEST(StoredFormat, SameFileAndPasswordEncryptToIdenticalBytes)
{
    TempDir dir;
    write(dir.file("plain"), noise(5000, 11));
    // Two separate encryptions of one file under one password.
    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("plain"), dir.file("a.enc"), password(QStringLiteral("x"))).ok());
    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("plain"), dir.file("b.enc"), password(QStringLiteral("x"))).ok());
    // Equal output means the format carries no random salt or vector. That is what lets the
    // known-answer cases compare against openssl at all.
    EXPECT_EQ(read(dir.file("a.enc")), read(dir.file("b.enc")));
}

TEST(StoredFormat, WrongPasswordTouchesNothingAndCreatesNothing)
{
    TempDir dir;
    write(dir.file("plain"), noise(1000, 5));
    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("plain"), dir.file("Tallicor.enc"), password(QStringLiteral("right"))).ok());
    const QByteArray before = read(dir.file("Tallicor.enc"));
    // A file already at the destination checks that even Replace::Allowed leaves it untouched when
    // the password is wrong.
    write(dir.file("existing.mdb"), "older plain database");

    const CryptoResult toFile =
        EncryptedFile::decryptFile(dir.file("Tallicor.enc"), dir.file("Tallicor.mdb"), password(QStringLiteral("wrong")));
    EXPECT_EQ(toFile.status, CryptoResult::Status::WrongPassword);
    EXPECT_EQ(toFile.message, QStringLiteral("Incorrect username or password!"));
    const CryptoResult overExisting = EncryptedFile::decryptFile(dir.file("Tallicor.enc"), dir.file("existing.mdb"),
                                                                 password(QStringLiteral("wrong")),
                                                                 EncryptedFile::Replace::Allowed);
    EXPECT_EQ(overExisting.status, CryptoResult::Status::WrongPassword);
    SecretBytes plain;
    // "Right" differs from the real password only in case, so the key is case-sensitive. The out
    // buffer must stay empty on refusal.
    EXPECT_EQ(EncryptedFile::decryptToBytes(dir.file("Tallicor.enc"), password(QStringLiteral("Right")), plain).status,
              CryptoResult::Status::WrongPassword);
    EXPECT_TRUE(plain.isEmpty());

    EXPECT_EQ(read(dir.file("Tallicor.enc")), before);
    EXPECT_EQ(read(dir.file("existing.mdb")), QByteArray("older plain database"));
    // Listing hidden files as well catches any temporary or partial output left behind by the
    // three refused attempts.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("Tallicor.enc"), QStringLiteral("existing.mdb"), QStringLiteral("plain")}));
}

TEST(StoredFormat, FileShorterThanCheckBlockIsRefused)
{
    TempDir dir;
    // 31 bytes is one short of the 32-byte check block. Decryption refuses it as NotEncrypted and
    // creates no output.
    write(dir.file("short.enc"), QByteArray(31, 'x'));
    const CryptoResult result =
        EncryptedFile::decryptFile(dir.file("short.enc"), dir.file("out"), password(QStringLiteral("a")));
    EXPECT_EQ(result.status, CryptoResult::Status::NotEncrypted);
    EXPECT_FALSE(QFileInfo::exists(dir.file("out")));
}

TEST(StoredFormat, DecryptionNeverReplacesAnExistingFileUnlessAsked)
{
    TempDir dir;
    write(dir.file("plain"), "new content");
    ASSERT_TRUE(EncryptedFile::encryptFile(dir.file("plain"), dir.file("x.enc"), password(QStringLiteral("p"))).ok());
    write(dir.file("out"), "keep me");
    // Without a Replace argument, decryption refuses an existing destination with OutputExists and
    // keeps its content.
    EXPECT_EQ(EncryptedFile::decryptFile(dir.file("x.enc"), dir.file("out"), password(QStringLiteral("p"))).status,
              CryptoResult::Status::OutputExists);
    EXPECT_EQ(read(dir.file("out")), QByteArray("keep me"));
    // Encryption honours Replace::Refused in the same way.
    EXPECT_EQ(EncryptedFile::encryptFile(dir.file("plain"), dir.file("out"), password(QStringLiteral("p")),
                                         EncryptedFile::Replace::Refused)
                  .status,
              CryptoResult::Status::OutputExists);
    EXPECT_EQ(read(dir.file("out")), QByteArray("keep me"));
    // Only Replace::Allowed lets the decrypted bytes take the destination's place.
    ASSERT_TRUE(EncryptedFile::decryptFile(dir.file("x.enc"), dir.file("out"), password(QStringLiteral("p")),
                                           EncryptedFile::Replace::Allowed)
                    .ok());
    EXPECT_EQ(read(dir.file("out")), QByteArray("new content"));
}

} // namespace
