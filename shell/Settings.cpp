/*
 * Loads and saves the Settings singleton through IniFile, driven by a binding table that pairs
 * each section and key with a member pointer. load resets every member to its default and reads
 * the bound keys with those defaults as fallbacks. It then applies its rules: a fresh identity,
 * the update counter, valid rounding codes, the shared folder and the derived values. save writes
 * the bindings into an IniFile that was first read from the existing file, so keys it does not
 * know survive.
 */
#include "shell/Settings.h"

#include "shell/DropboxLocation.h"
#include "shell/IniFile.h"
#include "shell/ProcessState.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsTable.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <type_traits>

namespace {

using K = SettingsKeys;

// The value an installation starts with until it gets an identity of its own.
const QString kPlaceholderGuid = QStringLiteral("12345678");

// mid(1, 36) drops the two braces of the 38-character braced form.
QString newGuid()
{
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the 36 characters between the braces.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().mid(1, 36);
}

// The bool, int, double and string branches pass the member's current value as the fallback, so a
// missing key keeps what the member holds at that moment, including the firstRun values set just
// before the read.
void readInto(Settings& s, const IniFile& ini, const SettingsTable::Binding& b)
{
    const QString section = QString::fromUtf8(b.section);
    const QString key = QString::fromUtf8(b.key);
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, bool>)
                s.*member = ini.readBool(section, key, s.*member);
            else if constexpr (std::is_same_v<T, int>)
                s.*member = ini.readInteger(section, key, s.*member);
            else if constexpr (std::is_same_v<T, double>)
                s.*member = ini.readFloat(section, key, s.*member);
            else if constexpr (std::is_same_v<T, QString>)
                s.*member = ini.readString(section, key, s.*member);
            else
                s.*member = ini.readDateTime(section, key);
        },
        b.member);
}

void writeFrom(const Settings& s, IniFile& ini, const SettingsTable::Binding& b)
{
    const QString section = QString::fromUtf8(b.section);
    const QString key = QString::fromUtf8(b.key);
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_same_v<T, bool>)
                ini.writeBool(section, key, s.*member);
            else if constexpr (std::is_same_v<T, int>)
                ini.writeInteger(section, key, s.*member);
            else if constexpr (std::is_same_v<T, double>)
                ini.writeFloat(section, key, s.*member);
            else if constexpr (std::is_same_v<T, QString>)
                ini.writeString(section, key, s.*member);
            else
                ini.writeDateTime(section, key, s.*member);
        },
        b.member);
}

} // namespace

Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

void Settings::load(const IniFile& ini, bool firstRun, const AppPaths& paths)
{
    *this = Settings();
    // These come after the reset and before the table read, so they become the fallbacks when the
    // file lacks these keys.
    accountGroups = !firstRun;
    firstRounding = firstRun;
    // The host is read before the table, so the three addresses below are built from the stored
    // host rather than the default one.
    updateHost = ini.readString(QLatin1String(K::SectionUpdate), QLatin1String(K::UpdateHost), updateHost);
    updateIniPath = serviceAddress(updateHost, {}, QStringLiteral("/update/update.ini"));
    updateInstallerPath = serviceAddress(updateHost, {}, QStringLiteral("/download.php?install=7"));
    updateSqlPath = serviceAddress(updateHost, {}, QStringLiteral("/update/update.sql"));

    for (const auto& binding : SettingsTable::bindings()) {
        // WriteOnly bindings are skipped here, just as ReadOnly ones are skipped in save.
        if (binding.use != SettingsTable::WriteOnly)
            readInto(*this, ini, binding);
    }

    // A key of this program alone, kept out of the shared key table.
    strongEncryption = ini.readBool(QLatin1String(K::SectionSecurity), QLatin1String(K::StrongEncryption), false);

    // 99 is the empty section; it is replaced so the program never opens on it.
    if (initFrame == EmptyFrame)
        initFrame = TransactionsFrame;
    // Automatic recalculation is switched on at every load, whatever it was before.
    ProcessState::instance().AutoRecalc = true;
    if (applicationGuid == kPlaceholderGuid)
        applicationGuid = newGuid();
    // The counter cycles: a stored 10 becomes 11, and a stored 11 or more wraps to 1.
    if (checkUpdatesCount > 10)
        checkUpdatesCount = 0;
    ++checkUpdatesCount;
    // Runs after the table read, since it checks the codes just read and overwrites the Net and
    // Savings copies from the main codes.
    normaliseRoundingCodes();
    if (dropboxFolder.isEmpty())
        dropboxFolder = DropboxLocation::detectProgramFolder(paths.appDataPath, paths.userProfilePath);
    // A stored value is only text until the shared folder is used: nothing is created for a
    // switched-off option, a relative path or a place inside the program's own data.
    if (enableDropboxSync && sharedFolderUsable(dropboxFolder, paths.dataFolder))
        QDir().mkpath(dropboxFolder);
    // Runs last, so the derived addresses and colour use the values just loaded.
    updateDerived();
}

bool Settings::sharedFolderUsable(const QString& folder, const QString& dataFolder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    if (dataFolder.isEmpty())
        return true;
    // The appended slash keeps sibling names apart: "/home/u/data2" does not count as inside
    // "/home/u/data".
    const QString clean = QDir::cleanPath(folder) + u'/';
    const QString data = QDir::cleanPath(QDir(dataFolder).absolutePath()) + u'/';
    // Both directions are checked: the shared folder may be neither inside the data folder nor one
    // of its parents.
    return !clean.startsWith(data) && !data.startsWith(clean);
}

void Settings::normaliseRoundingCodes()
{
    // A code the rounding routines do not know falls back to the key's default, so that the
    // display format and the rounding always agree.
    const Settings defaults;
    // Amount codes 0 to 3 and ratio codes 0 to 2 are kept; anything else, such as 7 or -1, takes
    // the default.
    const auto amountCode = [](int& code, int fallback) {
        if (code < 0 || code > 3)
            code = fallback;
    };
    const auto ratioCode = [](int& code, int fallback) {
        if (code < 0 || code > 2)
            code = fallback;
    };
    amountCode(roundAmounts, defaults.roundAmounts);
    amountCode(roundAmountsMortgage, defaults.roundAmountsMortgage);
    amountCode(roundAmountsInvestments, defaults.roundAmountsInvestments);
    ratioCode(roundRatios, defaults.roundRatios);
    ratioCode(roundRatiosMortgage, defaults.roundRatiosMortgage);
    ratioCode(roundRatiosInvestments, defaults.roundRatiosInvestments);
    // The copies are made after the main codes are checked, so they are valid too.
    roundAmountsNet = roundAmountsSavings = roundAmounts;
    roundRatiosNet = roundRatiosSavings = roundRatios;
}

bool Settings::load(const QString& path, bool firstRun, const AppPaths& paths, QString* error)
{
    IniFile ini;
    const bool read = ini.load(path, error);
    // Runs even when reading failed, so the defaults and load rules still apply; the return value
    // reports only whether the file was read.
    load(ini, firstRun, paths);
    return read;
}

void Settings::save(IniFile& ini) const
{
    for (const auto& binding : SettingsTable::bindings()) {
        if (binding.use != SettingsTable::ReadOnly)
            writeFrom(*this, ini, binding);
    }
    ini.writeBool(QLatin1String(K::SectionSecurity), QLatin1String(K::StrongEncryption), strongEncryption);
    // An update address that is only the one built from "Update Host" is not stored, so that a
    // later change of the host moves every address with it.
    const QString update = QLatin1String(K::SectionUpdate);
    const std::pair<const char*, QString> derived[] = {
        {K::UpdateIniPath, serviceAddress(updateHost, {}, QStringLiteral("/update/update.ini"))},
        {K::UpdateInstallerPath, serviceAddress(updateHost, {}, QStringLiteral("/download.php?install=7"))},
        {K::UpdateSqlPath, serviceAddress(updateHost, {}, QStringLiteral("/update/update.sql"))},
    };
    for (const auto& [key, built] : derived) {
        if (ini.readString(update, QLatin1String(key)) == built)
            ini.removeKey(update, QLatin1String(key));
    }
}

bool Settings::save(const QString& path, QString* error) const
{
    IniFile ini;
    if (!ini.load(path, error))
        return false;
    save(ini);
    return ini.save(path, error);
}

void Settings::updateDerived()
{
    extraGroupVisible = showNotes || showPasswords;
    savingsGroupColor = savingsGroupColorOf(savingsColor);
    accountChangePasswordUrl =
        serviceAddress(syncHost, synchronizationFolder, QStringLiteral("/account/change-password.php"));
    accountRegisterUrl = serviceAddress(syncHost, synchronizationFolder, QStringLiteral("/account/register.php"));
    accountRestorePasswordUrl =
        serviceAddress(syncHost, synchronizationFolder, QStringLiteral("/account/restore-password.php"));
}

int Settings::savingsGroupColorOf(int savingsColor)
{
    // For example, the default savings colour 13434879 (0xCCFFFF) has blue 0xCC, which is lowered
    // to 0x99 and gives 0x99FFFF; a blue of 0x20 becomes 0.
    const int blue = (savingsColor >> 16) & 0xFF;
    const int lowered = blue > 0x33 ? blue - 0x33 : 0;
    return (savingsColor & ~0xFF0000) | (lowered << 16);
}

QString Settings::serviceAddress(const QString& host, const QString& folder, const QString& path)
{
    // For example, host "h/", folder "/f/" and path "p" give "h/f/p", and an empty folder gives
    // "h/p".
    QString address = host.trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    QString middle = folder.trimmed();
    while (middle.startsWith(u'/'))
        middle.remove(0, 1);
    while (middle.endsWith(u'/'))
        middle.chop(1);
    if (!middle.isEmpty())
        address += u'/' + middle;
    // path gets a leading slash only when it lacks one; slashes inside path are left as they are.
    return address + (path.startsWith(u'/') ? path : u'/' + path);
}
