// Two version texts from the input (split at the first newline): the comparison is a strict order.
#include "update/VersionNumber.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString a = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString b = QString::fromUtf8(cut < 0 ? QByteArray() : bytes.mid(cut + 1));
    const bool aOlder = VersionNumber::isOlder(a, b);
    const bool bOlder = VersionNumber::isOlder(b, a);
    if (aOlder && bOlder)
        std::abort(); // never both ways
    if (VersionNumber::isOlder(a, a))
        std::abort(); // never older than itself
    if (a.size() > VersionNumber::MaxLength && (aOlder || bOlder))
        std::abort(); // a text too long is never compared
    return 0;
}
