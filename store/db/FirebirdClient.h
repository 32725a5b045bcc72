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

    // Ends the embedded engine: its attachments are closed and its threads stopped, so that a
    // process that attached leaves nothing of the engine running at its exit (call last).
    static void shutdown();

    // The per-user lock folder chosen by prepareEnvironment.
    static QString lockFolder();
};
