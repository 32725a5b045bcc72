/*
 * Each test gets a fresh copy of one template database file, built at most once per test binary,
 * with a read-only and a read-write transaction kept open on it. makeItems() sets up a Dataset
 * that reads through the read transaction and writes through the write one. addRow(), execute()
 * and committedRows() each use a short transaction of their own, so they write or read what is
 * committed apart from any record set. makeMemItems() gives the same columns and seed rows as an
 * in-memory table for comparison.
 */
#pragma once
// A small database of its own for the record-set tests: a table with a generated key, a column the
// database derives in a trigger, a computed column in the select and a check constraint.
#include "QtPrinters.h"
#include "TempDir.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/MemTable.h"
#include "store/db/Database.h"
#include "store/db/DbStatement.h"
#include "store/db/DbTransaction.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

class ItemsDatabase
{
public:
    // Line 4 of the select is the rewritable line.
    static QString selectSql()
    {
        return QStringLiteral("SELECT ID, NAME, AMOUNT, DUE, NAME_UP, AMOUNT * 2 AS DOUBLED\n"
                              "FROM ITEMS\n"
                              "WHERE 1 = 1\n"
                              "-- REWRITABLE LINE\n"
                              "ORDER BY ID");
    }
    static constexpr int RewritableLine = 4;

    // Built once per test binary, copied for each test.
    static QString templateFile()
    {
        // Function-local statics: the folder and the file built in the lambda live until the
        // program ends, and the lambda runs only on the first call.
        static QTemporaryDir folder;
        static const QString path = [] {
            const QString file = folder.filePath(QStringLiteral("items-template.fdb"));
            auto db = Database::create(file);
            createSchema(*db);
            // The template is detached once the schema is built, and each test then copies the
            // file.
            db->detach();
            return file;
        }();
        return path;
    }

    ItemsDatabase()
    {
        const QString file = dir.file(QStringLiteral("items.fdb"));
        QFile::copy(templateFile(), file);
        // The copy gets owner read and write permission before it is attached, so tests can write
        // to it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db = Database::attach(file);
        // Record sets read through this transaction and write through the next one.
        read = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadOnly);
        write = std::make_unique<DbTransaction>(*db, DbTransaction::Mode::ReadWrite);
    }

    static void createSchema(Database& db)
    {
        db.executeImmediate(QStringLiteral(
            "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) NOT NULL, "
            "AMOUNT DOUBLE PRECISION, DUE DATE, NAME_UP VARCHAR(40), "
            "CONSTRAINT ITEMS_AMOUNT_NOT_NEGATIVE CHECK (AMOUNT IS NULL OR AMOUNT >= 0))"));
        db.executeImmediate(QStringLiteral("CREATE SEQUENCE GEN_ITEMS"));
        // Restarting the sequence at 100 keeps generated keys well above the seeded IDs 1 to 3.
        db.executeImmediate(QStringLiteral("ALTER SEQUENCE GEN_ITEMS RESTART WITH 100"));
        db.executeImmediate(QStringLiteral(
            "CREATE TRIGGER ITEMS_BIU FOR ITEMS ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS "
            "BEGIN NEW.NAME_UP = UPPER(NEW.NAME); END"));
        db.executeImmediate(QStringLiteral("INSERT INTO ITEMS (ID, NAME, AMOUNT, DUE) VALUES (1, 'Alpha', 10, '2024-01-01')"));
        db.executeImmediate(QStringLiteral("INSERT INTO ITEMS (ID, NAME, AMOUNT, DUE) VALUES (2, 'Beta', 20, '2024-01-02')"));
        db.executeImmediate(QStringLiteral("INSERT INTO ITEMS (ID, NAME, AMOUNT, DUE) VALUES (3, 'Gamma', 30, '2024-01-03')"));
    }

    // Back to the three rows Alpha, Beta, Gamma.
    void reseed()
    {
        // Each addRow() commits on its own, so the three rows are committed one by one after the
        // delete.
        execute(QStringLiteral("DELETE FROM ITEMS"));
        addRow(1, QStringLiteral("Alpha"), 10, QDate(2024, 1, 1));
        addRow(2, QStringLiteral("Beta"), 20, QDate(2024, 1, 2));
        addRow(3, QStringLiteral("Gamma"), 30, QDate(2024, 1, 3));
    }

    ~ItemsDatabase()
    {
        // The read transaction is dropped first and then the write one, both before db and dir are
        // destroyed, after this body runs.
        read.reset();
        write.reset();
    }

    // Written past the record sets, as another part of the program would.
    void addRow(int id, const QString& name, double amount, const QDate& day)
    {
        // The row is written on a separate transaction and committed, so it reaches the database
        // apart from any record set.
        DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
        DbStatement insert(tr, QStringLiteral("INSERT INTO ITEMS (ID, NAME, AMOUNT, DUE) VALUES (:ID, :NAME, :AMOUNT, :DUE)"));
        insert.bind(QStringLiteral("ID"), id);
        insert.bind(QStringLiteral("NAME"), name);
        insert.bind(QStringLiteral("AMOUNT"), amount);
        insert.bind(QStringLiteral("DUE"), day);
        insert.execute();
        tr.commit();
    }

    void execute(const QString& sql)
    {
        DbTransaction tr(*db, DbTransaction::Mode::ReadWrite);
        DbStatement statement(tr, sql);
        statement.execute();
        tr.commit();
    }

    // What is committed, read on a transaction of its own: "ID NAME AMOUNT NAME_UP" per row, by ID.
    QStringList committedRows()
    {
        DbTransaction tr(*db, DbTransaction::Mode::ReadOnly);
        DbStatement select(tr, QStringLiteral("SELECT ID, NAME, AMOUNT, NAME_UP FROM ITEMS ORDER BY ID"));
        auto cursor = select.open();
        QStringList rows;
        while (cursor->fetch()) {
            // AMOUNT goes through QString::arg(double), so 10 prints as "10" and the first seed
            // row reads "1 Alpha 10 ALPHA".
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(cursor->value(0).toInt())
                        .arg(cursor->value(1).toString())
                        .arg(cursor->value(2).toDouble())
                        .arg(cursor->value(3).toString());
        }
        return rows;
    }

    std::unique_ptr<Dataset> makeItems()
    {
        auto items = std::make_unique<Dataset>(*read, *write);
        items->setObjectName(QStringLiteral("qItems"));
        items->setSelectSql(selectSql());
        items->setInsertSql(QStringLiteral("INSERT INTO ITEMS (ID, NAME, AMOUNT, DUE) VALUES (:ID, :NAME, :AMOUNT, :DUE)"));
        // OLD_ID binds the key the row had before the edit, so an update can change ID and still
        // find the row.
        items->setUpdateSql(QStringLiteral("UPDATE ITEMS SET ID = :ID, NAME = :NAME, AMOUNT = :AMOUNT, DUE = :DUE WHERE ID = :OLD_ID"));
        items->setDeleteSql(QStringLiteral("DELETE FROM ITEMS WHERE ID = :OLD_ID"));
        // After a post, the refresh select reads back the trigger's NAME_UP and the computed
        // DOUBLED for the row's ID.
        items->setRefreshSql(QStringLiteral(
            "SELECT ID, NAME, AMOUNT, DUE, NAME_UP, AMOUNT * 2 AS DOUBLED FROM ITEMS WHERE ID = :ID"));
        // New rows take their ID from GEN_ITEMS.
        items->setGenerator(QStringLiteral("GEN_ITEMS"), QStringLiteral("ID"));
        items->setKeyFields({QStringLiteral("ID")});
        return items;
    }

    // The same columns and rows in memory.
    static std::unique_ptr<MemTable> makeMemItems()
    {
        auto items = std::make_unique<MemTable>();
        items->setObjectName(QStringLiteral("mtItems"));
        FieldDef doubled = FieldDef::of(QStringLiteral("DOUBLED"), QMetaType::Double);
        // DOUBLED is read-only, as the computed column is in the database select.
        doubled.readOnly = true;
        items->setFields({FieldDef::of(QStringLiteral("ID"), QMetaType::Int),
                          FieldDef::of(QStringLiteral("NAME"), QMetaType::QString, 40),
                          FieldDef::of(QStringLiteral("AMOUNT"), QMetaType::Double),
                          FieldDef::of(QStringLiteral("DUE"), QMetaType::QDate),
                          FieldDef::of(QStringLiteral("NAME_UP"), QMetaType::QString, 40), doubled});
        // The rows give four values each, so NAME_UP and DOUBLED start without values.
        items->setRows({{1, QStringLiteral("Alpha"), 10.0, QDate(2024, 1, 1)},
                        {2, QStringLiteral("Beta"), 20.0, QDate(2024, 1, 2)},
                        {3, QStringLiteral("Gamma"), 30.0, QDate(2024, 1, 3)}});
        return items;
    }

    // dir is declared first, so it is destroyed last, after the database and the transactions on
    // its file.
    TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<DbTransaction> read;
    std::unique_ptr<DbTransaction> write;
};
