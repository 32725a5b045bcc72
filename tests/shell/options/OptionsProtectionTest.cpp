// Password protection in the Options dialog over real files: which "Key" group shows, what the close
// step refuses and says, the vault re-encrypted with the new password, and the database stored
// encrypted by the program's own close step.
#include "NamedCase.h"
#include "OptionsTestSupport.h"
#include "protection/DatabaseAtRest.h"
#include "protection/EncryptedFile.h"
#include "protection/StrongFormat.h"
#include "protection/VaultStore.h"
#include "protection/ui/ProtectionSection.h"

#include <QFile>

namespace {

// Turns a UTF-8 literal into the key type the protection code takes.
SecretBytes secret(const char* text)
{
    return SecretBytes::fromPassword(QString::fromUtf8(text));
}

// True only when the file's password check succeeds with this password.
bool opensWith(const QString& file, const char* password)
{
    return EncryptedFile::checkPassword(file, secret(password)).ok();
}

// Adds a way to create a vault file whose password this run does not hold.
class OptionsProtection : public OptionsFixture
{
protected:
    // A vault file of a password, as an earlier run left it; the password is not known in this run.
    void makeVault(const char* password)
    {
        VaultStore store(paths.vaultEncryptedFile, paths.vaultPlainFile);
        // Re-encrypting with the same old and new password is how a vault file is created here;
        // the assert after it requires that the file exists.
        ASSERT_TRUE(store.reencrypt(secret(password), secret(password)).ok());
        ASSERT_TRUE(QFile::exists(paths.vaultEncryptedFile));
        // Closing the vault drops the password it holds, so the dialog has to learn the password
        // again just as it would after a restart.
        ProtectionSection::vault().close();
    }
};

} // namespace

// Each row gives a Situation of four flags, in aggregate order, and the one Key group it must
// produce.
struct GroupCase : NamedCase
{
    KeyGroups::Situation situation;
    KeyGroup expected;
};

class KeyGroupChoice : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(KeyGroupChoice, ExactlyTheGroupTheSituationCallsFor)
{
    EXPECT_EQ(KeyGroups::choose(GetParam().situation), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, KeyGroupChoice,
    ::testing::Values(GroupCase{{"Unchecked"}, {false, true, true, true}, KeyGroup::Explanation},
                      GroupCase{{"PasswordKnown"}, {true, true, true, true}, KeyGroup::PasswordKnown},
                      GroupCase{{"NoVaultFile"}, {true, false, false, true}, KeyGroup::NewPassword},
                      GroupCase{{"VaultSwitchedOff"}, {true, false, true, false}, KeyGroup::NewPassword},
                      GroupCase{{"ExistingVault"}, {true, false, true, true}, KeyGroup::VaultPassword}),
    CaseName());

// The note appears only when the user turns protection on while a password is already known, not
// when the dialog opens with protection on.
TEST_F(OptionsProtection, TheAlreadyTypedNoteFollowsOnlyTheUsersOwnClick)
{
    AccessPassword::instance().set(secret("known"));
    Settings::instance().useEncryption = true;
    auto shownChecked = open();
    EXPECT_EQ(shownChecked->keyGroup(), KeyGroup::PasswordKnown);
    EXPECT_FALSE(shownChecked->alreadyTypedShown());

    Settings::instance().useEncryption = false;
    auto clicked = open();
    EXPECT_EQ(clicked->keyGroup(), KeyGroup::Explanation);
    clicked->setProtection(true);
    EXPECT_EQ(clicked->keyGroup(), KeyGroup::PasswordKnown);
    EXPECT_TRUE(clicked->alreadyTypedShown());
    // Choosing to change the password swaps the known-password group for the new-password group.
    clicked->changePassword();
    EXPECT_EQ(clicked->keyGroup(), KeyGroup::NewPassword);
}

struct RefusalCase : NamedCase
{
    // When null, no vault file is made before the dialog opens.
    const char* vault; // the password of an existing vault file; nullptr: no vault
    const char* typedNew;
    const char* typedConfirm;
    const char* typedVault;
    // Each case expects at most one message, either this information or the error below; an empty
    // string means no message of that kind.
    QString information; // told as information
    QString error;       // told as an error
    // The group the verdict sends keyboard focus to.
    KeyGroup focus;
};

class OptionsPasswordRefusals : public OptionsProtection, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(OptionsPasswordRefusals, TheDialogStaysOpenSaysWhyAndStoresNothing)
{
    const RefusalCase& c = GetParam();
    if (c.vault)
        makeVault(c.vault);
    // Snapshot of the vault bytes, or an empty array when there is no file, so that the final
    // comparison covers both kinds of case.
    const QByteArray vaultBefore = [&] {
        QFile f(paths.vaultEncryptedFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto rules = open();
    // An unrelated change that a refused close must not store either; the test later checks that
    // roundAmounts keeps its default of 2.
    rules->setRoundAmounts(3);
    rules->setProtection(true);
    rules->newPassword = QString::fromUtf8(c.typedNew);
    rules->confirmPassword = QString::fromUtf8(c.typedConfirm);
    rules->vaultPassword = QString::fromUtf8(c.typedVault);

    // close(true) is the OK path; the refusal keeps the dialog open on the Database page.
    const OptionsRules::Verdict verdict = rules->close(true);
    EXPECT_FALSE(verdict.close);
    EXPECT_EQ(verdict.page, OptionsPage::Database);
    EXPECT_EQ(verdict.focus, c.focus);
    EXPECT_EQ(shown, c.information.isEmpty() ? QStringList() : QStringList{c.information});
    EXPECT_EQ(shownErrors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
    // A refused close wipes all three typed password fields, whatever the reason.
    EXPECT_TRUE(rules->newPassword.isEmpty() && rules->confirmPassword.isEmpty() && rules->vaultPassword.isEmpty());
    EXPECT_FALSE(Settings::instance().useEncryption);
    EXPECT_EQ(Settings::instance().roundAmounts, 2);
    EXPECT_FALSE(AccessPassword::instance().isSet());
    QFile after(paths.vaultEncryptedFile);
    // The vault file must be byte-for-byte what it was, or still absent.
    EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), vaultBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsPasswordRefusals,
    ::testing::Values(
        RefusalCase{{"Mismatch"}, nullptr, "abc", "abd", "", KeyGroups::mismatch(), {}, KeyGroup::NewPassword},
        RefusalCase{{"EmptyNew"}, nullptr, "", "", "", {}, KeyGroups::emptyNewPassword(), KeyGroup::NewPassword},
        RefusalCase{{"EmptyVault"}, "right", "", "", "", {}, KeyGroups::emptyVaultPassword(), KeyGroup::VaultPassword},
        RefusalCase{{"WrongVault"}, "right", "", "", "wrong", QStringLiteral("Incorrect username or password!"), {},
                    KeyGroup::VaultPassword}),
    CaseName());

TEST_F(OptionsProtection, ANewPasswordTypedTwiceProtectsTheDatabaseAtTheNextClose)
{
    auto rules = open();
    rules->setProtection(true);
    ASSERT_EQ(rules->keyGroup(), KeyGroup::NewPassword);
    // The euro sign puts bytes beyond ASCII into the password, so the key derivation must agree on
    // its encoding on both sides.
    rules->newPassword = rules->confirmPassword = QStringLiteral("s3cret €");
    // Both steps run here: okClicked and then close(true).
    ASSERT_TRUE(rules->okClicked());
    ASSERT_TRUE(rules->close(true).close);

    EXPECT_TRUE(Settings::instance().useEncryption);
    EXPECT_TRUE(AccessPassword::instance().isSet());
    // The vault is re-encrypted with the new password as soon as the dialog closes, before any
    // database step.
    EXPECT_TRUE(opensWith(paths.vaultEncryptedFile, "s3cret €"));

    // The program's close: the engine lets go, then protection's own at-rest step runs.
    module->close();
    // The test database is copied into the program's database location, because that is where the
    // at-rest step looks.
    ASSERT_TRUE(QFile::copy(path, paths.databaseFile));
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // Kept so the decrypted result can be compared byte for byte.
    const QByteArray original = plain.readAll();
    ProtectionSection::bringToRest();

    EXPECT_FALSE(QFile::exists(paths.databaseFile));
    ASSERT_TRUE(QFile::exists(paths.encryptedDatabaseFile));
    // A prefix of the password must not open the file.
    EXPECT_FALSE(opensWith(paths.encryptedDatabaseFile, "s3cret"));
    const QString back = dir.file(QStringLiteral("back.mdb"));
    ASSERT_TRUE(EncryptedFile::decryptFile(paths.encryptedDatabaseFile, back, secret("s3cret €")).ok());
    QFile decrypted(back);
    ASSERT_TRUE(decrypted.open(QIODevice::ReadOnly));
    EXPECT_EQ(decrypted.readAll(), original);
}

TEST_F(OptionsProtection, TheExistingVaultPasswordBecomesTheAccessPassword)
{
    makeVault("right");
    auto rules = open();
    rules->setProtection(true);
    ASSERT_EQ(rules->keyGroup(), KeyGroup::VaultPassword);
    rules->vaultPassword = QStringLiteral("right");
    // No new password is typed: the typed vault password alone lets the dialog close and becomes
    // the access password.
    ASSERT_TRUE(rules->close(true).close);
    EXPECT_TRUE(Settings::instance().useEncryption);
    EXPECT_EQ(AccessPassword::instance().value(), secret("right"));
    EXPECT_TRUE(opensWith(paths.vaultEncryptedFile, "right"));
}

TEST_F(OptionsProtection, ChangingThePasswordReencryptsTheVaultAtOnce)
{
    makeVault("old");
    AccessPassword::instance().set(secret("old"));
    Settings::instance().useEncryption = true;
    auto rules = open();
    ASSERT_EQ(rules->keyGroup(), KeyGroup::PasswordKnown);
    rules->changePassword();
    rules->newPassword = rules->confirmPassword = QStringLiteral("new");
    // The vault is re-encrypted with the new password at this close, and the old password stops
    // opening it.
    ASSERT_TRUE(rules->close(true).close);
    EXPECT_TRUE(opensWith(paths.vaultEncryptedFile, "new"));
    EXPECT_FALSE(opensWith(paths.vaultEncryptedFile, "old"));
    EXPECT_EQ(AccessPassword::instance().value(), secret("new"));
}

TEST_F(OptionsProtection, ForgettingThePasswordDeletesTheVaultOnlyOnYes)
{
    makeVault("lost");
    auto rules = open();
    rules->setProtection(true);
    ASSERT_EQ(rules->keyGroup(), KeyGroup::VaultPassword);

    // The confirm stub returns this value, so the first call sees No.
    answer = false;
    EXPECT_FALSE(rules->forgotPassword());
    EXPECT_TRUE(QFile::exists(paths.vaultEncryptedFile));
    // The question is asked once, and No leaves the vault file in place.
    EXPECT_EQ(asked, QStringList{KeyGroups::forgotQuestion()});

    answer = true;
    // Yes deletes the vault file and switches to the new-password group.
    EXPECT_TRUE(rules->forgotPassword());
    EXPECT_FALSE(QFile::exists(paths.vaultEncryptedFile));
    EXPECT_EQ(rules->keyGroup(), KeyGroup::NewPassword); // a new vault takes a new password
}

TEST_F(OptionsProtection, TheStrongFormatIsAChoiceThatIsSavedAndUsedForTheVault)
{
    auto rules = open();
    rules->setProtection(true);
    rules->values().strongEncryption = true;
    rules->newPassword = rules->confirmPassword = QStringLiteral("strong one");
    ASSERT_TRUE(rules->close(true).close);
    EXPECT_TRUE(Settings::instance().strongEncryption);
    QFile vault(paths.vaultEncryptedFile);
    ASSERT_TRUE(vault.open(QIODevice::ReadOnly));
    // The vault's leading 64 bytes are enough for StrongFormat to recognise the format.
    EXPECT_TRUE(StrongFormat::isStrong(vault.read(64)));

    const QString file = dir.file(QStringLiteral("Tallicor.ini"));
    ASSERT_TRUE(Settings::instance().save(file));
    // A fresh Settings loaded from the saved file shows that the choice persists across a restart.
    Settings restarted;
    ASSERT_TRUE(restarted.load(file, false, paths));
    EXPECT_TRUE(restarted.strongEncryption);
}
