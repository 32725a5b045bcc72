// The grid model over a record set: consistent with Qt's model rules through every change, edits go
// through the record set's rules.
#include "ItemsDatabase.h"
#include "store/dataset/DatasetModel.h"
#include "store/db/DbError.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

// Collects what the model tester reports; it reports through the log in warning mode.
class ModelTesterLog
{
public:
    ModelTesterLog()
    {
        // The list is static and shared by every instance, so each log starts empty and messages
        // from an earlier test cannot fail this one.
        messages().clear();
        // The replaced handler is kept so the destructor can put it back; until then every Qt
        // message goes through handle.
        previous_ = qInstallMessageHandler(&ModelTesterLog::handle);
    }
    // Locals are destroyed in reverse order, so a log declared before the tester outlives it and
    // still catches anything the tester reports while being torn down.
    ~ModelTesterLog() { qInstallMessageHandler(previous_); }
    // A function-local static, because handle is a plain function pointer with no object and can
    // only reach static state.
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    // Keeps only non-debug messages from the qt.modeltest categories; all other messages are
    // dropped, not passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The category pointer is checked before it is wrapped, since a message may come without
        // one.
        if (type != QtDebugMsg && context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.modeltest")))
            messages() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

// GoogleTest builds a new fixture for each test, so each test gets its own seeded ItemsDatabase.
class DatasetModelTest : public ::testing::Test
{
protected:
    ItemsDatabase database;
};

// The model tester checks Qt's model rules on every signal while the record set opens, inserts,
// edits, cancels, deletes, refreshes, works under disabled controls and closes; the counters
// record which signals reached views.
TEST_F(DatasetModelTest, StaysConsistentThroughEveryChangeOfTheRecordSet)
{
    // Declared before the tester so it is installed before the tester's first check and removed
    // after the tester is gone.
    ModelTesterLog log;
    auto items = database.makeItems();
    // The model is built over a closed record set, so the open must reach it as a change from zero
    // rows.
    DatasetModel model(items.get());
    // Warning mode reports each broken rule as a warning message, which ModelTesterLog collects,
    // instead of stopping the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    int resets = 0, inserted = 0, removed = 0, changed = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });

    EXPECT_EQ(model.rowCount(), 0);
    items->open();
    // Three seeded rows; the six columns are the six fields of the select.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 6);
    items->moveTo(1);
    // The insert goes in front of row 1, pushing Beta from 1 to 2, which the next two checks
    // confirm.
    items->insert();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.data(model.index(1, 1)).toString().isEmpty());
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("Beta"));
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Delta")); // the edit buffer shows
    items->post();
    // Column 4 is NAME_UP, which only the store fills; it shows once the post has re-read the row.
    EXPECT_EQ(model.data(model.index(1, 4)).toString(), QStringLiteral("DELTA"));  // the re-read shows
    // Both sequences end where they began: the edit is discarded, and the appended row appears and
    // is removed again.
    items->edit();
    items->setValue(QStringLiteral("AMOUNT"), 3.0);
    items->cancel();
    items->append();
    items->cancel();
    items->last();
    // Removing the last row and then the first leaves two rows.
    items->remove();
    items->first();
    items->remove();
    items->refresh();
    // While controls are disabled, the append and post send no row signals; enableControls
    // announces everything with a reset instead, so the row count comes back as 3.
    items->disableControls();
    items->append();
    items->setValue(QStringLiteral("NAME"), QStringLiteral("Hidden"));
    items->post();
    items->enableControls();
    EXPECT_EQ(model.rowCount(), 3);
    items->close();
    EXPECT_EQ(model.rowCount(), 0);

    EXPECT_TRUE(ModelTesterLog::messages().isEmpty()) << ModelTesterLog::messages().join(QLatin1Char('\n')).toStdString();
    // The insert and the appended row that was cancelled give two rowsInserted. That cancellation
    // and the two deletes give three rowsRemoved. The append under disabled controls gives
    // neither.
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(removed, 3);
    // A lower bound, since the test fixes only that these four steps reset.
    EXPECT_GE(resets, 4); // open, refresh, enableControls, close
    // At least one edit reached views as dataChanged rather than only through resets.
    EXPECT_GT(changed, 0);
}

// setData moves the record set to the cell's row, starts an edit there and runs the field rules.
// Moving to another row posts and commits the pending one. Refused values and store failures go to
// errorHandler and leave the edit in place.
TEST_F(DatasetModelTest, EditingACellRunsTheRulesAndLeavingTheRowPostsIt)
{
    ModelTesterLog log;
    auto items = database.makeItems();
    QStringList changes;
    // The handler chains: setting AMOUNT sets DUE, so one setData produces two change events in
    // that order.
    items->onFieldChange = [&](RecordSet& rs, const QString& field) {
        changes << field;
        if (field == QLatin1String("AMOUNT"))
            rs.setValue(QStringLiteral("DUE"), QDate(2025, 5, 5));
    };
    items->open();
    // Built after the open, unlike the first test, so the model starts from three rows.
    DatasetModel model(items.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Columns are found by field name so the checks do not depend on column order.
    const int amount = model.columnOf(QStringLiteral("AMOUNT"));
    const int day = model.columnOf(QStringLiteral("DUE"));

    // Row 1 is Beta; the text "12.5" is converted to the field's double.
    EXPECT_TRUE(model.setData(model.index(1, amount), QStringLiteral("12.5")));
    EXPECT_EQ(items->currentRow(), 1);
    EXPECT_EQ(items->state(), RecordSet::State::Edit);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("AMOUNT"), QStringLiteral("DUE")}));
    EXPECT_EQ(model.data(model.index(1, day)).toString(), QStringLiteral("2025-05-05"));
    EXPECT_EQ(model.data(model.index(1, amount), Qt::EditRole).toDouble(), 12.5);
    // The amount exists only in the edit buffer, so the committed row still has Beta's stored 20.
    EXPECT_EQ(database.committedRows()[1], QStringLiteral("2 Beta 20 BETA")); // not yet stored

    // Another row: the first is posted and committed, the second is being edited.
    EXPECT_TRUE(model.setData(model.index(2, model.columnOf(QStringLiteral("NAME"))), QStringLiteral("Gamma Ray")));
    // Moving to row 2 posted and committed row 1; NAME_UP stays BETA because the name was not
    // changed.
    EXPECT_EQ(database.committedRows()[1], QStringLiteral("2 Beta 12.5 BETA"));
    EXPECT_EQ(items->currentRow(), 2);
    EXPECT_EQ(items->state(), RecordSet::State::Edit);

    // A value that does not fit: refused, reported, nothing changes.
    std::exception_ptr reported;
    // setData hands every exception it catches to this handler and then returns false.
    model.errorHandler = [&](std::exception_ptr e) { reported = e; };
    // "a lot" is no number, so it is refused with a DbError and row 2 keeps Gamma's stored amount
    // of 30.
    EXPECT_FALSE(model.setData(model.index(2, amount), QStringLiteral("a lot")));
    ASSERT_TRUE(reported);
    EXPECT_THROW(std::rethrow_exception(reported), DbError);
    EXPECT_EQ(items->value(QStringLiteral("AMOUNT")).toDouble(), 30.0);

    // The store refuses the pending row: moving fails, the edit stays for a correction.
    reported = nullptr;
    // The store refuses a negative amount. Reaching row 0 first means posting row 2, so that post
    // fails and the move fails with it.
    items->setValue(QStringLiteral("AMOUNT"), -4.0);
    EXPECT_FALSE(model.setData(model.index(0, amount), 1.0));
    ASSERT_TRUE(reported);
    EXPECT_EQ(items->currentRow(), 2);
    EXPECT_EQ(items->value(QStringLiteral("AMOUNT")).toDouble(), -4.0);

    // Computed columns are not editable.
    const QModelIndex doubled = model.index(0, model.columnOf(QStringLiteral("DOUBLED")));
    // DOUBLED is read-only, so it carries no editable flag and setData refuses it.
    EXPECT_FALSE(model.flags(doubled) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(doubled, 1.0));
    EXPECT_TRUE(ModelTesterLog::messages().isEmpty()) << ModelTesterLog::messages().join(QLatin1Char('\n')).toStdString();
}

// A beforePost rule cancels a new row nobody touched and throws SilentAbort; the model must take
// that as a quiet end, not as an error.
TEST_F(DatasetModelTest, AnUntouchedNewRowLeftFromTheGridDisappears)
{
    ModelTesterLog log;
    auto items = database.makeItems();
    items->beforePost = [](RecordSet& rs) {
        if (rs.state() == RecordSet::State::Insert && !rs.modified()) {
            rs.cancel();
            throw SilentAbort();
        }
    };
    items->open();
    DatasetModel model(items.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The appended row is the fourth row and the current one.
    items->append();
    ASSERT_EQ(model.rowCount(), 4);
    bool reported = false;
    // Installed so that any report would be seen.
    model.errorHandler = [&](std::exception_ptr) { reported = true; };
    // Leaving the new row for row 0 posts it; the rule cancels it and aborts, so setData returns
    // false, reports nothing, and the row count drops back to 3.
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("Changed")));
    EXPECT_FALSE(reported); // abandoned quietly
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(database.committedRows().size(), 3);
    EXPECT_TRUE(ModelTesterLog::messages().isEmpty()) << ModelTesterLog::messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatasetModelTest, ShowsPlainTextOrTheGivenDisplayTextAndChosenColumns)
{
    // A default-constructed QLocale is a copy of the current default, kept so the end of the test
    // can restore it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A table in memory, so no database is involved.
    auto table = ItemsDatabase::makeMemItems();
    table->open();
    table->field(QStringLiteral("AMOUNT")).displayLabel = QStringLiteral("Amount");
    DatasetModel model(table.get());
    // Row 0 is given 1234.5 and posted, so its display can be checked in the German locale: comma
    // as the decimal sign, no group separator.
    table->edit();
    table->setValue(QStringLiteral("AMOUNT"), 1234.5);
    table->post();

    const int amount = model.columnOf(QStringLiteral("AMOUNT"));
    EXPECT_EQ(model.headerData(amount, Qt::Horizontal).toString(), QStringLiteral("Amount"));
    EXPECT_EQ(model.data(model.index(0, amount)).toString(), QStringLiteral("1234,5")); // the user's locale
    // setData moves to row 1 and reads "7,25" in the same locale as 7.25.
    EXPECT_TRUE(model.setData(model.index(1, amount), QStringLiteral("7,25")));         // typed the same way
    EXPECT_EQ(table->value(QStringLiteral("AMOUNT")).toDouble(), 7.25);
    // Discards row 1's edit; row 0's posted amount stays.
    table->cancel();
    // Dates show in ISO order regardless of locale.
    EXPECT_EQ(model.data(model.index(0, model.columnOf(QStringLiteral("DUE")))).toString(), QStringLiteral("2024-01-01"));
    // The memory table has nothing that derives NAME_UP, so it shows empty.
    EXPECT_EQ(model.data(model.index(0, model.columnOf(QStringLiteral("NAME_UP")))).toString(), QString());
    // Number columns are right-aligned.
    EXPECT_EQ(model.data(model.index(0, amount), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    // displayText replaces the default formatting and gets the field and its raw value: row 1's
    // amount 20 becomes "AMOUNT=20".
    model.displayText = [](const FieldDef& field, const QVariant& value) {
        return field.name + QLatin1Char('=') + value.toString();
    };
    EXPECT_EQ(model.data(model.index(1, amount)).toString(), QStringLiteral("AMOUNT=20"));

    // setColumns keeps the known names in the order given and drops the unknown ones, so AMOUNT no
    // longer has a column.
    model.setColumns({QStringLiteral("NAME"), QStringLiteral("MISSING"), QStringLiteral("ID")});
    EXPECT_EQ(model.columns(), (QStringList{QStringLiteral("NAME"), QStringLiteral("ID")}));
    EXPECT_EQ(model.columnOf(QStringLiteral("AMOUNT")), -1);
    table->field(QStringLiteral("NAME")).visible = false;
    // An empty list goes back to all visible fields: six minus the hidden NAME leaves five, ID
    // first.
    model.setColumns({});
    EXPECT_EQ(model.columns().size(), 5);
    EXPECT_EQ(model.fieldAt(0), QStringLiteral("ID"));
    QLocale::setDefault(previous);
}

// Typed dates follow the default locale's order, and a two-digit year is placed in the current
// century.
TEST_F(DatasetModelTest, TypedDatesReadInTheUsersOrderWithTwoDigitYearsNearToday)
{
    const QLocale previous;
    // The current century, for example 2000 for any year from 2000 to 2099, so "24" is expected as
    // 2024 in that century.
    const int thisCentury = QDate::currentDate().year() / 100 * 100;
    const struct
    {
        QLocale locale;
        QString typed;
        QDate date;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1/2/24"), QDate(thisCentury + 24, 1, 2)},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("10.12.2026"), QDate(2026, 10, 12)},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("10.12.26"), QDate(thisCentury + 26, 12, 10)},
        {QLocale::c(), QStringLiteral("10/12/2026"), QDate(2026, 12, 10)},
    };
    for (const auto& c : cases) {
        // The locale is set before the table and model are built, and it is in effect for each
        // setData.
        QLocale::setDefault(c.locale);
        auto table = ItemsDatabase::makeMemItems();
        table->open();
        DatasetModel model(table.get());
        const int due = model.columnOf(QStringLiteral("DUE"));
        ASSERT_GE(due, 0);
        // Typing into row 0 starts an edit there, which the cancel at the end of the loop
        // discards.
        EXPECT_TRUE(model.setData(model.index(0, due), c.typed)) << c.typed.toStdString();
        EXPECT_EQ(table->value(QStringLiteral("DUE")).toDate(), c.date)
            << c.locale.name().toStdString() << " " << c.typed.toStdString();
        table->cancel();
    }
    QLocale::setDefault(previous);
}

} // namespace
