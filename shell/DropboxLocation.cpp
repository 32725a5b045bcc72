/*
 * Finds the program's folder inside the Dropbox shared folder by reading the client's info.json
 * with nlohmann::json in non-throwing mode. readInfo extracts the "personal" path and host.
 * detectProgramFolder tries two candidate file locations in turn and appends "Tallicor" to the
 * path it gets.
 */
#include "shell/DropboxLocation.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

namespace {

constexpr qint64 kMaxInfoSize = 1024 * 1024;

QString textMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

DropboxLocation::Personal DropboxLocation::readInfo(const QString& infoJsonPath)
{
    QFile file(infoJsonPath);
    // The size is checked before anything is read, so only files of at most 1 MiB are loaded into
    // memory. A missing file fails to open and gives an empty result.
    if (file.size() > kMaxInfoSize || !file.open(QIODevice::ReadOnly))
        return {};
    // With exceptions off, bad JSON comes back marked as discarded instead of throwing, and the
    // next check turns that into an empty result.
    const nlohmann::json info = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (info.is_discarded() || !info.is_object())
        return {};
    const auto personal = info.find("personal");
    if (personal == info.end() || !personal->is_object())
        return {};
    Personal result{textMember(*personal, "path"), textMember(*personal, "host")};
    // A folder of the file system only: Qt also counts ":name" (its own resources) as absolute.
    if (!result.path.startsWith(u'/') || !QDir::isAbsolutePath(result.path))
        result.path.clear();
    return result;
}

QString DropboxLocation::detectProgramFolder(const QString& appDataPath, const QString& userProfilePath)
{
    const QString candidates[] = {
        appDataPath + QStringLiteral("/Dropbox/info.json"),
        userProfilePath + QStringLiteral("/Local Settings/Application Data/Dropbox/info.json"),
    };
    for (const QString& candidate : candidates) {
        if (!QFile::exists(candidate))
            continue;
        const QString path = readInfo(candidate).path;
        // The first candidate file that exists decides: if it gives no usable path, the second
        // candidate is not tried.
        return path.isEmpty() ? QString() : QDir::cleanPath(path + QStringLiteral("/Tallicor"));
    }
    return {};
}
