#pragma once
#include <QString>
#include <optional>

// The password digest the service knows a user by: SHA-1 over the password's Windows-1252
// bytes, as 40 lower-case hexadecimal digits. The password itself never leaves the program.
class SyncDigest
{
public:
    // Empty when the password holds a character Windows-1252 cannot write: hashing a
    // substitute would sign in with a different password than the one typed.
    static std::optional<QString> of(const QString& password);
    // Exactly 40 lower-case hexadecimal digits.
    static bool looksValid(const QString& digest);
};
