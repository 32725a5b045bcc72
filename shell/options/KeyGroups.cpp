/*
 * Decides which of the four password-protection groups the Options dialog shows, and supplies the
 * fixed texts for those groups and for the close step's refusals. choose depends only on the
 * Situation passed in, so the caller builds a new Situation whenever the protection box, the vault
 * switch or the password and vault-file answers may have changed. The text functions keep no state
 * and return the same string on every call.
 */
#include "shell/options/KeyGroups.h"

namespace KeyGroups {

// The tests run in priority order: an unchecked box decides first, then a known password, then a
// missing or disabled vault. VaultPassword appears only when protection is checked, no password is
// known, and an enabled vault file exists. Example: checked, not known, file present, vault
// disabled gives NewPassword.
KeyGroup choose(const Situation& s)
{
    if (!s.protectionChecked)
        return KeyGroup::Explanation;
    if (s.passwordKnown)
        return KeyGroup::PasswordKnown;
    if (!s.vaultFileExists || !s.vaultEnabled)
        return KeyGroup::NewPassword;
    return KeyGroup::VaultPassword;
}

QString explanation()
{
    return QStringLiteral(
        "You can protect your local database with a password. \r\nYou will have to sign in before you can open the "
        "app. \r\nDatabase file will be encrypted using password as the key. \r\n\r\nThis password is not stored "
        "within Tallicor or Windows.\r\nPassword cannot be restored if lost.");
}

QString passwordKnownText()
{
    return QStringLiteral("Password works for both \r\napplication access and Password Vault.");
}

QString alreadyTypedText()
{
    return QStringLiteral("Vault access password has already been typed in.\r\nNo action is required at this point.");
}

QString vaultPasswordText()
{
    return QStringLiteral(
        "Type your Password Vault access password. \r\nThe same password will be used for both \r\nPassword Vault and "
        "application access.");
}

QString forgotQuestion()
{
    // Asked as a Yes/No question by OptionsRules::forgotPassword, where only a Yes leads to the
    // vault file being deleted.
    return QStringLiteral(
        "If you don't remember your Password Vault access password - you cannot restore it.\n\rAccess password is not "
        "stored within the application.\n\rYou can only delete all passwords stored in the Vault and create a new "
        "Vault using new password.\n\r\n\rNote: Transactions and all other non-Vault data will stay intact.\n\r\n\r"
        "Caution: clicking Yes button will delete all passwords stored in the Password Vault.\n\rThis action cannot "
        "be undone.\n\rDo you want to continue?");
}

QString changeLink()
{
    return QStringLiteral("Change access password");
}

QString forgotLink()
{
    return QStringLiteral("Forgot access password?");
}

QString mismatch()
{
    return QStringLiteral("Passwords don't match. Type it again.");
}

QString emptyNewPassword()
{
    return QStringLiteral("Please enter valid password or uncheck 'Password protection' checkbox");
}

QString emptyVaultPassword()
{
    return QStringLiteral("Please enter Vault password or uncheck 'Password protection' checkbox");
}

} // namespace KeyGroups
