// The vault's text arrives decrypted from a file another program may have written: any bytes
// must be read or refused (never an entity resolved), and what was read must write and read
// back to the same folders and records.
#include "protection/VaultDocument.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    VaultFolder vault;
    VaultXml::ReadResult read = VaultXml::read(text, vault);
    if (!read.ok()) {
        const QByteArray fixed = VaultXml::repaired(text);
        if (fixed.isEmpty())
            return 0;
        read = VaultXml::read(fixed, vault);
        if (!read.ok())
            return 0;
    }
    VaultFolder again;
    if (!VaultXml::read(VaultXml::write(vault), again).ok() || !(again == vault))
        std::abort();
    return 0;
}
