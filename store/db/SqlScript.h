#pragma once
#include <QString>
#include <vector>

// A script in the isql form: statements end with the terminator (";" until "SET TERM" changes it),
// comments and literals are respected. Client commands (SET TERM, COMMIT, SET AUTODDL ...) are
// consumed here; the statements that remain go to the engine one by one.
class SqlScript
{
public:
    struct Statement
    {
        QString sql;
        int line = 0; // first line of the statement in the script, 1-based
    };

    static std::vector<Statement> split(const QString& script);
};
