// The vault's XML file: the exact text written, reading it back, and damaged or hostile files.
#include "NamedCase.h"
#include "ProtectionTestFiles.h"
#include "TempDir.h"
#include "protection/VaultDocument.h"
#include "protection/VaultStore.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

QString fixture(const char* name)
{
    // The path joins the test-data folder macro from the build with the vault fixtures subfolder.
    return QStringLiteral(TALLICOR_TEST_DATA "/protection/vault/") + QLatin1String(name);
}

VaultFolder sampleVault()
{
    // Covers every character escaped in attributes (&, <, >, double quote, apostrophe), a CR LF
    // inside a remark, nested and empty folders, and a record outside any folder.
    VaultFolder vault;
    vault.records.push_back({"Top & <only>", "", "", "", "", ""});
    VaultFolder banks{"Banks \"main\"", {{"Savings", "me", "p&ss<'\">", "first line\r\nsecond line", "https://bank", "me@mail"}}, {}};
    VaultFolder cards{"Cards", {{"Visa", "card", "1234", "", "", ""}}, {VaultFolder{"Old", {}, {}}}};
    banks.folders.push_back(cards);
    vault.folders.push_back(banks);
    vault.folders.push_back(VaultFolder{"Empty", {}, {}});
    return vault;
}

TEST(VaultXml, WritesTheLayoutTheWindowsProgramReads)
{
    // Empty attributes are omitted (the Top record has only a title), empty folders self-close, a
    // CR LF in a value becomes &#13;&#10;, and every line ends in CR LF.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<root>\r\n"
        "  <password title=\"Top &amp; &lt;only&gt;\"/>\r\n"
        "  <group title=\"Banks &quot;main&quot;\">\r\n"
        "    <password title=\"Savings\" login=\"me\" password=\"p&amp;ss&lt;&apos;&quot;&gt;\" "
        "remark=\"first line&#13;&#10;second line\" custom1=\"https://bank\" custom2=\"me@mail\"/>\r\n"
        "    <group title=\"Cards\">\r\n"
        "      <password title=\"Visa\" login=\"card\" password=\"1234\"/>\r\n"
        "      <group title=\"Old\"/>\r\n"
        "    </group>\r\n"
        "  </group>\r\n"
        "  <group title=\"Empty\"/>\r\n"
        "</root>\r\n";
    EXPECT_EQ(VaultXml::write(sampleVault()), expected);
}

TEST(VaultXml, RoundTripKeepsFoldersRecordsAndLineBreaks)
{
    VaultFolder back;
    ASSERT_TRUE(VaultXml::read(VaultXml::write(sampleVault()), back).ok());
    EXPECT_EQ(back, sampleVault());
    // Checked on its own because a raw line break inside an XML attribute is normalised to a space
    // when read. Only the character references keep it.
    EXPECT_EQ(back.folders[0].records[0].remark, QStringLiteral("first line\r\nsecond line"));

    VaultFolder unicode;
    // The euro sign, é and a CJK character check that UTF-8 output reads back unchanged.
    unicode.records.push_back({QStringLiteral("\u20ac \u00e9 \u4e2d"), "", "", "", "", ""});
    ASSERT_TRUE(VaultXml::read(VaultXml::write(unicode), back).ok());
    EXPECT_EQ(back, unicode);
}

TEST(VaultXml, ReadsCaseInsensitiveWindows1252AndSkipsOtherElements)
{
    VaultFolder vault;
    // The fixture itself is not shown. The checks expect one folder holding one record and nothing
    // at top level.
    ASSERT_TRUE(VaultXml::read(read(fixture("vault-windows-1252-mixed-case.xml")), vault).ok());
    ASSERT_EQ(vault.folders.size(), 1u);
    EXPECT_EQ(vault.folders[0].name, QStringLiteral("Caf\u00e9"));
    ASSERT_EQ(vault.folders[0].records.size(), 1u);
    EXPECT_EQ(vault.folders[0].records[0].title, QStringLiteral("T\u20ac"));
    EXPECT_EQ(vault.folders[0].records[0].login, QStringLiteral("l"));
    EXPECT_TRUE(vault.records.empty());
}

struct Damaged : NamedCase
{
    QByteArray text;
    VaultXml::ReadStatus status;
};

class VaultXmlDamaged : public ::testing::TestWithParam<Damaged>
{
};

TEST_P(VaultXmlDamaged, IsRefusedWithNothingRead)
{
    VaultFolder vault;
    // The stale record proves that a refused read clears the output instead of leaving earlier
    // content in it.
    vault.records.push_back({"stale", "", "", "", "", ""});
    const VaultXml::ReadResult result = VaultXml::read(GetParam().text, vault);
    EXPECT_EQ(result.status, GetParam().status);
    // Every refusal must carry an error text as well as its status.
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(vault.isEmpty());
}

// A document that declares an external entity is Refused, while structural faults, an empty input,
// a root other than root, and an undefined entity such as &nbsp; are Malformed.
INSTANTIATE_TEST_SUITE_P(
    Cases, VaultXmlDamaged,
    ::testing::Values(Damaged{{"missing_closing_tag"}, read(fixture("vault-missing-close.xml")), VaultXml::ReadStatus::Malformed},
                      Damaged{{"external_entity"}, read(fixture("vault-external-entity.xml")), VaultXml::ReadStatus::Refused},
                      Damaged{{"empty"}, QByteArray(), VaultXml::ReadStatus::Malformed},
                      Damaged{{"other_root"}, "<vault><password title=\"x\"/></vault>", VaultXml::ReadStatus::Malformed},
                      Damaged{{"undefined_entity"}, "<root><password title=\"&nbsp;\"/></root>", VaultXml::ReadStatus::Malformed}),
    CaseName());

TEST(VaultXml, RepairKeepsTextUpToTheClosingTag)
{
    // Text after the closing root tag is dropped.
    EXPECT_EQ(VaultXml::repaired("<root><password title=\"a\"/></root>\0garbage</root>"),
              QByteArray("<root><password title=\"a\"/></root>"));
    // A document whose root never closes gives an empty result, so no structure is invented.
    EXPECT_TRUE(VaultXml::repaired(read(fixture("vault-missing-close.xml"))).isEmpty());
}

struct VaultFolderFiles
{
    TempDir dir;
    // dir is declared before store, and members are initialised in declaration order, so dir
    // exists when store's initialiser calls dir.file().
    VaultStore store{dir.file("Passwords.enc"), dir.file("Passwords.xml")};
};

TEST(VaultStore, AdoptsPlainVaultAndRemovesItAfterAVerifiedEncryptedSave)
{
    VaultFolderFiles files;
    write(files.dir.file("Passwords.xml"), VaultXml::write(sampleVault()));
    const SecretBytes key = SecretBytes::fromPassword(QStringLiteral("vault pw"));
    ASSERT_TRUE(files.store.open(key).ok());
    // The date passed to take() is the one that would appear in a set-aside file name.
    VaultStore::Loaded loaded = files.store.take(QDate(2026, 12, 16));
    EXPECT_EQ(loaded.vault, sampleVault());
    EXPECT_TRUE(QFileInfo::exists(files.dir.file("Passwords.xml"))) << "kept until the encrypted copy exists";

    loaded.vault.folders[1].records.push_back({"New", "n", "", "", "", ""});
    // The plain XML disappears only once the encrypted save has succeeded, leaving Passwords.enc
    // as the sole file.
    ASSERT_TRUE(files.store.save(loaded.vault, key).ok());
    EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files), QStringList({"Passwords.enc"}));

    // A later run opens it with the password only.
    VaultStore again(files.dir.file("Passwords.enc"), files.dir.file("Passwords.xml"));
    const QByteArray encrypted = read(files.dir.file("Passwords.enc"));
    // "Vault pw" differs from the real password only in case. The open is refused, and the store
    // stays closed and leaves the file byte-identical.
    EXPECT_EQ(again.open(SecretBytes::fromPassword(QStringLiteral("Vault pw"))).status,
              CryptoResult::Status::WrongPassword);
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(read(files.dir.file("Passwords.enc")), encrypted);
    ASSERT_TRUE(again.open(key).ok());
    EXPECT_EQ(again.take(QDate(2026, 12, 16)).vault, loaded.vault);
}

TEST(VaultStore, UnrepairableVaultIsKeptAsideAndNeverOverwritten)
{
    VaultFolderFiles files;
    const SecretBytes key = SecretBytes::fromPassword(QStringLiteral("k"));
    QByteArray damaged = read(fixture("vault-missing-close.xml"));
    ASSERT_TRUE(EncryptedFile::encryptToFile(SecretBytes::takeFrom(damaged), files.dir.file("Passwords.enc"), key).ok());
    const QByteArray original = read(files.dir.file("Passwords.enc"));
    // An existing numbered name checks that setting the vault aside neither reuses nor overwrites
    // it.
    write(files.dir.file("Passwords1.enc"), "an earlier damaged vault");

    ASSERT_TRUE(files.store.open(key).ok());
    const VaultStore::Loaded loaded = files.store.take(QDate(2026, 12, 16));
    EXPECT_TRUE(loaded.vault.isEmpty());
    // The damaged vault is set aside and an empty one is loaded, yet saving stays allowed, with
    // one notice to tell the user.
    EXPECT_TRUE(loaded.saveAllowed);
    ASSERT_EQ(loaded.notices.size(), 1);
    // The set-aside name carries the date given to take(), and the original encrypted bytes are
    // kept unchanged.
    EXPECT_EQ(read(files.dir.file("Passwords (set aside 2026-12-16).enc")), original);
    EXPECT_EQ(read(files.dir.file("Passwords1.enc")), QByteArray("an earlier damaged vault"));
    EXPECT_FALSE(QFileInfo::exists(files.dir.file("Passwords.enc")));
}

TEST(VaultStore, TrailingDamageIsCutAndTheRecordsKept)
{
    VaultFolderFiles files;
    const SecretBytes key = SecretBytes::fromPassword(QStringLiteral("k"));
    // The junk after the closing root tag is cut off on reading. All records survive, with one
    // notice, and the encrypted file stays in place.
    QByteArray text = VaultXml::write(sampleVault()) + "\x01\x02 trailing junk <";
    ASSERT_TRUE(EncryptedFile::encryptToFile(SecretBytes::takeFrom(text), files.dir.file("Passwords.enc"), key).ok());
    ASSERT_TRUE(files.store.open(key).ok());
    const VaultStore::Loaded loaded = files.store.take(QDate(2026, 12, 16));
    EXPECT_EQ(loaded.vault, sampleVault());
    EXPECT_EQ(loaded.notices.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(files.dir.file("Passwords.enc")));
}

TEST(VaultStore, PasswordChangeReencryptsTheVault)
{
    VaultFolderFiles files;
    const SecretBytes oldKey = SecretBytes::fromPassword(QStringLiteral("old"));
    const SecretBytes newKey = SecretBytes::fromPassword(QStringLiteral("n\u00e9w"));
    // Open succeeds with no Passwords.enc yet, and the save that follows creates it under the old
    // key.
    ASSERT_TRUE(files.store.open(oldKey).ok());
    VaultStore::Loaded loaded = files.store.take(QDate(2026, 1, 1));
    ASSERT_TRUE(files.store.save(sampleVault(), oldKey).ok());

    VaultStore other(files.dir.file("Passwords.enc"), files.dir.file("Passwords.xml"));
    // A second store that was never opened re-encrypts from the file alone. Afterwards only the
    // new key opens it.
    ASSERT_TRUE(other.reencrypt(oldKey, newKey).ok());
    VaultStore reader(files.dir.file("Passwords.enc"), files.dir.file("Passwords.xml"));
    EXPECT_EQ(reader.open(oldKey).status, CryptoResult::Status::WrongPassword);
    ASSERT_TRUE(reader.open(newKey).ok());
    EXPECT_EQ(reader.take(QDate(2026, 1, 1)).vault, sampleVault());
}

} // namespace

namespace {

TEST(VaultStore, TakingAVaultThatWasNeverOpenedTouchesNoFile)
{
    VaultFolderFiles files;
    write(files.dir.file("Passwords.enc"), "an encrypted vault");
    // take() on a store that was never opened gives an empty vault with saveAllowed false, and the
    // listing shows no file was created, renamed or set aside.
    const VaultStore::Loaded loaded = files.store.take(QDate(2026, 12, 16));
    EXPECT_FALSE(loaded.saveAllowed);
    EXPECT_TRUE(loaded.vault.isEmpty());
    EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files), QStringList({"Passwords.enc"}));
}

} // namespace
