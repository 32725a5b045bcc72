/*
 * Runs a scripted session for tests. prepare reads the session file into an ordered list of steps
 * and a report path, and starts a 20 ms timer that answers any modal window and logs it.
 * runAfterShow queues one pass after the window is shown: it reports the data's state, runs each
 * step in file order, then closes the window without asking. The steps act through the program's
 * own objects, that is the statement import store and the notes and vault sections of the main
 * window. Each result, box, dialog and error is appended to the report file as one compact JSON
 * line.
 */
#include "UnattendedSession.h"

#include "protection/NotesFile.h"
#include "protection/VaultStore.h"
#include "protection/VaultWorkspace.h"
#include "protection/ui/NotesFrame.h"
#include "protection/ui/PasswordsFrame.h"
#include "protection/ui/ProtectionSection.h"
#include "shell/Settings.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/dataset/MemTable.h"
#include "store/DataModule.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "transactions/import/StatementImport.h"
#include "transactions/import/StatementImportStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <utility>
#include <vector>

namespace UnattendedSession {

namespace {

std::vector<std::pair<QString, QString>>& steps()
{
    static std::vector<std::pair<QString, QString>> list;
    return list;
}

QString& reportFile()
{
    static QString file;
    return file;
}

// One JSON object a line, appended at once, so that what came before a kill is kept.
void report(const QJsonObject& line)
{
    if (reportFile().isEmpty())
        return;
    // The file is opened and closed for each line, so each line is written out before the next
    // step starts.
    QFile file(reportFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

// Answers whatever modal window is up: a message box by its default button, a dialog by cancel.
void answerModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        static const char* const icons[] = {"none", "information", "warning", "critical", "question"};
        const int icon = int(box->icon());
        // Icon values 0 to 4 map to the names in order; any other value is reported as "none".
        report({{"kind", "box"}, {"icon", icons[icon >= 0 && icon <= 4 ? icon : 0]}, {"text", box->text()}});
        // A box with no default button is clicked through its escape button, and one with neither
        // is finished with result 0.
        if (QAbstractButton* button = box->defaultButton())
            button->click();
        else if (QAbstractButton* escape = box->escapeButton())
            escape->click();
        else
            box->done(0);
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        report({{"kind", "dialog"}, {"class", QString::fromLatin1(dialog->metaObject()->className())},
                {"title", dialog->windowTitle()}});
        // Any other dialog is rejected; a modal widget that is neither a box nor a dialog is left
        // alone.
        dialog->reject();
    }
}

void collectTitles(const VaultFolder& folder, QJsonArray& titles)
{
    // Depth first: a folder's own titles come before those of its subfolders, each in stored
    // order.
    for (const VaultRecord& record : folder.records)
        titles.append(record.title);
    for (const VaultFolder& child : folder.folders)
        collectTitles(child, titles);
}

// What the data holds: the number of actual rows per date, the notes' first cell, the vault's titles.
void reportState()
{
    QJsonObject state{{"kind", "state"}};
    QJsonObject rows;
    if (Tdm* module = dm(); module && module->isOpen()) {
        DbTransaction tr(module->database(), DbTransaction::Mode::ReadOnly);
        // Only rows whose TRST is '1' are counted, giving one entry per date, keyed by the date's
        // ISO text.
        DbStatement st(tr, QStringLiteral("SELECT TRDATE, COUNT(*) FROM TRANSACTIONS WHERE TRST = '1' GROUP BY TRDATE"));
        auto cursor = st.open();
        while (cursor->fetch())
            rows.insert(cursor->value(0).toDate().toString(Qt::ISODate), cursor->value(1).toInt());
        cursor->close();
        tr.commit();
    }
    state.insert("rows", rows);
    const NotesFile::ReadResult notes = ProtectionSection::notes().open();
    state.insert("notesReadable", notes.ok);
    // The note is empty when the notes cannot be read, hold no rows or the first row has no cell.
    state.insert("note", notes.ok && !notes.sheet.rows.empty() && !notes.sheet.rows.front().isEmpty()
                             ? notes.sheet.rows.front().front()
                             : QString());
    QJsonArray titles;
    // Titles are listed only when the vault opens; otherwise the list stays empty.
    if (ProtectionSection::openVault())
        collectTitles(ProtectionSection::vault().take(QDate::currentDate()).vault, titles);
    state.insert("vault", titles);
    report(state);
}

void importStatement(const QString& file, const QString& accountName)
{
    Tdm* module = dm();
    if (!module || !module->isOpen())
        return report({{"kind", "error"}, {"text", "import: no database"}});
    StatementImportStore store(module->database());
    const auto account = store.accountByName(accountName);
    // The account name comes from the latest account= line before this import; with none yet it is
    // empty and the lookup fails.
    if (!account)
        return report({{"kind", "error"}, {"text", "import: no account " + accountName}});
    ImportSettings settings = store.loadSettings(account->id);
    // Without stored settings for the account, the file is read as having headers.
    if (!settings.stored)
        settings.headers = true;
    StatementImport::Options options;
    // The threshold is held in cents, rounded half away from zero: 0.125 becomes 12.5 and then 13.
    options.thresholdCents = std::llround(Settings::instance().statementAmountThreshold * 100.0);
    options.allowNewCategories = Settings::instance().allowNewBudgetCategories;
    StatementImport run(store, *account);
    if (!run.load(file, settings, options))
        return report({{"kind", "error"}, {"text", "import: " + run.error()}});
    const ImportOutcome outcome = run.import(options.allowNewCategories, false);
    // Balances are recalculated only when at least one row was imported; the count is reported
    // either way, 0 included.
    if (outcome.imported > 0)
        store.recalculateBalances();
    report({{"kind", "imported"}, {"rows", outcome.imported}});
}

// The user's way: the notes section shown, its first cell typed, the section left (which saves).
void saveNote(TMainForm& window, const QString& text)
{
    window.showSection(TNotesFrame::FrameId);
    auto* frame = window.findChild<TNotesFrame*>();
    MemTable* sheet = frame ? frame->table() : nullptr;
    // The notes section must really be the active frame, with an active, non-empty sheet;
    // otherwise an error line is written and nothing is typed.
    if (window.activeFrameId() != TNotesFrame::FrameId || !sheet || !sheet->isActive() || sheet->isEmpty())
        return report({{"kind", "error"}, {"text", "notes: the section shows no sheet"}});
    sheet->first();
    sheet->edit();
    // The text goes into the first field of the first row.
    sheet->setValue(sheet->fields().front().name, text);
    sheet->post();
    window.activateFrame(FrameId::Dummy);
    report({{"kind", "noted"}});
}

// The user's way: the vault section shown, a record added to it, the section left (which saves).
void addVaultRecord(TMainForm& window, const QString& title)
{
    window.showSection(TPasswordsFrame::FrameId);
    auto* frame = window.findChild<TPasswordsFrame*>();
    if (window.activeFrameId() != TPasswordsFrame::FrameId || !frame)
        return report({{"kind", "error"}, {"text", "vault: the section is not shown"}});
    VaultRecord record;
    record.title = title;
    // The record is added at the top level of the section's workspace, holding only its title.
    frame->workspace().addRecord(VaultWorkspace::TopLevel, record);
    window.activateFrame(FrameId::Dummy);
    report({{"kind", "vaulted"}});
}

} // namespace

bool prepare(const QString& sessionFile, QString* error)
{
    QFile file(sessionFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(sessionFile, file.errorString());
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Blank lines, lines without '=' and lines starting with '=' are skipped; the value is
        // everything after the first '=', so note=a=b types "a=b".
        if (line.isEmpty() || equals < 1)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        // A later report= line replaces an earlier one; every other key is kept in file order, and
        // keys that runAfterShow does not know are skipped there.
        if (key == QLatin1String("report"))
            reportFile() = value;
        else
            steps().emplace_back(key, value);
    }
    // The timer is parented to the application, so it keeps answering for the rest of the run,
    // steps or none.
    auto* answering = new QTimer(qApp);
    QObject::connect(answering, &QTimer::timeout, answering, &answerModal);
    answering->start(20);
    return true;
}

void runAfterShow(TMainForm& window)
{
    QPointer<TMainForm> target(&window);
    // A zero timeout runs the pass once the event loop is running again after the show; the
    // QPointer makes the pass do nothing if the window is gone by then.
    QTimer::singleShot(0, &window, [target] {
        if (!target)
            return;
        // The state is reported before any step runs, so the report holds the data as the program
        // started.
        reportState();
        QString account;
        // account= lines only set the account for later import lines; a step that throws is
        // reported under its key, and the remaining steps still run.
        for (const auto& [key, value] : steps()) {
            try {
                if (key == QLatin1String("account"))
                    account = value;
                else if (key == QLatin1String("import"))
                    importStatement(value, account);
                else if (key == QLatin1String("note"))
                    saveNote(*target, value);
                else if (key == QLatin1String("vault"))
                    addVaultRecord(*target, value);
            } catch (const DbError& e) {
                report({{"kind", "error"}, {"text", key + ": " + e.text()}});
            } catch (const std::exception& e) {
                report({{"kind", "error"}, {"text", key + ": " + QString::fromUtf8(e.what())}});
            }
        }
        // Checked again before the close, as at the start of the pass.
        if (target)
            target->closeWithoutQuestion();
    });
}

} // namespace UnattendedSession
