/*
 * Applies a downloaded update script to the local demo and user databases. run takes the copy in
 * the app data folder before the one in the program folder, reads it, hashes its bytes and refuses
 * a script whose end looks cut off. applyTo then backs each database up, runs every statement in
 * one transaction, records the hash in PARAMS so the same script is not run twice, and puts the
 * backup back on failure. Both script copies are removed afterwards, and problems go to the error
 * hook when one is set.
 */
#include "store/upgrade/UpdateScriptRunner.h"

#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"
#include "store/db/SqlScript.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

const QString inProgress = QStringLiteral("Update in progress... ");

// The script as text: UTF-8 when it is valid UTF-8, Windows-1252 otherwise would need the
// project's table; scripts are written in ASCII, so Latin-1 is the safe fallback.
QString decodeScript(const QByteArray& bytes)
{
    // Valid UTF-8 survives the round trip unchanged; otherwise replacement characters make the
    // bytes differ and each byte is read as Latin-1.
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        text = QString::fromLatin1(bytes);
    return text;
}

// Replaces target by source in one step (the engine holds neither file).
bool replaceFile(const QString& source, const QString& target)
{
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace

UpdateScriptRunner::UpdateScriptRunner(Places places, Hooks hooks) : places_(std::move(places)), hooks_(std::move(hooks))
{
}

void UpdateScriptRunner::status(const QString& text) const
{
    if (hooks_.status)
        hooks_.status(text);
}

bool UpdateScriptRunner::endsComplete(const QString& script)
{
    // Trailing comments say nothing about whether the last statement arrived whole.
    QString text = script.trimmed();
    // Peels trailing comments until the last real text shows: block comments, whole-line "--"
    // comments, and a " --" tail on the last line unless that line holds a quote, where "--" could
    // sit in a literal. E.g. "UPDATE T SET A = 1; -- done" ends with ";".
    for (;;) {
        if (text.endsWith(QLatin1String("*/"))) {
            const qsizetype open = text.lastIndexOf(QLatin1String("/*"));
            if (open < 0)
                return false;
            text = text.left(open).trimmed();
            continue;
        }
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n')) + 1;
        const QString lastLine = text.mid(lineStart).trimmed();
        if (lastLine.startsWith(QLatin1String("--"))) {
            text = text.left(lineStart).trimmed();
            continue;
        }
        if (const qsizetype comment = lastLine.indexOf(QLatin1String(" --")); comment > 0 && !lastLine.contains(QLatin1Char('\''))) {
            text = text.left(lineStart) + lastLine.left(comment).trimmed();
            continue;
        }
        break;
    }
    // ";" ends plain statements, "^" a script left with that terminator by SET TERM.
    return text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char('^'));
}

UpdateScriptRunner::Outcome UpdateScriptRunner::run()
{
    Outcome outcome;
    // With no copy present nothing runs, nothing is reported and the outcome stays empty.
    if (!places_.appDataCopy.isEmpty() && QFileInfo::exists(places_.appDataCopy))
        outcome.script = places_.appDataCopy;
    else if (!places_.programCopy.isEmpty() && QFileInfo::exists(places_.programCopy))
        outcome.script = places_.programCopy;
    else
        return outcome;

    QFile file(outcome.script);
    QString problem;
    QString script;
    QString sha256;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("The update script %1 cannot be read: %2").arg(outcome.script, file.errorString());
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        script = decodeScript(bytes);
        // Hashed from the raw bytes, so the record does not depend on how they were decoded.
        sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // An incomplete script touches no database, though both copies are still removed below.
        if (!endsComplete(script))
            problem = QStringLiteral("The update script %1 is incomplete; no database was changed.").arg(outcome.script);
    }

    if (problem.isEmpty()) {
        // Demo first, then the user's database; an empty path is skipped, a missing file ignored,
        // and each failure's reason is joined to the problem text with CRLF.
        const struct
        {
            QString file;
            QString what;
        } targets[] = {{places_.demoDatabase, QStringLiteral("Updating local demo database")},
                       {places_.userDatabase, QStringLiteral("Updating local database")}};
        for (const auto& target : targets) {
            if (target.file.isEmpty())
                continue;
            status(inProgress + target.what);
            QString why;
            switch (applyTo(target.file, script, sha256, &why)) {
            case Result::Updated:
                outcome.updated << target.file;
                break;
            case Result::AlreadyDone:
                outcome.alreadyDone << target.file;
                break;
            case Result::Failed:
                outcome.failed << target.file;
                problem += (problem.isEmpty() ? QString() : QStringLiteral("\r\n")) + why;
                break;
            case Result::Missing:
                break;
            }
        }
    }

    // A broken script is not tried again at the next start: both copies go whatever happened.
    for (const QString& copy : {places_.appDataCopy, places_.programCopy}) {
        // A copy that cannot be removed is reported in kept.
        if (!copy.isEmpty() && QFileInfo::exists(copy) && !QFile::remove(copy))
            outcome.kept << copy;
    }
    status(QString());
    if (!problem.isEmpty() && hooks_.error)
        hooks_.error(problem);
    return outcome;
}

UpdateScriptRunner::Result UpdateScriptRunner::applyTo(const QString& databaseFile, const QString& script,
                                                       const QString& sha256, QString* why)
{
    if (!QFileInfo::exists(databaseFile))
        return Result::Missing;
    const QString backup = databaseFile + QStringLiteral(".before-update");
    // QFile::copy does not overwrite, so an old backup is removed first; no update runs without a
    // fresh copy.
    QFile::remove(backup);
    if (!QFile::copy(databaseFile, backup)) {
        *why = QStringLiteral("%1 was not updated: no copy could be made beside it.").arg(databaseFile);
        return Result::Failed;
    }

    // Stays 0 outside the script's statements, so failures in the check or the hash record are
    // reported without a script line.
    int line = 0;
    bool alreadyDone = false;
    try {
        std::unique_ptr<Database> db = Database::attach(databaseFile);
        {
            DbTransaction transaction(*db, DbTransaction::Mode::ReadWrite);
            {
                DbStatement applied(transaction, QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = :name"));
                applied.bind(QStringLiteral("name"), QString::fromLatin1(AppliedParam));
                auto cursor = applied.open();
                // Already done only when the stored hash is this file's; a different script is
                // applied even when a record exists.
                alreadyDone = cursor->fetch() && cursor->value(0).toString() == sha256;
            }
            if (!alreadyDone) {
                // All statements and the hash record share one transaction and are committed
                // together.
                for (const SqlScript::Statement& statement : SqlScript::split(script)) {
                    line = statement.line;
                    db->executeImmediate(transaction, statement.sql);
                }
                line = 0;
                DbStatement remember(transaction, QStringLiteral(
                    "UPDATE OR INSERT INTO PARAMS (PANAME, PADATA) VALUES (:name, :sha) MATCHING (PANAME)"));
                remember.bind(QStringLiteral("name"), QString::fromLatin1(AppliedParam));
                remember.bind(QStringLiteral("sha"), sha256);
                remember.execute();
            }
            // Nothing was written when already done, so the transaction is only ended.
            if (alreadyDone)
                transaction.rollback();
            else
                transaction.commit();
        }
        // The transaction's block closes first, so it is ended before the attachment goes.
        db->detach();
    } catch (const DbError& e) {
        *why = line > 0 ? QStringLiteral("%1 was not updated (script line %2): %3").arg(databaseFile).arg(line).arg(e.text())
                        : QStringLiteral("%1 was not updated: %2").arg(databaseFile, e.text());
        // The transaction rolled back as it went; the copy also undoes what the engine cannot.
        if (!replaceFile(backup, databaseFile))
            *why += QStringLiteral("\r\nThe copy made before the update is kept as %1.").arg(backup);
        return Result::Failed;
    }
    QFile::remove(backup);
    if (alreadyDone)
        return Result::AlreadyDone;

    // Balances follow whatever the script changed; a failure here leaves the update in place
    // (the next start recalculates again).
    status(inProgress + QStringLiteral("Recalculating account balances"));
    // Runs on a fresh attachment after the backup is gone; its failure goes straight to the error
    // hook because run reports why only for Failed.
    try {
        std::unique_ptr<Database> db = Database::attach(databaseFile);
        db->executeImmediate(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
        db->detach();
    } catch (const DbError& e) {
        *why = QStringLiteral("%1 was updated, but its balances could not be recalculated: %2").arg(databaseFile, e.text());
        if (hooks_.error)
            hooks_.error(*why);
    }
    return Result::Updated;
}
