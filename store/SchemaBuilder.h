#pragma once
#include <QString>

// Builds a database file from the numbered scripts of a folder (store/sql): the shipped database
// at build time, and the template database of the tests.
class SchemaBuilder
{
public:
    // Creates the file at `target` (replacing one already there only when the build succeeded).
    // Throws DbError naming the script and line of a failing statement.
    static void build(const QString& scriptFolder, const QString& target);
    // The default folder of the scripts in this source tree.
    static QString sourceScriptFolder();
};
