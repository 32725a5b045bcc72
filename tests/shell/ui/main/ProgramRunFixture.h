#pragma once
// The program as its entry puts it together: the sections, the main window's hooks, the data
// module and its screen hooks, on a fresh copy of the shipped database in the test's own folder.
#include "MainWindowTestSupport.h"
#include "TestDatabase.h"

#include "ModuleWiring.h"
#include "ProgramSections.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/main/ProgramStart.h"
#include "shell/ui/main/RunCleanup.h"
#include "store/DataModule.h"

#include <memory>

class ProgramRunTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Update scripts are looked for inside the test's own folder only.
        paths.updateScriptAppDataCopy = temp.path() + QStringLiteral("/appdata/Tallicor/update/update.sql");
        AppPaths::setInstance(paths);
        installProgramSections(hooks);
        wireProgramHooks(hooks);
        TestDatabase::freshCopy(paths.dataFolder);
    }
    void TearDown() override
    {
        stop();
        SetProcessExitFunction({});
        RunCleanup::instance().reset();
        MainWindowTest::TearDown();
    }

    // One run of the program up to its first show, as the entry starts it.
    void start(int section = 0)
    {
        ProgramStart::loadSettings(paths);
        Settings& settings = Settings::instance();
        settings.fullScreen = false;
        settings.showTipOfTheDay = false;
        if (section != 0)
            settings.initFrame = section;
        form = std::make_unique<TMainForm>(hooks);
        ASSERT_TRUE(form->formCreate());
        module = std::make_unique<Tdm>();
        wireScreensToDataModule(*module);
        ASSERT_TRUE(ProgramStart::openDataModule(*module, paths.databaseFile));
        form->resize(1200, 700);
        form->show();
    }
    void stop()
    {
        if (form)
            form->close();
        form.reset();
        module.reset();
    }

    std::unique_ptr<Tdm> module;
};
