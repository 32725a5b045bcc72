/*
 * Loads the settings file and saves it back only when the stored GUID differs from the given one,
 * so an unchanged file is never rewritten; a load or save failure returns false.
 */
#include "sync/ClientIdentity.h"

#include "shell/IniFile.h"
#include "shell/SettingsKeys.h"

bool ClientIdentity::persist(const QString& settingsFile, const QString& guid, QString* error)
{
    using K = SettingsKeys;
    const QString section = QLatin1String(K::SectionSynchronization);
    const QString key = QLatin1String(K::ApplicationGuid);
    IniFile ini;
    if (!ini.load(settingsFile, error))
        return false;
    if (ini.readString(section, key) == guid)
        return true;
    ini.writeString(section, key, guid);
    return ini.save(settingsFile, error);
}
