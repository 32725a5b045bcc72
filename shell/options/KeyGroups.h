#pragma once
#include <QString>

// The four alternative "Key" groups of the password-protection box: exactly one is visible.
enum class KeyGroup {
    Explanation = 0,   // box unchecked: what protection means
    NewPassword = 1,   // a new password typed twice
    PasswordKnown = 2, // the access password of this run serves; it may be changed
    VaultPassword = 3, // the existing vault's password becomes the access password
};

namespace KeyGroups {

struct Situation
{
    bool protectionChecked = false;
    bool passwordKnown = false;    // typed at start or for the vault in this run
    bool vaultFileExists = false;  // "Passwords.enc"
    bool vaultEnabled = true;      // "Show Passwords"
};
KeyGroup choose(const Situation& situation);

// The texts of the groups, exactly as shown.
QString explanation();
QString passwordKnownText();
QString alreadyTypedText(); // group 2 reached by the user's own click
QString vaultPasswordText();
QString forgotQuestion();
QString changeLink();
QString forgotLink();

// The close step's refusals.
QString mismatch();
QString emptyNewPassword();
QString emptyVaultPassword();

} // namespace KeyGroups
