/*
 * Builds a sample password vault tree and a filled notes sheet in memory, then writes both into
 * the given folder. The vault is serialized to XML and encrypted to a file under a key made from a
 * fixed password, and the notes sheet is saved as a separate file. The first failure is reported
 * on stderr and ends the run with false. If the notes file fails, the vault file has already been
 * written.
 */
#include "DemoVault.h"

#include "protection/EncryptedFile.h"
#include "protection/NotesFile.h"
#include "protection/VaultDocument.h"

#include <QDir>
#include <cstdio>

namespace {

// One loose record sits at the root, followed by three folders, with Retirement nested inside
// Banks. Some values carry XML-special characters and a CRLF line break.
VaultFolder demoVault()
{
    VaultFolder vault;
    vault.records.push_back({"Home Wi-Fi", "household", "maple-river-42", "Router in the hall cupboard", "", ""});
    VaultFolder banks{"Banks", {}, {}};
    banks.records = {
        {"Everyday Checking", "j.sample", "Tr0ut!Lake", "Card PIN is not stored here", "https://bank.example",
         "jordan@example.com"},
        {"Rainy Day Savings", "j.sample", "Cedar#2024", "", "https://bank.example", ""},
        {"Visa Card", "jordan.s", "Pebble*Stone9", "Statement on the 12th\r\nAutopay from checking",
         "https://card.example", "jordan@example.com"},
    };
    VaultFolder retirement{"Retirement", {{"Pension Portal", "JS-448812", "Orchard&Hill7", "", "https://pension.example", ""}}, {}};
    // This must happen before banks is copied into vault.folders below; pushed afterwards, the
    // nested folder would be missing from the copy.
    banks.folders.push_back(retirement);
    VaultFolder utilities{"Utilities", {}, {}};
    utilities.records = {
        {"Electricity", "acct 5512-09", "Volt<Age>3", "", "https://power.example", "home@example.com"},
        {"Water & Sewer", "acct 77120", "Brook'side5", "Bill every two months", "https://water.example", ""},
        {"Mobile Phones", "family plan", "Signal\"Bar2", "", "https://mobile.example", "home@example.com"},
    };
    VaultFolder shopping{"Shopping", {{"Grocery Delivery", "jordan@example.com", "Basket-77", "", "https://grocer.example", ""}}, {}};
    vault.folders = {banks, utilities, shopping};
    return vault;
}

NotesSheet demoNotes()
{
    // Starts from the built-in sheet and fills two blocks, columns 0-1 and 3-4, leaving row 4
    // blank. The sheet must have at least nine rows and five columns.
    NotesSheet sheet = NotesSheet::builtIn();
    const auto put = [&sheet](int row, int column, const char* text) { sheet.rows[std::size_t(row)][column] = QString::fromUtf8(text); };
    put(0, 0, "Home projects");
    put(1, 0, "Paint fence");
    put(1, 1, "450");
    put(2, 0, "New gutters");
    put(2, 1, "1200");
    put(3, 0, "Garden beds");
    put(3, 1, "300");
    put(5, 0, "Renewals");
    put(6, 0, "Car insurance");
    put(6, 1, "March");
    put(7, 0, "Home insurance");
    put(7, 1, "September");
    put(8, 0, "Passports");
    put(8, 1, "2029");
    put(0, 3, "Holiday fund");
    put(1, 3, "Flights");
    put(1, 4, "900");
    put(2, 3, "Hotel");
    put(2, 4, "1100");
    put(3, 3, "Car hire");
    put(3, 4, "350");
    return sheet;
}

} // namespace

bool WriteDemoVaultAndNotes(const QString& folder)
{
    // The vault is written first, so a failure there leaves neither file freshly written, while a
    // notes failure leaves the new vault file in place.
    const QDir dir(folder);
    QByteArray text = VaultXml::write(demoVault());
    const CryptoResult vault = EncryptedFile::encryptToFile(SecretBytes::takeFrom(text), dir.filePath(QStringLiteral("DemoPasswords.enc")),
                                                            SecretBytes::fromPassword(QStringLiteral("demo")));
    if (!vault.ok()) {
        std::fprintf(stderr, "tallicor-mkdemo: %s\n", qPrintable(vault.message));
        return false;
    }
    QString error;
    if (!NotesFile::save(demoNotes(), dir.filePath(QStringLiteral("Demo.dat")), &error)) {
        std::fprintf(stderr, "tallicor-mkdemo: cannot write Demo.dat: %s\n", qPrintable(error));
        return false;
    }
    return true;
}
