#pragma once
#include <QString>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
class FbException;
class IStatus;
} // namespace Firebird

class DbError;

// Access to the client library's master interface, and the process environment it needs.
class FirebirdClient
{
public:
    // Points the embedded engine at the program's own configuration folder (when present beside
    // the program, whatever FIREBIRD held before) and at a per-user lock folder. Must run before
    // the first attach.
    static void prepareEnvironment(const QString& programFolder);

    static Firebird::IMaster* master();
    static Firebird::IProvider* provider();
    static Firebird::IUtil* util();

    // Turns an engine status into our error type (codes, SQLCODE, text).
    static DbError toError(const Firebird::IStatus* status);
    static DbError toError(const Firebird::FbException& e);

    // The per-user lock folder chosen by prepareEnvironment.
    static QString lockFolder();
};
