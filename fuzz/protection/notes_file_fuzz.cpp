// The notes file travels through shared folders and may have been written by another program, in
// text or binary form: any bytes must be read or refused as an invalid stream, and a sheet that
// was read must write and read back unchanged.
#include "protection/NotesFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const NotesFile::ReadResult read = NotesFile::read(bytes);
    if (!read.ok)
        return 0;
    const NotesFile::ReadResult again = NotesFile::read(NotesFile::write(read.sheet));
    if (!again.ok || !(again.sheet == read.sheet))
        std::abort();
    return 0;
}
