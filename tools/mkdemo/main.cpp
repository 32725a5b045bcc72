// Builds the demo database: tallicor-mkdemo <shipped database> <demo database>
#include "DemoBudget.h"
#include "DemoHousehold.h"
#include "DemoImport.h"
#include "DemoLoans.h"
#include "DemoNetWorth.h"
#include "DemoVault.h"

#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "store/db/FirebirdClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// Exits with status 2 on wrong usage and with 1 on any copy, database or file failure. The demo
// database reaches the target path only after every fill step has committed and the forced-writes
// flag is back on.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tallicor-mkdemo <shipped database> <demo database>\n");
        return 2;
    }
    FirebirdClient::prepareEnvironment(QCoreApplication::applicationDirPath());
    const QString target = args[2];
    // All work happens on a ".building" copy, so a failure never leaves a half-filled file at the
    // target. A leftover copy from an earlier run is removed first because QFile::copy does not
    // overwrite an existing file.
    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    if (!QFile::copy(args[1], building)) {
        std::fprintf(stderr, "tallicor-mkdemo: cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::WriteGroup);
    try {
        // Forced writes are off during the bulk fill, so Firebird does not sync each page write.
        // They are switched back on before the file is renamed into place.
        Database::setForcedWrites(building, false);
        {
            // The inner block ends the transaction and the attachment before forced writes are
            // changed again on the file.
            auto db = Database::attach(building);
            DbTransaction transaction(*db, DbTransaction::Mode::ReadWrite);
            // The reported count covers only the rows returned by the household and net-worth
            // fills.
            const int rows = DemoHousehold(QDate::currentDate()).fill(transaction) +
                             FillDemoNetWorth(transaction, QDate::currentDate());
            FillDemoBudget(transaction, QDate::currentDate());
            FillDemoImport(transaction, QFileInfo(target).absolutePath() + QStringLiteral("/DemoStatement.csv"),
                           QDate::currentDate());
            FillDemoLoans(transaction, QDate::currentDate());
            transaction.commit();
            // Both procedures run after the commit, outside that transaction, so they see every
            // filled row.
            db->executeImmediate(QStringLiteral("EXECUTE PROCEDURE ACTIVATERECURRINGTRANSACTIONS"));
            db->executeImmediate(QStringLiteral("EXECUTE PROCEDURE RECALCULATERANSACTIONBALANCES"));
            db->detach();
            std::fprintf(stderr, "tallicor-mkdemo: %d sample transactions\n", rows);
        }
        Database::setForcedWrites(building, true);
    } catch (const DbError& e) {
        std::fprintf(stderr, "tallicor-mkdemo: %s\n", qPrintable(e.text()));
        // The partial copy is removed, so the next run starts again from the shipped database.
        QFile::remove(building);
        return 1;
    }
    // QFile::rename fails when the destination exists, so the old demo database is removed first.
    QFile::remove(target);
    if (!QFile::rename(building, target)) {
        std::fprintf(stderr, "tallicor-mkdemo: cannot write %s\n", qPrintable(target));
        return 1;
    }
    // The vault and notes sheet the demo household keeps beside its database.
    return WriteDemoVaultAndNotes(QFileInfo(target).absolutePath()) ? 0 : 1;
}
