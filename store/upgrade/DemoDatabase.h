#pragma once
#include <QString>

class Tdm;
class ProcessState;

// The data side of switching between the user's database and the demo household's. The user's
// database is only ever closed by it, never written: the demo runs on its own file.
class DemoDatabase
{
public:
    struct Files
    {
        QString userDatabase;
        QString demoDatabase;
    };

    // Closes the module's connection, toggles demo mode and opens the other database with the
    // usual creation steps. On entering the demo: the period items of the current year, and on
    // the very first opening ("Demo Opened" off) the clean-up that brings the household up to
    // today, after which demoOpened is set. Every dashboard is marked stale.
    //
    // When the demo cannot be opened (a missing file), demo mode stays off, the user's database is
    // opened again and the error is thrown on to be shown.
    static void toggle(Tdm& module, const Files& files, ProcessState& state, bool& demoOpened, int currentYear);
};
