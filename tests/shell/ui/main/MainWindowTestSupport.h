#pragma once
// A main window over a temporary program folder ("<tmp>/program/", data in "user/"), with the
// process-ending paths and the exit question replaced by recorders, and section frames that
// count their activations.
#include "TempDir.h"

#include "shell/AppPaths.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/ui/framework/ChildFrame.h"
#include "shell/ui/main/MainForm.h"
#include "shell/ui/main/SectionCatalog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class CountingFrame : public TChildFrame
{
public:
    using TChildFrame::TChildFrame;
    void activate() override
    {
        TChildFrame::activate();
        ++activations;
    }
    void deactivate() override
    {
        TChildFrame::deactivate();
        ++deactivations;
    }
    int activations = 0;
    int deactivations = 0;
};

// Runs `answer` on the next modal dialog (message boxes included) once it is on screen.
inline void answerNextModal(std::function<void(QDialog*)> answer)
{
    auto* poller = new QTimer(qApp);
    poller->setInterval(0);
    QObject::connect(poller, &QTimer::timeout, poller, [poller, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poller->stop();
        poller->deleteLater();
        answer(dialog);
    });
    poller->start();
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false); // windows close here without a loop to end
        programFolder = temp.path() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(programFolder + QStringLiteral("user")));
        paths = AppPaths::resolve(programFolder, [](const QString&) { return QString(); }, QDate(2024, 5, 15));
        AppPaths::setInstance(paths);

        Settings::instance() = Settings();
        Settings::instance().fullScreen = false;
        Settings::instance().showTipOfTheDay = false;
        ProcessState& state = ProcessState::instance();
        state.startingUp = state.closing = state.databaseUpdatePending = state.demoMode = false;
        state.categoriesChanged = state.EditInProgress = false;

        hooks.fatalError = [this](const QString& text) { fatalMessages << text; };
        hooks.exitProcess = [this](int code) { exitCodes << code; };
        hooks.confirm = [this](const QString& question) {
            questions << question;
            return answerYes;
        };
        for (const SectionInfo& info : SectionCatalog::sections()) {
            const int id = info.id;
            SectionCatalog::setFactory(id, [id](QWidget* parent) { return new CountingFrame(id, parent); });
        }
    }

    void TearDown() override
    {
        form.reset();
        for (const SectionInfo& info : SectionCatalog::sections())
            SectionCatalog::setFactory(info.id, {});
    }

    // A stand-in database file: enough for the start-up check when no data module is opened.
    void placeDatabaseFile()
    {
        QFile file(paths.databaseFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Created and shown: the create handler ran, the show handler ran.
    TMainForm& startForm()
    {
        form = std::make_unique<TMainForm>(hooks);
        EXPECT_TRUE(form->formCreate());
        form->show();
        return *form;
    }

    CountingFrame* frame(int id) const { return static_cast<CountingFrame*>(form->frame(id)); }

    TempDir temp;
    QString programFolder;
    AppPaths paths;
    MainFormHooks hooks;
    std::unique_ptr<TMainForm> form;
    QStringList fatalMessages;
    QList<int> exitCodes;
    QStringList questions;
    bool answerYes = true;
};
