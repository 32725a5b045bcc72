// An encrypted database or vault comes from disk, a shared folder or another computer: any bytes
// must be refused or decrypted without harm, and a decryption must give back as many bytes as
// the file's format carries. The seeds are encrypted with the password "fuzz", so that mutations
// reach the data part as well as the check, in both formats.
//
// The readers take a path, so each input is written to a scratch file: on a memory file system
// where there is one, so that the disk's latency does not set the pace. The strong format takes
// its key-derivation rounds from the file (up to millions, by design slow); an input with a
// usable count has it brought into 1..64 before it is written, so the reader still derives a
// key and checks every chunk, at a cost the fuzzer can repeat millions of times. Counts the
// reader must refuse (0, too many) are left as they are.
#include "protection/EncryptedFile.h"
#include "protection/StrongFormat.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr quint32 CheapRounds = 64;
constexpr quint32 LargestRounds = 20000000; // what the reader accepts at most
constexpr qsizetype StoredCheckBlock = 32;
constexpr qsizetype StrongChunk = 65536;
constexpr qsizetype StrongTag = 16;

QString scratchFolder()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/fuzz-encrypted-%1").arg(::getpid());
}

QByteArray withCheapRounds(QByteArray bytes)
{
    if (qsizetype(StrongFormat::HeaderSize) > bytes.size() || !StrongFormat::isStrong(bytes))
        return bytes;
    auto* rounds = reinterpret_cast<uchar*>(bytes.data()) + 12;
    const quint32 wanted = qFromLittleEndian<quint32>(rounds);
    if (wanted > CheapRounds && wanted <= LargestRounds)
        qToLittleEndian<quint32>(1 + wanted % CheapRounds, rounds);
    return bytes;
}

// The plain size a file of this many bytes decrypts to, when it decrypts at all.
qsizetype expectedPlainSize(const QByteArray& file)
{
    if (!StrongFormat::isStrong(file))
        return file.size() - StoredCheckBlock;
    const qsizetype body = file.size() - qsizetype(StrongFormat::HeaderSize);
    const qsizetype chunks = body <= StrongTag ? 1 : (body + StrongChunk + StrongTag - 1) / (StrongChunk + StrongTag);
    return body - chunks * StrongTag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = scratchFolder();
    static const bool made = QDir().mkpath(folder);
    if (!made)
        std::abort();
    const QString input = folder + QStringLiteral("/in.enc");
    const QString output = folder + QStringLiteral("/out.mdb");
    const QByteArray bytes = withCheapRounds(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const SecretBytes password = SecretBytes::fromPassword(QStringLiteral("fuzz"));
    SecretBytes plain;
    const CryptoResult toBytes = EncryptedFile::decryptToBytes(input, password, plain);
    if (toBytes.ok() && qsizetype(plain.size()) != expectedPlainSize(bytes))
        std::abort();
    const CryptoResult checked = EncryptedFile::checkPassword(input, password);
    if (toBytes.ok() && !checked.ok())
        std::abort(); // a file that decrypts has a matching check
    QFile::remove(output);
    const CryptoResult toFile = EncryptedFile::decryptFile(input, output, password);
    if (toFile.ok() != toBytes.ok())
        std::abort();
    if (toFile.ok() && QFileInfo(output).size() != qint64(plain.size()))
        std::abort();
    if (!toFile.ok() && QFileInfo::exists(output))
        std::abort(); // a refused file creates nothing
    QFile::remove(output);
    return 0;
}
