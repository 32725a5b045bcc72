// The encrypted database format on a 200 MB file, beside the openssl command line encrypting and
// decrypting the same file in plain AES-256-CBC without padding (the floor: the same cipher with
// no check block, no verification and no flush to disk). Compare the times of the same run.
#include "protection/EncryptedFile.h"
#include "protection/SecretBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// 200 MiB, a whole number of 16-byte cipher blocks, as -nopad requires.
constexpr qint64 FileSize = 200ll * 1024 * 1024;

QString benchFile(const char* name)
{
    return QDir(QStringLiteral(TALLICOR_BENCH_DIR)).filePath(QString::fromLatin1(name));
}

// The plain file, made once per run.
const QString& plainFile()
{
    // Made once per process; the file is rewritten only when its size differs, so a complete file
    // from an earlier run is reused.
    static const QString path = [] {
        const QString file = benchFile("crypto-plain.bin");
        QFile out(file);
        if (out.size() != FileSize && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QRandomGenerator generator(42);
            // Two hundred 1 MiB chunks, each filled as 262,144 32-bit words from a fixed seed, so
            // the content repeats from run to run.
            QByteArray chunk(1 << 20, Qt::Uninitialized);
            for (qint64 written = 0; written < FileSize; written += chunk.size()) {
                generator.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
                out.write(chunk);
            }
        }
        return file;
    }();
    return path;
}

SecretBytes password()
{
    return SecretBytes::fromPassword(QStringLiteral("benchmark password"));
}

void runOpenssl(benchmark::State& state, bool decrypt, const QString& in, const QString& out)
{
    // The 20-byte SHA-1 digest plus 12 bytes gives the 32-byte key that -aes-256-cbc takes as 64
    // hex digits.
    const QByteArray key = QCryptographicHash::hash("benchmark password", QCryptographicHash::Sha1) + QByteArray(12, char(0xFF));
    QStringList arguments{QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-nopad"),
                          QStringLiteral("-K"), QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                          QStringLiteral("00000000000000000000000000000000"), QStringLiteral("-in"), in,
                          QStringLiteral("-out"), out};
    // Placed right after "enc", giving "enc -d -aes-256-cbc ...".
    if (decrypt)
        arguments.insert(1, QStringLiteral("-d"));
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // A process that cannot finish or exits non-zero marks the benchmark as failed instead of
    // reporting its time.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        state.SkipWithError("openssl enc failed");
}

void BM_EncryptFile(benchmark::State& state)
{
    const QString& in = plainFile();
    const QString out = benchFile("crypto-ours.enc");
    for (auto _ : state) {
        // Each iteration writes a fresh output file rather than one left by the previous
        // iteration.
        QFile::remove(out);
        if (!EncryptedFile::encryptFile(in, out, password()).ok())
            state.SkipWithError("encryption failed");
    }
    // Turns each iteration's file size into a throughput figure beside the time.
    state.SetBytesProcessed(state.iterations() * FileSize);
}

void BM_OpensslEncrypt(benchmark::State& state)
{
    const QString& in = plainFile();
    const QString out = benchFile("crypto-openssl.enc");
    for (auto _ : state) {
        QFile::remove(out);
        runOpenssl(state, false, in, out);
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}

void BM_DecryptFile(benchmark::State& state)
{
    const QString in = benchFile("crypto-ours.enc");
    // Normally left by BM_EncryptFile, which registers first; made here when missing, outside the
    // timed loop.
    if (!QFile::exists(in))
        EncryptedFile::encryptFile(plainFile(), in, password());
    const QString out = benchFile("crypto-ours.out");
    for (auto _ : state) {
        QFile::remove(out);
        if (!EncryptedFile::decryptFile(in, out, password()).ok())
            state.SkipWithError("decryption failed");
    }
    // Only the encrypted inputs stay on disk for the next run.
    QFile::remove(out);
    state.SetBytesProcessed(state.iterations() * FileSize);
}

void BM_OpensslDecrypt(benchmark::State& state)
{
    const QString in = benchFile("crypto-openssl.enc");
    // Made outside the timed loop when BM_OpensslEncrypt has not left it.
    if (!QFile::exists(in))
        runOpenssl(state, false, plainFile(), in);
    const QString out = benchFile("crypto-openssl.out");
    for (auto _ : state) {
        QFile::remove(out);
        runOpenssl(state, true, in, out);
    }
    QFile::remove(out);
    state.SetBytesProcessed(state.iterations() * FileSize);
}

} // namespace

// Wall-clock time, since the openssl work runs in a child process whose CPU time this process does
// not count.
BENCHMARK(BM_EncryptFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpensslEncrypt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DecryptFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpensslDecrypt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
