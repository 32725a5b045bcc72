// An encrypted database or vault comes from disk, a shared folder or another computer: any bytes
// must be refused or decrypted without harm, and a decryption must give back as many bytes as
// the file holds after its check block. The seeds are encrypted with the password "fuzz", so
// that mutations reach the data part as well as the check.
#include "protection/EncryptedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QDir::tempPath() + QStringLiteral("/fuzz-encrypted-%1").arg(::getpid());
    static const bool made = QDir().mkpath(folder);
    if (!made)
        std::abort();
    const QString input = folder + QStringLiteral("/in.enc");
    const QString output = folder + QStringLiteral("/out.mdb");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const SecretBytes password = SecretBytes::fromPassword(QStringLiteral("fuzz"));
    SecretBytes plain;
    const CryptoResult toBytes = EncryptedFile::decryptToBytes(input, password, plain);
    if (toBytes.ok() && plain.size() + 32 != size)
        std::abort();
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
