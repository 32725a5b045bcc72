// Any bytes as a release archive: listed without harm, and whatever is accepted stays inside its
// folder and within the archive.
#include "update/ReleaseArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<ReleaseArchive::Entry> entries;
    QString reason;
    if (!ReleaseArchive::list(bytes, &entries, &reason))
        return 0;
    for (const ReleaseArchive::Entry& e : entries) {
        if (e.path.isEmpty() || e.path.startsWith(u'/') || e.path.split(u'/').contains(QStringLiteral("..")))
            std::abort();
        if (e.offset < 0 || e.size < 0 || e.offset + e.size > bytes.size())
            std::abort();
    }
    return 0;
}
