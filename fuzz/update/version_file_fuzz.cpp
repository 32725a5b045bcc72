// Whatever the site (or something in its place) answers must be read without harm, and only a
// version text of at most 20 characters may come out of it.
#include "update/VersionFile.h"
#include "update/VersionNumber.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VersionFile file;
    QString reason;
    if (VersionFile::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &file, &reason)) {
        if (file.version.isEmpty() || file.version.size() > VersionNumber::MaxLength)
            std::abort();
        (void)VersionNumber::isOlder(QStringLiteral("1.0.0 (Build 1)"), file.version);
    } else if (reason.isEmpty()) {
        std::abort();
    }
    return 0;
}
