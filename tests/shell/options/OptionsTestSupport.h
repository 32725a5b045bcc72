/*
 * Sets up each test with a fresh database, reset Settings, no access password and paths resolved
 * under a throwaway program folder that holds the vault. The program's own Options services are
 * kept, but message boxes are recorded, questions get the answer field and today is fixed. open()
 * builds a new OptionsRules over the same singletons each time, so whatever one dialog stores, the
 * next one sees. TearDown clears the password and Settings again so state does not leak between
 * tests.
 */
#pragma once
#include "DataModuleFixture.h"
#include "OptionsWiring.h"
#include "protection/AccessPassword.h"
#include "shell/AppPaths.h"
#include "shell/ParamList.h"
#include "shell/ProcessState.h"
#include "shell/Settings.h"
#include "shell/options/OptionsRules.h"

#include <QDir>
#include <memory>

// The Options rules over a fresh database, a throwaway program folder (its data folder holds the
// vault) and the program's own services; the message boxes are recorded, questions answered.
class OptionsFixture : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        Settings::instance() = Settings();
        // The folder must exist before the paths are resolved under it.
        ASSERT_TRUE(QDir().mkpath(program.path() + QStringLiteral("/program/user")));
        paths = AppPaths::resolve(program.path() + QStringLiteral("/program/"),
                                  [](const QString&) { return QString(); }, QDate(2026, 12, 16));
        // Code that reads the global paths sees this test's folders.
        AppPaths::setInstance(paths);
        AccessPassword::instance().clear();
        // Reads ParamList from the fresh database before the services are wired.
        module->readParams();
        // The real services come first; only the user-facing ones are replaced below.
        services = OptionsWiring::services(*module);
        services.information = [this](const QString& text) { shown << text; };
        services.error = [this](const QString& text) { shownErrors << text; };
        services.confirm = [this](const QString& text) {
            asked << text;
            return answer;
        };
        services.hourglass = nullptr;
        // The same day that the paths were resolved with, so the fiscal-year results stay fixed.
        services.today = [] { return QDate(2026, 12, 16); };
    }

    void TearDown() override
    {
        // Cleared before the base fixture drops the database.
        AccessPassword::instance().clear();
        Settings::instance() = Settings();
        DataModuleFixture::TearDown();
    }

    // The dialog as it opens now.
    std::unique_ptr<OptionsRules> open()
    {
        auto rules = std::make_unique<OptionsRules>(Settings::instance(), ParamList::instance(),
                                                    ProcessState::instance(), services);
        // Shown with the data folder, where the dialog looks for the vault.
        rules->show(paths.dataFolder);
        return rules;
    }

    QString param(const char* name)
    {
        // Trimmed so that padding in the stored text does not affect comparisons.
        return scalar(QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = :n"), {{QStringLiteral("n"), QString::fromLatin1(name)}})
            .toString()
            .trimmed();
    }

    TempDir program;
    AppPaths paths;
    OptionsServices services;
    QStringList shown;
    QStringList shownErrors;
    QStringList asked;
    // What the confirm stub returns; Yes unless a test sets it otherwise.
    bool answer = true;
};
