// The database update script comes from the update site (signed, and read strictly all the same):
// any text must split into statements without harm, each one trimmed and not empty, numbered by a
// line of the script, in order.
#include "store/db/SqlScript.h"

#include <QByteArray>
#include <cstdlib>

namespace {

void check(const QString& script)
{
    const int lines = int(script.count(QLatin1Char('\n'))) + 1;
    int previous = 1;
    for (const SqlScript::Statement& statement : SqlScript::split(script)) {
        if (statement.sql.isEmpty() || statement.sql != statement.sql.trimmed())
            std::abort();
        if (statement.line < previous || statement.line > lines)
            std::abort();
        previous = statement.line;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Both ways the runner may decode a script: UTF-8, or Latin-1 when it is not valid UTF-8.
    check(QString::fromUtf8(bytes));
    check(QString::fromLatin1(bytes));
    return 0;
}
