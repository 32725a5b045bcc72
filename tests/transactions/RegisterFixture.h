/*
 * Extends the module fixture with four accounts, two of kind 1 and one each of kinds 2 and 3, and
 * two budget titles of type C1 whose keys the tests keep. It also gives tests short handles on the
 * module's register, forecast dataset and posting rules. placesOf and addRow let a test store rows
 * and read back where they landed. addSubtotalRowDated rewrites the register's select so that a
 * synthetic subtotal row is listed among the stored rows.
 */
#pragma once
#include "tests/transactions/ModuleFixture.h"
#include "transactions/PostingRules.h"
#include "transactions/TransactionStatements.h"

// The module with two debit accounts, a credit card and an investment account, and the register
// (qTransactions) over all dates.
class RegisterFixture : public ModuleFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before any insert, because the inserts below go through the fixture
        // it prepares.
        ModuleFixture::SetUp();
        addAccount("1", "Cash");
        addAccount("1", "Bank");
        addAccount("2", "Card");
        addAccount("3", "Broker");
        // RETURNING TIID hands back the generated key, so tests can put a real category key into
        // TRCAT1 instead of a fixed number.
        salary = exec("INSERT INTO TITLES (TITYPE, TICID, TIDSC30) VALUES ('C1', '1', 'Salary') RETURNING TIID")
                     .value(0)
                     .toInt();
        groceries = exec("INSERT INTO TITLES (TITYPE, TICID, TIDSC30) VALUES ('C1', '2', 'Groceries') RETURNING TIID")
                        .value(0)
                        .toInt();
    }

    Dataset* reg() const { return module->qTransactions(); }
    Dataset* forecast() const { return module->qFutureTransactions(); }
    PostingRules& rules() const { return module->postingRules(); }

    // Stored rows of a kind as "date#order" in list order.
    QStringList placesOf(const QString& st = QStringLiteral("1"))
    {
        QStringList places;
        // TRID is the last sort key, so rows that share a date and an order still come back in a
        // fixed sequence, and a repeated order shows up as two equal entries.
        for (const QVariantList& row :
             rows("SELECT TRDATE, TRORDER, TRRMK FROM TRANSACTIONS WHERE TRST = :st ORDER BY TRDATE, TRORDER, TRID",
                  {{"st", st}}))
            places << QStringLiteral("%1#%2%3")
                          .arg(row.value(0).toDate().toString("MM-dd"))
                          .arg(row.value(1).toInt())
                          .arg(row.value(2).toString().isEmpty() ? QString() : QLatin1Char(' ') + row.value(2).toString());
        return places;
    }

    // Stores an actual row of type 2 in the Groceries category, by default with 1.0 in
    // TRDACC01CREAA. It then sets the remark with a separate update and returns the new TRID.
    int addRow(const QDate& date, const QString& comment, const QVariantMap& amounts = {{"TRDACC01CREAA", 1.0}})
    {
        const int id = addTransaction("1", date, 2, amounts, groceries);
        exec("UPDATE TRANSACTIONS SET TRRMK = :c WHERE TRID = :id", {{"c", comment}, {"id", id}});
        return id;
    }

    // Puts one subtotal row ('Z', TRID 0) into the register's select, dated `date`, as the
    // register's subtotal rows do: every other column empty.
    void addSubtotalRowDated(const QDate& date)
    {
        // Builds one SELECT item for each register column, in the register's own column order, so
        // the UNION ALL branch lines up with the main select column by column.
        QStringList columns;
        for (const TransactionStatements::Column& column : TransactionStatements::registerColumns()) {
            // TRID 0 belongs to no stored row. TRORDER 1000 sorts the row after any row on that
            // date whose order is below 1000. Every other column is a typed NULL, so the union's
            // column types agree.
            if (column.name == "TRID")
                columns << "0";
            else if (column.name == "TRTYPE")
                columns << "CAST('Z' AS CHAR(1))";
            else if (column.name == "TRST")
                columns << "CAST('1' AS CHAR(1))";
            else if (column.name == "TRDATE")
                columns << QStringLiteral("CAST('%1' AS DATE)").arg(date.toString(Qt::ISODate));
            else if (column.name == "TRORDER")
                columns << "1000";
            else
                columns << QStringLiteral("CAST(NULL AS %1)").arg(column.sqlType);
        }
        namespace Line = TransactionStatements::RegisterLine;
        // The extra branch goes into the spare line, and the ORDER BY switches to column positions
        // 5, 9 and 1, so the synthetic row is sorted with the real ones.
        reg()->replaceLine(Line::Spare, QStringLiteral("UNION ALL SELECT %1 FROM RDB$DATABASE").arg(columns.join(", ")));
        reg()->replaceLine(Line::OrderBy, "ORDER BY 5, 9, 1");
    }

    // Keys of the two titles inserted in SetUp; they are 0 until SetUp has run.
    int salary = 0;
    int groceries = 0;
};
