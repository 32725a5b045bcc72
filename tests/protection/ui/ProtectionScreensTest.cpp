// The protection screens on a real offscreen application: the password step at start, the notes
// and vault sections over real files, the clipboard that forgets a password.
#include "ProtectionTestFiles.h"
#include "TempDir.h"
#include "protection/AccessPassword.h"
#include "protection/EncryptedFile.h"
#include "protection/NotesFile.h"
#include "protection/VaultStore.h"
#include "protection/ui/LoginForm.h"
#include "protection/ui/NotesFrame.h"
#include "protection/ui/PasswordClipboard.h"
#include "protection/ui/PasswordsFrame.h"
#include "protection/ui/ProtectionSection.h"
#include "protection/ui/VaultRecordsModel.h"
#include "protection/ui/VaultTreeDrops.h"
#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "shell/ui/main/RunCleanup.h"
#include "store/dataset/MemTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QInputDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using ProtectionTestFiles::read;
using ProtectionTestFiles::write;

// Answers the next modal dialog of type T once it is shown.
template <typename T>
void answerNext(std::function<void(T*)> answer)
{
    // A zero-interval timer runs inside the event loop that the modal dialog's exec() spins, so it
    // can act once the dialog is shown. It is parented to qApp so it outlives the caller's scope.
    auto* poller = new QTimer(qApp);
    poller->setInterval(0);
    QObject::connect(poller, &QTimer::timeout, poller, [poller, answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // The timer is stopped before answer runs. If answer opens a further modal dialog, this
        // timer cannot fire again during that dialog's loop.
        poller->stop();
        poller->deleteLater();
        answer(dialog);
    });
    poller->start();
}

// Runs the event loop until the condition holds or two seconds pass.
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed in slices of up to 10 ms until the condition holds or 2000 ms have
    // passed.
    while (!condition() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is checked once more after the timeout, so a change made during the last slice
    // still counts.
    return condition();
}

void type(TLoginForm* dialog, const QString& password)
{
    dialog->passwordEdit()->setText(password);
    dialog->okButton()->click();
}

class ProtectionScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AppPaths::resolve is given the program folder with its user subfolder already in place.
        ASSERT_TRUE(QDir().mkpath(temp.path() + QStringLiteral("/program/user")));
        paths = AppPaths::resolve(temp.path() + QStringLiteral("/program/"), [](const QString&) { return QString(); },
                                  QDate(2026, 12, 16));
        // The paths are installed as the global instance, so the sections under test read and
        // write inside the temporary folder.
        AppPaths::setInstance(paths);
        AccessPassword::instance().clear();
        // confirmDelete is off, so the grid's Delete key asks nothing in the tree-and-keys test.
        Settings::instance().confirmDelete = false;
    }
    void TearDown() override
    {
        // The shared vault and the stored password are cleared so the next test starts from
        // nothing.
        ProtectionSection::vault().close();
        AccessPassword::instance().clear();
    }

    TempDir temp;
    AppPaths paths;
};

TEST_F(ProtectionScreens, StartUpAsksUntilThePasswordOpensVaultAndDatabase)
{
    const SecretBytes right = SecretBytes::fromPassword(QStringLiteral("s\u00e9same \u20ac"));
    write(temp.file("db"), "the database bytes");
    ASSERT_TRUE(EncryptedFile::encryptFile(temp.file("db"), paths.encryptedDatabaseFile, right).ok());
    QByteArray vaultText = "<root><password title=\"Bank\"/></root>";
    ASSERT_TRUE(EncryptedFile::encryptToFile(SecretBytes::takeFrom(vaultText), paths.vaultEncryptedFile, right).ok());
    const QByteArray encrypted = read(paths.encryptedDatabaseFile);

    QString refusal;
    // Answers are queued before askAccessPassword blocks. The first answer types a wrong password,
    // and the message box answer it queues then queues the second login before accepting the box.
    answerNext<TLoginForm>([&](TLoginForm* dialog) {
        answerNext<QMessageBox>([&](QMessageBox* box) {
            refusal = box->text();
            // Nothing changed after the wrong password; the dialog asks again.
            EXPECT_EQ(read(paths.encryptedDatabaseFile), encrypted);
            EXPECT_FALSE(QFileInfo::exists(paths.databaseFile));
            answerNext<TLoginForm>([](TLoginForm* again) {
                EXPECT_TRUE(again->passwordEdit()->text().isEmpty()) << "the field is cleared";
                type(again, QStringLiteral("s\u00e9same \u20ac"));
            });
            box->accept();
        });
        // Typing happens after the message box answer is queued, because the refusal box appears
        // as soon as OK is clicked.
        type(dialog, QStringLiteral("sesame"));
    });
    ASSERT_TRUE(ProtectionSection::askAccessPassword());

    EXPECT_EQ(refusal, QStringLiteral("Incorrect username or password!"));
    // After the right password the database is decrypted to its plain file, the encrypted file is
    // gone, and the password is remembered.
    EXPECT_EQ(read(paths.databaseFile), QByteArray("the database bytes"));
    EXPECT_FALSE(QFileInfo::exists(paths.encryptedDatabaseFile));
    EXPECT_EQ(AccessPassword::instance().value(), right);
}

TEST_F(ProtectionScreens, CancellingThePasswordLeavesEverythingAsItWas)
{
    write(temp.file("db"), "x");
    ASSERT_TRUE(EncryptedFile::encryptFile(temp.file("db"), paths.encryptedDatabaseFile,
                                           SecretBytes::fromPassword(QStringLiteral("p")))
                    .ok());
    // A cancelled dialog leaves no password set and no plain database.
    answerNext<TLoginForm>([](TLoginForm* dialog) { dialog->reject(); });
    EXPECT_FALSE(ProtectionSection::askAccessPassword());
    EXPECT_FALSE(AccessPassword::instance().isSet());
    EXPECT_FALSE(QFileInfo::exists(paths.databaseFile));
}

TEST_F(ProtectionScreens, NotesTypedInC5AreThereAfterLeavingAndComingBack)
{
    NotesStore store(paths.companionDataFile);
    TNotesFrame frame(store);
    frame.activate();
    // The grid always has 100 rows. Row index 4 is the fifth row, and column C is index 2 in
    // valueAt.
    ASSERT_EQ(frame.table()->rowCount(), 100);
    frame.table()->moveTo(4);
    frame.table()->edit();
    frame.table()->setValue(QStringLiteral("C"), QStringLiteral("C5 text"));
    frame.deactivate(); // posts the pending edit and writes the file
    ASSERT_TRUE(QFileInfo::exists(paths.companionDataFile));

    TNotesFrame later(store);
    later.activate();
    EXPECT_EQ(later.table()->valueAt(4, 2).toString(), QStringLiteral("C5 text"));
    later.deactivate();
}

TEST_F(ProtectionScreens, UnreadableNotesFileIsShownAndLeftByteIdentical)
{
    const QByteArray garbage("object Broken: TMemTableDataEh\r\n  Data = ('never closed'\r\n");
    write(paths.companionDataFile, garbage);
    NotesStore store(paths.companionDataFile);
    TNotesFrame frame(store);
    QString shown;
    // Queued before activate, because activate reports the unreadable file in a modal box.
    answerNext<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    frame.activate();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Invalid stream format."))) << shown.toStdString();
    EXPECT_EQ(frame.table()->rowCount(), 0);
    frame.deactivate();
    // The unreadable file shows zero rows, and deactivating must not write those empty rows back
    // over it.
    EXPECT_EQ(read(paths.companionDataFile), garbage);
}

TEST_F(ProtectionScreens, VaultSectionShowsFoldersAndSavesEditsEncrypted)
{
    const SecretBytes key = SecretBytes::fromPassword(QStringLiteral("vault"));
    QByteArray text = "<root><password title=\"Top\"/><group title=\"Banks\"><password title=\"Zeta\" login=\"z\"/>"
                      "<password title=\"alpha\" password=\"a&amp;b\"/><group title=\"Old\"/></group></root>";
    ASSERT_TRUE(EncryptedFile::encryptToFile(SecretBytes::takeFrom(text), paths.vaultEncryptedFile, key).ok());
    VaultStore store(paths.vaultEncryptedFile, paths.vaultPlainFile);
    ASSERT_TRUE(store.open(key).ok());
    // The frame asks for the key through this callback, which returns a reference to key, so key
    // must outlive the frame.
    TPasswordsFrame frame(store, [&key]() -> const SecretBytes& { return key; });
    frame.activate();

    // Only Banks is a top-level folder; Top is a record outside any folder.
    ASSERT_EQ(frame.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(frame.tree()->currentItem()->text(0), QStringLiteral("Banks"));
    ASSERT_EQ(frame.records()->rowCount(), 2) << "the first folder's records, by title";
    // "alpha" sorts before "Zeta" even though 'Z' comes before 'a' in code-point order.
    EXPECT_EQ(frame.records()->index(0, VaultRecordsModel::Title).data().toString(), QStringLiteral("alpha"));
    frame.allPasswords()->setChecked(true);
    // "All Passwords" adds the top-level record: Top, Zeta and alpha make 3.
    EXPECT_EQ(frame.records()->rowCount(), 3);

    frame.workspace().addRecord(frame.selectedFolder(), {"New", "n", "pw", "one\r\ntwo", "", ""});
    // Deactivating saves the workspace to the encrypted vault, which the reader below opens with
    // the same key.
    frame.deactivate();

    VaultStore reader(paths.vaultEncryptedFile, paths.vaultPlainFile);
    ASSERT_TRUE(reader.open(key).ok());
    const VaultFolder saved = reader.take(QDate(2026, 12, 16)).vault;
    ASSERT_EQ(saved.folders.size(), 1u);
    EXPECT_EQ(saved.folders[0].records.size(), 3u);
    EXPECT_EQ(saved.folders[0].records[2].remark, QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(saved.folders[0].folders[0].name, QStringLiteral("Old"));
}

TEST_F(ProtectionScreens, FoldersAndRecordsDroppedOnTheTreeLandWhereTheyWereDroppedAndKeysWork)
{
    const SecretBytes key = SecretBytes::fromPassword(QStringLiteral("vault"));
    QByteArray text = "<root><group title=\"Banks\"><password title=\"Card\" login=\"c\"/><password title=\"Note\"/>"
                      "</group><group title=\"Home\"/><group title=\"Work\"/></root>";
    ASSERT_TRUE(EncryptedFile::encryptToFile(SecretBytes::takeFrom(text), paths.vaultEncryptedFile, key).ok());
    VaultStore store(paths.vaultEncryptedFile, paths.vaultPlainFile);
    ASSERT_TRUE(store.open(key).ok());
    Settings::instance().vaultShowAll = false; // an earlier test may have left "All Passwords" on
    Settings::instance().vaultUseGroups = true;
    TPasswordsFrame frame(store, [&key]() -> const SecretBytes& { return key; });
    frame.resize(900, 500);
    // The frame is shown and exposed so that visualItemRect returns real geometry for the drop
    // points.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.activate();
    QTreeWidget* tree = frame.tree();
    const auto item = [tree](const QString& name) {
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    };
    const auto idOf = [&](const QString& name) { return item(name)->data(0, VaultFolderRole).toInt(); };
    const auto onRow = [&](const QString& name, int x) {
        return QPoint(x, tree->visualItemRect(item(name)).center().y());
    };
    // labelX lies inside Home's label, indentX just left of its row rectangle, besideX near the
    // viewport's right edge, and below 30 pixels under the last row.
    const int labelX = tree->visualItemRect(item("Home")).left() + 6;
    const int indentX = tree->visualItemRect(item("Home")).left() - 4;
    const int besideX = tree->viewport()->width() - 4;
    const QPoint below(labelX, tree->visualItemRect(item("Work")).bottom() + 30);
    ASSERT_GT(indentX, 0) << "top-level rows keep an indent for their branch mark";

    using K = VaultDrop::Kind;
    // A default VaultDrop means no drop. Records have no target in empty space, while a folder
    // dropped there goes last at top level.
    const struct
    {
        const char* where;
        QPoint at;
        VaultDrop folder;
        VaultDrop records;
    } cases[] = {
        {"on the label", onRow("Home", labelX), {K::Into, idOf("Home")}, {K::Into, idOf("Home")}},
        {"on the indent", onRow("Home", indentX), {K::Before, idOf("Home")}, {K::Into, idOf("Home")}},
        {"beside the label", onRow("Home", besideX), {K::Before, idOf("Home")}, {K::Into, idOf("Home")}},
        {"on empty space", below, {K::LastTopLevel, 0}, {}},
        {"outside the tree", QPoint(-5, 5), {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VaultTreeDrops::forFolder(*tree, c.at), c.folder) << c.where;
        EXPECT_EQ(VaultTreeDrops::forRecords(*tree, c.at), c.records) << c.where;
    }

    // A folder dropped on another's label becomes its first child; on itself nothing moves.
    frame.selectFolder(idOf("Work"));
    // Work is dropped on Home's label, becomes its child and stays selected.
    frame.dropFolder(VaultTreeDrops::forFolder(*tree, onRow("Home", labelX)));
    ASSERT_NE(item("Work"), nullptr);
    EXPECT_EQ(item("Work")->parent(), item("Home"));
    EXPECT_EQ(frame.selectedFolder(), idOf("Work"));
    frame.dropFolder(VaultTreeDrops::forFolder(*tree, onRow("Work", tree->visualItemRect(item("Work")).left() + 6)));
    EXPECT_EQ(item("Work")->parent(), item("Home"));
    frame.selectFolder(idOf("Home"));
    // Dropping Home onto its own child Work is refused.
    frame.dropFolder(VaultTreeDrops::forFolder(*tree, onRow("Work", tree->visualItemRect(item("Work")).left() + 6)));
    EXPECT_EQ(item("Home")->parent(), nullptr) << "a folder never moves into its own subfolder";
    frame.selectFolder(idOf("Banks"));
    // The top level was Banks, Home; moving Banks last gives Home, Banks, so Banks sits at index
    // 1.
    frame.dropFolder({K::LastTopLevel, 0});
    EXPECT_EQ(tree->indexOfTopLevelItem(item("Banks")), 1);

    // Records move only when the current one has a login.
    frame.selectFolder(idOf("Banks"));
    ASSERT_EQ(frame.records()->rowCount(), 2);
    // Selects every row whose title matches. The titles here are unique, so one row is picked.
    const auto selectTitle = [&](const QString& title) {
        for (int row = 0; row < frame.records()->rowCount(); ++row)
            if (frame.records()->index(row, VaultRecordsModel::Title).data().toString() == title)
                frame.grid()->selectRow(row);
    };
    selectTitle("Note");
    frame.dropRecords({K::Into, idOf("Home")});
    EXPECT_EQ(frame.records()->rowCount(), 2) << "a record without a login is not dragged";
    selectTitle("Card");
    frame.dropRecords({K::Into, idOf("Home")});
    EXPECT_EQ(frame.records()->rowCount(), 1);
    frame.selectFolder(idOf("Home"));
    ASSERT_EQ(frame.records()->rowCount(), 1);
    EXPECT_EQ(frame.records()->index(0, VaultRecordsModel::Title).data().toString(), QStringLiteral("Card"));

    // Keys of the tree: Insert adds a subfolder, q renames, Delete removes an empty folder.
    answerNext<QInputDialog>([](QInputDialog* dialog) {
        dialog->setTextValue(QStringLiteral("Cars"));
        dialog->accept();
    });
    QTest::keyClick(tree, Qt::Key_Insert);
    ASSERT_NE(item("Cars"), nullptr);
    EXPECT_EQ(item("Cars")->parent(), item("Home"));
    answerNext<QInputDialog>([](QInputDialog* dialog) {
        dialog->setTextValue(QStringLiteral("Vans"));
        dialog->accept();
    });
    QTest::keyClick(tree, Qt::Key_Q);
    EXPECT_EQ(item("Cars"), nullptr);
    ASSERT_NE(item("Vans"), nullptr);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(item("Vans"), nullptr);

    // Keys of the grid: Delete removes the current record (no confirmation asked here).
    frame.selectFolder(idOf("Home"));
    // The grid needs focus so the Delete key goes to it and not to the tree.
    frame.grid()->setFocus();
    frame.grid()->selectRow(0);
    QTest::keyClick(frame.grid(), Qt::Key_Delete);
    EXPECT_EQ(frame.records()->rowCount(), 0);
    frame.deactivate();
}

TEST_F(ProtectionScreens, AFatalErrorDuringAProtectedRunStillEncryptsTheDatabase)
{
    const SecretBytes key = SecretBytes::fromPassword(QStringLiteral("at rest"));
    write(paths.databaseFile, "database written during the run");
    Settings::instance().useEncryption = true;
    AccessPassword::instance().set(key);
    RunCleanup& cleanup = RunCleanup::instance();
    cleanup.reset();
    cleanup.runStarted(QString());
    // The rest step is the work cleanup runs on a fatal error; here it encrypts the database with
    // the stored password.
    cleanup.setRestStep([] { ProtectionSection::bringToRest(); });

    cleanup.afterFatalError();
    // Encryption is switched off again so later tests do not start with it on.
    Settings::instance().useEncryption = false;

    // After the fatal error only the encrypted copy is left, and it decrypts to the bytes written
    // during the run.
    EXPECT_FALSE(QFileInfo::exists(paths.databaseFile));
    SecretBytes back;
    ASSERT_TRUE(EncryptedFile::decryptToBytes(paths.encryptedDatabaseFile, key, back).ok());
    EXPECT_EQ(back.view(), QByteArray("database written during the run"));
}

struct RoleCase
{
    const char* name;
    TLoginForm::Role role;
    bool asksTwice;
};

class LoginFormRoles : public ::testing::TestWithParam<RoleCase>
{
};

// The start-up role asks once; a first vault asks for a new password twice and refuses a blank
// or mismatched one without closing.
TEST_P(LoginFormRoles, ShowTheirFieldsAndRefuseBadInput)
{
    const RoleCase& c = GetParam();
    int checks = 0;
    // The callback counts how often a password reaches the check, which lets the test prove
    // refused entries never get that far.
    TLoginForm dialog(c.role, [&checks](const SecretBytes&) {
        ++checks;
        return true;
    });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Password"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    // isVisible is only meaningful because the dialog was shown above.
    EXPECT_EQ(dialog.confirmEdit()->isVisible(), c.asksTwice);
    EXPECT_EQ(dialog.newPasswordText()->isVisible(), c.asksTwice);
    // make screenshot-style pictures of the dialog when a folder is named for them.
    if (const QByteArray folder = qgetenv("TALLICOR_PICTURES"); !folder.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/login-%1.png").arg(QLatin1String(c.name)));
    if (c.asksTwice) {
        QString shown;
        answerNext<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        dialog.passwordEdit()->setText(QStringLiteral("one"));
        dialog.confirmEdit()->setText(QStringLiteral("two"));
        dialog.okButton()->click();
        EXPECT_EQ(shown, QStringLiteral("Passwords don't match. Type it again."));
        answerNext<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        // Clicking again without typing gives the blank message, so the mismatched entry did not
        // stay in the password field.
        dialog.okButton()->click();
        EXPECT_EQ(shown, QStringLiteral("Please enter valid password. Password cannot be blank."));
        // Neither refusal reached the callback, and the dialog stayed open.
        EXPECT_EQ(checks, 0);
        EXPECT_TRUE(dialog.isVisible());
        // The confirmation is set before the password, so the following click sees two matching
        // fields.
        dialog.confirmEdit()->setText(QStringLiteral("same"));
    }
    dialog.passwordEdit()->setText(QStringLiteral("same"));
    dialog.okButton()->click();
    EXPECT_EQ(checks, 1);
    // One accepted check closes the dialog with Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Roles, LoginFormRoles,
                         ::testing::Values(RoleCase{"startup", TLoginForm::Role::StartUp, false},
                                           RoleCase{"new_vault", TLoginForm::Role::NewPassword, true}),
                         [](const ::testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

TEST(PasswordClipboardTest, ForgetsThePasswordUnlessTheClipboardChanged)
{
    PasswordClipboard clipboard(30);
    clipboard.copy(QStringLiteral("secret-1"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("secret-1"));
    // waitUntil gives up after two seconds, so the copied password must be cleared within that
    // time.
    ASSERT_TRUE(waitUntil([&clipboard] { return !clipboard.pending(); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    clipboard.copy(QStringLiteral("secret-2"));
    // The clipboard now holds other text, so the pending clear must leave it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("something the user copied"));
    ASSERT_TRUE(waitUntil([&clipboard] { return !clipboard.pending(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("something the user copied"));
}

} // namespace
