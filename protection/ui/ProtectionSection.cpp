#include "protection/ui/ProtectionSection.h"

#include "protection/AccessPassword.h"
#include "protection/DatabaseAtRest.h"
#include "protection/NotesFile.h"
#include "protection/VaultStore.h"
#include "protection/ui/LoginForm.h"
#include "protection/ui/NotesFrame.h"
#include "protection/ui/PasswordsFrame.h"
#include "shell/AppPaths.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/Win1252.h"
#include "shell/ui/ShellHost.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/DataModule.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace ProtectionSection {

namespace {

// The password given on standard input for an unattended run, and whether the run is one.
std::optional<SecretBytes>& presetPassword()
{
    static std::optional<SecretBytes> preset;
    return preset;
}
bool unattended = false;

// The vault and notes of the database in use: the demo household keeps its own beside the demo
// database, so that nothing done in the demo reaches the user's files.
struct StoreFiles
{
    QString vaultEncrypted;
    QString vaultPlain;
    QString notes;
};

StoreFiles filesInForce()
{
    const AppPaths& paths = AppPaths::instance();
    if (ProcessState::instance().demoMode)
        return {paths.dataFolder + QStringLiteral("DemoPasswords.enc"), paths.dataFolder + QStringLiteral("DemoPasswords.xml"),
                paths.dataFolder + QStringLiteral("Demo.dat")};
    return {paths.vaultEncryptedFile, paths.vaultPlainFile, paths.companionDataFile};
}

// The demo vault is shipped under a password everybody knows.
const SecretBytes& demoPassword()
{
    static const SecretBytes password = SecretBytes::fromPassword(QStringLiteral("demo"));
    return password;
}

const SecretBytes& passwordInForce()
{
    return ProcessState::instance().demoMode ? demoPassword() : AccessPassword::instance().value();
}

// A refusal: a message box, or in an unattended run (nobody to close a box) standard error.
void tell(const QString& text)
{
    if (unattended)
        std::fprintf(stderr, "tallicor: %s\n", qPrintable(text));
    else
        ShowInformationMessage(text);
}

QWidget* mainWindow()
{
    ShellHost* host = ShellHost::instance();
    return host ? host->window() : nullptr;
}

// Opens the vault with password; a failure (a wrong password) has been shown.
bool openVaultWith(const SecretBytes& password)
{
    const CryptoResult opened = vault().open(password);
    if (!opened.ok()) {
        tell(opened.message);
        return false;
    }
    return true;
}

} // namespace

// Made for the files in force: the data folder of the paths (tests start runs in several
// folders) and the database open. The object stays the same, since the sections hold it; only
// its files change (an open vault's text is dropped with them).
VaultStore& vault()
{
    static std::unique_ptr<VaultStore> store;
    const StoreFiles files = filesInForce();
    // The file format follows the setting from the store's making on; the Options dialog changes
    // it on the store itself when the choice changes.
    if (!store) {
        store = std::make_unique<VaultStore>(files.vaultEncrypted, files.vaultPlain);
        store->setStrongFormat(Settings::instance().strongEncryption);
    } else if (store->encryptedFile() != files.vaultEncrypted) {
        *store = VaultStore(files.vaultEncrypted, files.vaultPlain);
        store->setStrongFormat(Settings::instance().strongEncryption);
    }
    return *store;
}

NotesStore& notes()
{
    static std::unique_ptr<NotesStore> store;
    const StoreFiles files = filesInForce();
    if (!store)
        store = std::make_unique<NotesStore>(files.notes);
    else if (store->path() != files.notes)
        *store = NotesStore(files.notes);
    return *store;
}

void followDatabase()
{
    vault();
    notes();
}

void usePasswordFromStandardInput(bool quiet)
{
    QByteArray line;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        line.append(char(c));
    if (line.endsWith('\r'))
        line.chop(1);
    QString text = Win1252::decodeDeliberately(line);
    SecretBytes::takeFrom(line);
    presetPassword() = SecretBytes::fromPassword(text);
    unattended = quiet;
    text.fill(QChar(u'\0'));
}

bool askAccessPassword()
{
    const AppPaths& paths = AppPaths::instance();
    const ProtectedFiles files = ProtectedFiles::from(paths);
    const auto check = [&](const SecretBytes& password) {
        AccessPassword::instance().clear();
        if (!openVaultWith(password))
            return false;
        const DatabaseAtRest::UnlockResult unlocked = DatabaseAtRest::unlock(files, password, paths.today);
        if (!unlocked.ok()) {
            vault().close();
            tell(unlocked.crypto.message);
            return false;
        }
        if (!unlocked.notices.isEmpty())
            tell(unlocked.notices.join(QStringLiteral("\r\n")));
        AccessPassword::instance().set(password);
        return true;
    };
    if (presetPassword()) {
        const bool opened = check(*presetPassword());
        presetPassword().reset();
        return opened;
    }
    TLoginForm dialog(TLoginForm::Role::StartUp, check);
    return dialog.exec() == QDialog::Accepted;
}

void bringToRest()
{
    const Tdm* module = dm();
    DatabaseAtRest::CloseOptions options;
    options.useEncryption = Settings::instance().useEncryption;
    options.strongFormat = Settings::instance().strongEncryption;
    options.databaseClosed = !module || !module->isOpen();
    const QStringList problems = DatabaseAtRest::bringToRest(ProtectedFiles::from(AppPaths::instance()), options,
                                                             AccessPassword::instance().value());
    if (!problems.isEmpty())
        ShowErrorMessage(problems.join(QStringLiteral("\r\n\r\n")));
}

bool openVault()
{
    if (ProcessState::instance().demoMode)
        return openVaultWith(demoPassword());
    AccessPassword& access = AccessPassword::instance();
    if (!access.isSet() && presetPassword()) {
        access.set(*presetPassword());
        presetPassword().reset();
    }
    if (access.isSet())
        return openVaultWith(access.value());
    const bool exists = QFileInfo::exists(vault().encryptedFile());
    TLoginForm dialog(exists ? TLoginForm::Role::Vault : TLoginForm::Role::NewPassword,
                      [&access](const SecretBytes& password) {
                          if (!openVaultWith(password))
                              return false;
                          access.set(password);
                          return true;
                      },
                      mainWindow());
    return dialog.exec() == QDialog::Accepted;
}

void install(MainFormHooks& hooks)
{
    hooks.askPassword = &askAccessPassword;
    hooks.bringToRestState = &bringToRest;
    hooks.openPasswordVault = &openVault;
    SectionCatalog::setFactory(TNotesFrame::FrameId,
                               [](QWidget* parent) -> TChildFrame* { return new TNotesFrame(notes(), parent); });
    SectionCatalog::setFactory(TPasswordsFrame::FrameId, [](QWidget* parent) -> TChildFrame* {
        return new TPasswordsFrame(
            vault(), []() -> const SecretBytes& { return passwordInForce(); }, &openVault, parent);
    });
}

} // namespace ProtectionSection
