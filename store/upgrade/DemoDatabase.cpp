#include "store/upgrade/DemoDatabase.h"

#include "shell/ProcessState.h"
#include "store/DataModule.h"
#include "store/db/DbError.h"

#include <QFileInfo>

#include <exception>

void DemoDatabase::toggle(Tdm& module, const Files& files, ProcessState& state, bool& demoOpened, int currentYear)
{
    const bool toDemo = !state.demoMode;
    // The engine reports a missing file as a damaged one, which ends the program: say it plainly
    // while the user's database is still open.
    if (toDemo && !QFileInfo::exists(files.demoDatabase))
        throw DbError(QStringLiteral("The demo database %1 is missing.").arg(files.demoDatabase));
    module.close();
    if (!toDemo) {
        state.demoMode = false;
        module.open(files.userDatabase);
    } else {
        try {
            state.demoMode = true;
            module.open(files.demoDatabase);
            module.executeProcedure(QStringLiteral("POPULATE_TITLES"), {{QStringLiteral("PYEAR"), currentYear}});
            if (!demoOpened) {
                module.executeProcedure(QStringLiteral("TRUNCATETRANSACTIONS"));
                demoOpened = true;
            }
            module.readParams();
        } catch (...) {
            // Back to the user's own data; the caller shows why the demo did not open.
            const std::exception_ptr why = std::current_exception();
            state.demoMode = false;
            module.close();
            module.open(files.userDatabase);
            std::rethrow_exception(why);
        }
    }
    state.markAllStale();
}
