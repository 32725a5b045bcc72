#pragma once
#include <QString>

// The shared folder of the Dropbox desktop client, found through its information file
// "info.json" (object "personal" with "path" and "host").
class DropboxLocation
{
public:
    struct Personal
    {
        QString path;
        QString host;
    };

    // Reads the "personal" entry of an info.json file. A missing, oversized or malformed
    // file, or a path that is not absolute, gives an empty path.
    static Personal readInfo(const QString& infoJsonPath);

    // The program's folder inside the shared folder: "<personal path>/Tallicor", looked up
    // in <appData>/Dropbox/info.json, then in
    // <userProfile>/Local Settings/Application Data/Dropbox/info.json; empty when neither helps.
    static QString detectProgramFolder(const QString& appDataPath, const QString& userProfilePath);
};
