/*
 * Builds a database file by running every *.sql script of a folder, in name order, against a new
 * file beside the target, then moving it into place. Each script is decoded, split into
 * statements, and each statement is executed at once; a failure is rethrown with the script name
 * and line. Only after the file is detached and forced writes are switched back on does it replace
 * the target.
 */
#include "store/SchemaBuilder.h"

#include "shell/Win1252.h"
#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/SqlScript.h"

#include <QDir>
#include <QFile>

QString SchemaBuilder::sourceScriptFolder()
{
    return QStringLiteral(TALLICOR_SQL_DIR);
}

void SchemaBuilder::build(const QString& scriptFolder, const QString& target)
{
    const QDir folder(scriptFolder);
    const QStringList scripts = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (scripts.isEmpty())
        throw DbError(QStringLiteral("No scripts in %1.").arg(scriptFolder));

    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    {
        Database::CreateOptions options;
        options.forcedWrites = false; // one sync at the end instead of one per statement
        auto db = Database::create(building, options);
        for (const QString& name : scripts) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                throw DbError(QStringLiteral("Cannot read %1.").arg(file.fileName()));
            const QString text = Win1252::decodeDeliberately(file.readAll());
            for (const SqlScript::Statement& statement : SqlScript::split(text)) {
                try {
                    db->executeImmediate(statement.sql);
                } catch (const DbError& e) {
                    // Keeps the engine's codes along with the located text.
                    throw DbError(e.gdsCode(), e.sqlCode(), e.codes(),
                                  QStringLiteral("%1, line %2: %3").arg(name).arg(statement.line).arg(e.text()));
                }
            }
        }
        // Detached inside the block, so the file is closed before its settings change and it is
        // renamed.
        db->detach();
    }
    Database::setForcedWrites(building, true);
    QFile::remove(target);
    if (!QFile::rename(building, target))
        throw DbError(QStringLiteral("Cannot move the new database to %1.").arg(target));
}
