// The settings file is edited by hand and copied between machines: any bytes must load, be read
// and be written again without harm.
#include "shell/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile ini;
    ini.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            (void)ini.readFloat(section, key, 0.0);
            (void)ini.readInteger(section, key, 0);
        }
    IniFile again;
    again.loadFromBytes(ini.toBytes());
    return 0;
}
