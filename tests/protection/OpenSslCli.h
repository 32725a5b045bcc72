#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// Expected bytes computed by the openssl command-line program, independently of the program's
// own cipher code: the tests compare against what it produces for the same key and input.
namespace OpenSslCli {

inline QByteArray run(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    EXPECT_TRUE(process.waitForStarted()) << "the openssl command is needed by this test";
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

inline QByteArray sha1(const QByteArray& input)
{
    return run({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-binary")}, input);
}

// The key block: SHA-1 of the password bytes followed by twelve 0xFF.
inline QByteArray keyBlock(const QByteArray& passwordBytes)
{
    return sha1(passwordBytes) + QByteArray(12, char(0xFF));
}

inline QByteArray aesEcb(const QByteArray& key, const QByteArray& blocks)
{
    return run({QStringLiteral("enc"), QStringLiteral("-aes-256-ecb"), QStringLiteral("-nopad"), QStringLiteral("-K"),
                QString::fromLatin1(key.toHex())},
               blocks);
}

inline QByteArray aesCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& blocks)
{
    return run({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-nopad"), QStringLiteral("-K"),
                QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())},
               blocks);
}

inline QByteArray initialVector(const QByteArray& key)
{
    return aesEcb(key, QByteArray(16, char(0xFF)));
}

// A whole encrypted file for plain: check block, then the data with the tail rule.
inline QByteArray encryptedFile(const QByteArray& passwordBytes, const QByteArray& plain)
{
    const QByteArray key = keyBlock(passwordBytes);
    const QByteArray iv = initialVector(key);
    const QByteArray check = aesCbc(key, iv, key);
    const qsizetype full = plain.size() - plain.size() % 16;
    QByteArray data = full > 0 ? aesCbc(key, iv, plain.left(full)) : QByteArray();
    if (full < plain.size()) {
        const QByteArray chain = full > 0 ? data.right(16) : iv;
        const QByteArray stream = aesEcb(key, chain);
        for (qsizetype i = full; i < plain.size(); ++i)
            data.append(char(plain[i] ^ stream[i - full]));
    }
    return check + data;
}

} // namespace OpenSslCli
