// Long use: the program put together as its entry does, on a database of about 200,000
// transactions, offscreen, worked through every section in turn for many rounds of typical edits
// and switches. Memory must stay flat (the resident size at the end within 10 % of the size after
// the first round) and no file handle or prepared statement may be left behind: the run fails when
// either count grows between the end of the first round and the end.
//
// SOAK_ROUNDS (default 60, about 15 minutes here) sets the number of rounds; SOAK_EVERY_ROUND=1
// prints the figures after every round instead of every tenth (to watch a creep under a profiler).
//
// The same program also times the register chosen from another section on the large household
// (RegisterFirstScreen): until its first screen is painted, and until all its rows are in.
#include "LargeDatabase.h"

#include "ModuleWiring.h"
#include "ProgramSections.h"
#include "budget/ui/BudgetTemplateFrame.h"
#include "protection/ui/LoginForm.h"
#include "shell/AppPaths.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/ProgramApplication.h"
#include "shell/ui/main/ProgramStart.h"
#include "shell/ui/main/RunCleanup.h"
#include "shell/ui/main/SectionCatalog.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/Database.h"
#include "store/db/DbTransaction.h"
#include "store/db/DbStatement.h"
#include "store/db/FirebirdClient.h"
#include "transactions/register/DateWindow.h"
#include "transactions/register/ui/TransactionsFrame.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr double AllowedGrowth = 1.10;
constexpr int DefaultRounds = 60;
bool soakFailed = false; // the process ends non-zero, so that make bench fails with it
// The last day the generated household has actual transactions on.
const QDate LastGeneratedDay(2025, 12, 31);

qint64 residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) / 1024;
}

// What the C heap hands out (not what the process holds): a creep here is memory kept, a creep
// only in the resident size is the engine's page cache or the heap's fragmentation.
qint64 heapInUseKilobytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// The shortest register window that still holds the last weeks of the generated history, so that
// one round reads a few thousand rows rather than all of them.
int shortWindowIndex()
{
    const QDate today = QDate::currentDate();
    for (int index = 0; index < DateWindow::AllIndex; ++index) {
        if (DateWindow::from(index, today) <= LastGeneratedDay.addDays(-7))
            return index;
    }
    return DateWindow::AllIndex;
}

// The user at the keyboard. The access-password dialog is answered as a user answers it (the vault
// asks for a new password the first time and keeps it for the run); an information box is read
// and closed, and counted. Any other window (a warning, an error, a question) is recorded and
// closed: a soak run never expects one, and the run fails with its text.
class SoakUser : public QObject
{
public:
    SoakUser() { qApp->installEventFilter(this); }
    ~SoakUser() override { qApp->removeEventFilter(this); }
    QStringList unexpected;
    int notices = 0;
    int passwordsTyped = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show || !dialog->isModal())
            return QObject::eventFilter(watched, event);
        QPointer<QDialog> target(dialog);
        if (auto* login = qobject_cast<TLoginForm*>(dialog)) {
            ++passwordsTyped;
            QPointer<TLoginForm> form(login);
            QMetaObject::invokeMethod(
                this,
                [this, form] {
                    if (!form)
                        return;
                    form->passwordEdit()->setText(QStringLiteral("soak run"));
                    if (form->confirmEdit())
                        form->confirmEdit()->setText(QStringLiteral("soak run"));
                    static_cast<QDialog*>(form.data())->accept(); // OK: the form checks the password
                    if (form && form->isVisible()) {
                        unexpected << QStringLiteral("the access password was refused");
                        form->reject();
                    }
                },
                Qt::QueuedConnection);
            if (passwordsTyped > 1)
                unexpected << QStringLiteral("the access password was asked for again");
            return QObject::eventFilter(watched, event);
        }
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->icon() == QMessageBox::Information)
            ++notices;
        else
            unexpected << (box ? box->text()
                               : dialog->windowTitle() + QStringLiteral(" (") + QLatin1String(dialog->metaObject()->className())
                                     + QLatin1Char(')'));
        QMetaObject::invokeMethod(
            this,
            [target] {
                if (target)
                    target->reject();
            },
            Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

// What an event loop does between two user actions: pending events, then deferred deletions.
void settle()
{
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A program folder of its own with the large household in its data folder, started as the entry
// starts the program (without the network services: synchronisation and the update check).
class SoakProgram
{
public:
    // The settings a run starts with beyond the common ones (which section, which register view).
    using Tuning = std::function<void(Settings&)>;

    bool start(QString* why, const LargeDatabase::Size& size = LargeDatabase::Soak, const Tuning& tune = {})
    {
        if (!folder_.isValid()) {
            *why = QStringLiteral("no scratch folder");
            return false;
        }
        const QString programFolder = folder_.path() + QStringLiteral("/program/");
        QDir().mkpath(programFolder + QStringLiteral("user"));
        paths_ = AppPaths::resolve(programFolder, [](const QString&) { return QString(); });
        AppPaths::setInstance(paths_);
        if (!QFile::copy(LargeDatabase::path(size), paths_.databaseFile)) {
            *why = QStringLiteral("the large database could not be copied into ") + paths_.databaseFile;
            return false;
        }
        QFile::setPermissions(paths_.databaseFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database::setForcedWrites(paths_.databaseFile, false); // the engine's work, not the disk's flushes

        ProgramStart::loadSettings(paths_);
        Settings& settings = Settings::instance();
        settings.fullScreen = false;
        settings.showTipOfTheDay = false;
        settings.confirmDelete = false;
        settings.initFrame = FrameId::Transactions;
        settings.transactionsFilterDateFrom = shortWindowIndex();
        settings.showWeekSubtotals = false;
        settings.showMonthSubtotals = false;
        if (tune)
            tune(settings);

        hooks_.fatalError = [this](const QString& text) { problems << QStringLiteral("fatal: ") + text; };
        hooks_.exitProcess = [this](int code) { problems << QStringLiteral("exit %1").arg(code); };
        hooks_.confirm = [](const QString&) { return true; };
        installProgramSections(hooks_);
        wireProgramHooks(hooks_);

        form_ = std::make_unique<TMainForm>(hooks_);
        if (!form_->formCreate()) {
            *why = QStringLiteral("the main window was not created");
            return false;
        }
        module_ = std::make_unique<Tdm>();
        wireScreensToDataModule(*module_);
        if (!ProgramStart::openDataModule(*module_, paths_.databaseFile)) {
            *why = QStringLiteral("the data module did not open");
            return false;
        }
        form_->resize(1400, 800);
        form_->show();
        settle();
        return true;
    }

    void stop()
    {
        if (form_)
            form_->closeWithoutQuestion();
        settle();
        form_.reset();
        module_.reset();
        SetProcessExitFunction({});
        RunCleanup::instance().reset();
    }

    TMainForm& form() { return *form_; }
    Tdm& module() { return *module_; }
    QStringList problems;

private:
    QTemporaryDir folder_{QStringLiteral(TALLICOR_BENCH_DIR "/soak-XXXXXX")};
    AppPaths paths_;
    MainFormHooks hooks_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<Tdm> module_;
};

// One round: every section shown in catalogue order (the vault and the notes among them), with the
// typical edits where they belong: in the register a transaction inserted, its amount changed and
// the row deleted, then a column filter set and cleared; in the budget a line moved up and back.
class SoakRound
{
public:
    explicit SoakRound(SoakProgram& program) : program_(program) {}

    // What went wrong in the round (empty when it went as planned).
    QString run(int round)
    {
        for (const SectionInfo& section : SectionCatalog::sections()) {
            if (section.id == FrameId::Dummy)
                continue;
            QElapsedTimer shown;
            shown.start();
            program_.form().showSection(section.id);
            settle();
            sectionMilliseconds[section.id] += shown.elapsed();
            if (program_.form().frame(section.id) == nullptr)
                return QStringLiteral("section %1 has no frame").arg(section.id);
            QString problem;
            if (section.id == FrameId::Transactions) {
                problem = timed("register edits", [&] { return editRegister(round); });
                if (problem.isEmpty())
                    problem = timed("register filter", [&] { return filterRegister(); });
            } else if (section.id == FrameId::BudgetTemplate) {
                problem = timed("budget edit", [&] { return editBudget(); });
            }
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }

    int registerRows = 0;
    std::map<int, qint64> sectionMilliseconds; // time spent showing each section, all rounds
    std::map<std::string, qint64> stepMilliseconds; // and in each kind of edit

private:
    template <typename Step>
    QString timed(const std::string& name, Step&& step)
    {
        QElapsedTimer timer;
        timer.start();
        QString problem = step();
        stepMilliseconds[name] += timer.elapsed();
        return problem;
    }

    // The register is the section on screen: the round has just shown it.
    TTransactionsFrame* shownRegister()
    {
        return qobject_cast<TTransactionsFrame*>(program_.form().frame(FrameId::Transactions));
    }

    QString editRegister(int round)
    {
        TTransactionsFrame* frame = shownRegister();
        if (!frame)
            return QStringLiteral("the register is not a register frame");
        Dataset* records = program_.module().qTransactions();
        registerRows = records->rowCount();
        if (registerRows == 0)
            return QStringLiteral("the register shows no rows: the window holds no generated day");
        const QString comment = QStringLiteral("soak round %1").arg(round);
        frame->registerGrid()->setFocus();
        records->last();
        timed("register new row", [&] {
            frame->action(QStringLiteral("aNewTransaction"))->trigger();
            return QString();
        });
        if (records->state() != RecordSet::State::Insert)
            return QStringLiteral("a new transaction did not start");
        records->setValue(QStringLiteral("TRRMK"), comment);
        records->setValue(QStringLiteral("TRDACC01CREAA"), 12.34);
        timed("register insert", [&] {
            program_.module().post(*records);
            settle();
            return QString();
        });
        const int row = rowWith(records, comment);
        if (row < 0)
            return QStringLiteral("the inserted transaction is not shown");
        records->moveTo(row);
        records->edit();
        records->setValue(QStringLiteral("TRDACC01CREAA"), 43.21);
        timed("register amount change", [&] {
            program_.module().post(*records);
            settle();
            return QString();
        });
        const int changed = rowWith(records, comment);
        if (changed < 0)
            return QStringLiteral("the changed transaction is not shown");
        frame->registerGrid()->selectRows({changed});
        timed("register delete", [&] {
            frame->deleteTransaction();
            settle();
            return QString();
        });
        if (rowWith(records, comment) >= 0)
            return QStringLiteral("the transaction was not deleted");
        return {};
    }

    QString filterRegister()
    {
        TTransactionsFrame* frame = shownRegister();
        TallicorGrid* grid = frame->registerGrid();
        const int column = grid->columnOfField(QStringLiteral("TRCAT1"));
        if (column < 0)
            return QStringLiteral("the register has no category column");
        Dataset* records = program_.module().qTransactions();
        records->fetchAllRows(); // the register opens on its last rows: count them all
        const int before = records->rowCount();
        emit grid->filterChanged(column, QStringLiteral("Category 12"));
        settle();
        records->fetchAllRows();
        const int filtered = records->rowCount();
        frame->action(QStringLiteral("aClearFilter"))->trigger();
        settle();
        records->fetchAllRows();
        if (filtered >= before || records->rowCount() != before)
            return QStringLiteral("the category filter did not narrow the register and come back (%1, %2, %3 rows)")
                .arg(before)
                .arg(filtered)
                .arg(records->rowCount());
        return {};
    }

    QString editBudget()
    {
        auto* frame = qobject_cast<TBudgetTemplateFrame*>(program_.form().frame(FrameId::BudgetTemplate));
        if (!frame)
            return QStringLiteral("the budget is not a budget frame");
        Dataset* list = frame->budget().list(BudgetList::Kind::Expense).dataset();
        if (list->rowCount() < 2)
            return QStringLiteral("the budget's expense list has fewer than two lines");
        frame->grid(BudgetList::Kind::Expense)->setFocus();
        settle();
        list->moveTo(1);
        const QVariant second = list->value(QStringLiteral("TIID"));
        frame->aMoveUp()->trigger();
        settle();
        if (list->value(QStringLiteral("TIID")) != second)
            return QStringLiteral("the moved budget line is not the current one");
        frame->aMoveDown()->trigger();
        settle();
        return {};
    }

    static int rowWith(Dataset* records, const QString& comment)
    {
        const int field = records->fieldIndex(QStringLiteral("TRRMK"));
        for (int row = records->rowCount() - 1; row >= 0; --row) {
            if (records->valueAt(row, field).toString() == comment)
                return row;
        }
        return -1;
    }

    SoakProgram& program_;
};

void BM_SoakEverySection(benchmark::State& state)
{
    const int rounds = qEnvironmentVariableIsSet("SOAK_ROUNDS") ? qEnvironmentVariableIntValue("SOAK_ROUNDS") : DefaultRounds;
    SoakProgram program;
    SoakUser user;
    QString why;
    if (!program.start(&why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    // The statement count must count, or its flat line proves nothing.
    {
        const int before = DbStatement::liveCount();
        std::optional<DbStatement> probe(std::in_place, program.module().trRead(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        const int during = DbStatement::liveCount();
        probe.reset();
        if (during != before + 1 || DbStatement::liveCount() != before) {
            soakFailed = true;
            state.SkipWithError("the live-statement count does not follow a prepared statement");
            program.stop();
            return;
        }
    }
    SoakRound round(program);
    qint64 firstRss = 0;
    qint64 firstHeap = 0;
    int firstFds = 0;
    int firstStatements = 0;
    int done = 0;
    QString problem;
    for (auto _ : state) {
        problem = round.run(done + 1);
        ++done;
        if (done % 10 == 0 || qEnvironmentVariableIsSet("SOAK_EVERY_ROUND"))
            std::fprintf(stderr, "soak: round %d, resident %lld KiB, heap in use %lld KiB, descriptors %d, statements %d\n",
                         done, static_cast<long long>(residentKilobytes()), static_cast<long long>(heapInUseKilobytes()),
                         openFileDescriptors(), DbStatement::liveCount());
        if (done == 1) {
            firstRss = residentKilobytes();
            firstHeap = heapInUseKilobytes();
            firstFds = openFileDescriptors();
            firstStatements = DbStatement::liveCount();
        }
        if (!problem.isEmpty() || !program.problems.isEmpty() || !user.unexpected.isEmpty())
            break;
    }
    const qint64 endRss = residentKilobytes();
    const qint64 endHeap = heapInUseKilobytes();
    const int endFds = openFileDescriptors();
    const int endStatements = DbStatement::liveCount();
    program.stop();
    for (const auto& [id, ms] : round.sectionMilliseconds)
        std::fprintf(stderr, "soak: section %d shown in %.1f ms a round\n", id, double(ms) / std::max(1, done));
    for (const auto& [name, ms] : round.stepMilliseconds)
        std::fprintf(stderr, "soak: %s in %.1f ms a round\n", name.c_str(), double(ms) / std::max(1, done));

    state.counters["rounds"] = done;
    state.counters["register_rows"] = round.registerRows;
    state.counters["rss_first_MiB"] = double(firstRss) / 1024.0;
    state.counters["rss_end_MiB"] = double(endRss) / 1024.0;
    state.counters["rss_ratio"] = firstRss > 0 ? double(endRss) / double(firstRss) : 0.0;
    state.counters["heap_first_MiB"] = double(firstHeap) / 1024.0;
    state.counters["heap_end_MiB"] = double(endHeap) / 1024.0;
    state.counters["fds_first"] = firstFds;
    state.counters["fds_end"] = endFds;
    state.counters["statements_first"] = firstStatements;
    state.counters["statements_end"] = endStatements;
    state.counters["notices"] = user.notices;
    std::fprintf(stderr, "soak: %d rounds, resident %lld -> %lld KiB, descriptors %d -> %d, statements %d -> %d\n", done,
                 static_cast<long long>(firstRss), static_cast<long long>(endRss), firstFds, endFds, firstStatements,
                 endStatements);

    QString failure;
    if (!problem.isEmpty())
        failure = QStringLiteral("round %1: %2").arg(done).arg(problem);
    else if (!program.problems.isEmpty())
        failure = program.problems.join(QStringLiteral("; "));
    else if (!user.unexpected.isEmpty())
        failure = QStringLiteral("a window came up during the run: ") + user.unexpected.join(QStringLiteral(" | "));
    else if (done < rounds)
        failure = QStringLiteral("the run stopped before its last round");
    else if (firstRss <= 0 || double(endRss) > double(firstRss) * AllowedGrowth)
        failure = QStringLiteral("the resident size grew by more than 10 % after the first round");
    else if (endFds > firstFds)
        failure = QStringLiteral("open file descriptors grew after the first round");
    else if (endStatements > firstStatements)
        failure = QStringLiteral("prepared statements grew after the first round");
    if (!failure.isEmpty()) {
        soakFailed = true;
        state.SkipWithError(failure.toStdString().c_str());
    }
}

// Counts the paints of a widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The register chosen from another section, on the large household with "Show Last: All" and
// weekly subtotals: milliseconds until its grid has painted its first screen, and until the rest
// of the rows is in behind it. Each iteration leaves for the accounts section and comes back.
void BM_RegisterFirstScreen(benchmark::State& state)
{
    SoakProgram program;
    SoakUser user;
    QString why;
    const bool started = program.start(&why, LargeDatabase::Standard, [](Settings& settings) {
        settings.initFrame = FrameId::Accounts;
        settings.transactionsFilterDateFrom = DateWindow::AllIndex;
        settings.showWeekSubtotals = true;
    });
    if (!started) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    double painted = 0, complete = 0;
    int rows = 0;
    for (auto _ : state) {
        program.form().showSection(FrameId::Accounts);
        settle();
        QWidget* frame = program.form().frame(FrameId::Transactions);
        auto* shown = qobject_cast<TTransactionsFrame*>(frame);
        std::optional<PaintWatch> watch;
        if (shown)
            watch.emplace(shown->registerGrid()->viewport());
        QElapsedTimer clock;
        clock.start();
        program.form().showSection(FrameId::Transactions);
        shown = qobject_cast<TTransactionsFrame*>(program.form().frame(FrameId::Transactions));
        if (!shown) {
            state.SkipWithError("the register is not a register frame");
            break;
        }
        if (!watch)
            watch.emplace(shown->registerGrid()->viewport());
        while (watch->paints == 0 && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 firstScreen = clock.elapsed();
        Dataset* records = program.module().qTransactions();
        while (!records->allRowsFetched() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        painted += double(firstScreen);
        complete += double(clock.elapsed());
        rows = records->rowCount();
        state.SetIterationTime(double(firstScreen) / 1000.0);
        settle();
    }
    program.stop();
    const double runs = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["first_screen_ms"] = painted / runs;
    state.counters["all_rows_ms"] = complete / runs;
    state.counters["rows"] = rows;
    std::fprintf(stderr, "register chosen: first screen painted after %.0f ms (target <= 500), all %d rows in after %.0f ms\n",
                 painted / runs, rows, complete / runs);
    if (!user.unexpected.isEmpty() || !program.problems.isEmpty())
        state.SkipWithError("a window or a problem came up during the run");
}

} // namespace

int main(int argc, char** argv)
{
    // The windows are real but never on a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallicor"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    FirebirdClient::prepareEnvironment(QStringLiteral(TALLICOR_BIN_DIR));
    const int rounds = qEnvironmentVariableIsSet("SOAK_ROUNDS") ? qEnvironmentVariableIntValue("SOAK_ROUNDS") : DefaultRounds;
    benchmark::RegisterBenchmark("RegisterFirstScreen", BM_RegisterFirstScreen)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoakEverySection", BM_SoakEverySection)
        ->Iterations(rounds > 0 ? rounds : DefaultRounds)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return soakFailed ? 1 : 0;
}
