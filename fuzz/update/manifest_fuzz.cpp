// A manifest envelope and its payload, whatever their bytes: read without harm, and a payload that
// is accepted describes one file exactly.
#include "update/UpdateManifest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString reason;
    // A fixed key: the envelope is read up to the signature check.
    static const QByteArray key = QByteArray(32, '\x11').toBase64();
    if (UpdateManifest::verify(bytes, key, &reason))
        std::abort(); // nobody holds the private half of this key
    if (const auto manifest = UpdateManifest::parsePayload(bytes, &reason)) {
        if (manifest->size <= 0 || manifest->size > UpdateManifest::MaxFileSize || manifest->sha256.size() != 32 ||
            manifest->kind.isEmpty() || manifest->version.isEmpty())
            std::abort();
    }
    return 0;
}
