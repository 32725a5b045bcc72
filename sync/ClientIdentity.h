#pragma once
#include <QString>

// This installation's identifier towards the synchronisation service. A new one is written
// into the settings file the moment it exists, so that a run that ends without a normal close
// does not hand the service a second identity next time.
class ClientIdentity
{
public:
    // Writes guid as [Synchronization] "Application GUID" unless the file holds it already.
    static bool persist(const QString& settingsFile, const QString& guid, QString* error = nullptr);
};
