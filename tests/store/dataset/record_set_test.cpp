// Cursor, states and events: the same for a dataset over the database and for a table in memory.
#include "ItemsDatabase.h"
#include "store/db/DbError.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Each test of RecordSetTest runs once for each kind.
enum class Kind { Database, Memory };

// The class each kind stands for: the name of its test cases.
const char* nameOf(Kind kind)
{
    // Used for the test instance names and when GoogleTest prints a parameter.
    return kind == Kind::Database ? "Dataset" : "MemTable";
}

// GoogleTest finds this overload by argument-dependent lookup and prints the kind by name instead
// of as raw bytes.
void PrintTo(Kind kind, std::ostream* os)
{
    *os << nameOf(kind);
}

// Binds every handler of a record set to a list of what happened, in order.
void recordEvents(RecordSet& rs, Events& events)
{
    // add builds a handler that appends the given name; handlers hold the list by reference, so it
    // must outlive every call to them.
    auto add = [&events](const char* name) { return [&events, name](RecordSet&) { events.emplace_back(name); }; };
    rs.beforeInsert = add("BeforeInsert");
    rs.onNewRecord = add("NewRecord");
    rs.afterInsert = add("AfterInsert");
    rs.afterEdit = add("AfterEdit");
    rs.beforePost = add("BeforePost");
    rs.afterPost = add("AfterPost");
    rs.beforeCancel = add("BeforeCancel");
    rs.afterCancel = add("AfterCancel");
    rs.beforeDelete = add("BeforeDelete");
    rs.afterDelete = add("AfterDelete");
    rs.afterScroll = add("AfterScroll");
    // Field changes are recorded as "Change:" followed by the field name.
    rs.onFieldChange = [&events](RecordSet&, const QString& field) { events.push_back("Change:" + field.toStdString()); };
}

// Reads NAME of each row by index, giving the names in record set order.
QStringList namesInOrder(RecordSet& rs)
{
    QStringList names;
    for (int row = 0; row < rs.rowCount(); ++row)
        names << rs.valueAt(row, rs.fieldIndex(QStringLiteral("NAME"))).toString();
    return names;
}

// Parameterised over Kind, so each rule is checked both for the dataset and for the memory table.
class RecordSetTest : public ::testing::TestWithParam<Kind>
{
protected:
    // Three rows, Alpha, Beta, Gamma, with the cursor on Beta.
    std::unique_ptr<RecordSet> makeItems()
    {
        std::unique_ptr<RecordSet> rs;
        if (GetParam() == Kind::Database)
            rs = database.makeItems();
        else
            rs = ItemsDatabase::makeMemItems();
        rs->open();
        // Beta, at index 1, is current when the test begins.
        rs->moveTo(1);
        return rs;
    }

    // For the database kind: the committed rows must be the rows the record set shows.
    void expectStoreMatches(RecordSet& rs)
    {
        // Only the database kind has a store, and an open edit has not reached it yet, so the
        // check is skipped then.
        if (GetParam() != Kind::Database || rs.isEditing())
            return;
        QStringList shown;
        for (int row = 0; row < rs.rowCount(); ++row)
            shown << rs.valueAt(row, rs.fieldIndex(QStringLiteral("NAME"))).toString();
        QStringList stored;
        for (const QString& line : database.committedRows())
            stored << line.section(QLatin1Char(' '), 1, 1);
        shown.sort();
        stored.sort();
        EXPECT_EQ(shown, stored);
    }

    ItemsDatabase database;
};

// One scenario: the action, the events it must raise in order, and the state, current row and row
// names it must leave.
struct EventCase
{
    const char* name;
    std::function<void(RecordSet&)> act;
    Events expected;
    RecordSet::State state;
    int currentRow;
    QStringList names; // NAME of every row, in order
    // Runs before recording starts, so its own events are not counted.
    std::function<void(RecordSet&)> setup = nullptr; // runs before the events are recorded
};

TEST_P(RecordSetTest, EventsFollowTheDocumentedOrder)
{
    // The sequence every new row raises, shared by insert, append and an edit on an empty set.
    const Events newRow{"BeforeInsert", "NewRecord", "AfterInsert", "AfterScroll"};
    // The first list is taken by value, so the constants it is called with stay unchanged.
    auto concat = [](Events a, const Events& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const QString alpha = QStringLiteral("Alpha"), beta = QStringLiteral("Beta"), gamma = QStringLiteral("Gamma"),
                  delta = QStringLiteral("Delta");
    auto setName = [](RecordSet& rs, const QString& name) { rs.setValue(QStringLiteral("NAME"), name); };
    auto setAmount = [](RecordSet& rs) { rs.setValue(QStringLiteral("AMOUNT"), 25.0); };
    // Removes rows until none is left, for the case that needs an empty record set.
    auto emptyFirst = [](RecordSet& rs) {
        while (!rs.isEmpty())
            rs.remove();
    };
    const std::vector<EventCase> cases{
        {"insert places the row before the current one", [](RecordSet& rs) { rs.insert(); }, newRow,
         RecordSet::State::Insert, 1, {alpha, QString(), beta, gamma}},
        {"append places the row after the last", [](RecordSet& rs) { rs.append(); }, newRow,
         RecordSet::State::Insert, 3, {alpha, beta, gamma, QString()}},
        {"insert and post",
         [&](RecordSet& rs) {
             rs.insert();
             setName(rs, delta);
             rs.post();
         },
         concat(newRow, {"Change:NAME", "BeforePost", "AfterPost"}), RecordSet::State::Browse, 1,
         {alpha, delta, beta, gamma}},
        {"cancelled insert returns to the previous row",
         [](RecordSet& rs) {
             // The new row sits at 1 until cancelled; Beta then returns to 1 and a scroll is
             // reported.
             rs.insert();
             rs.cancel();
         },
         concat(newRow, {"BeforeCancel", "AfterCancel", "AfterScroll"}), RecordSet::State::Browse, 1,
         {alpha, beta, gamma}},
        {"cancelled append returns to the previous row",
         [](RecordSet& rs) {
             rs.append();
             rs.cancel();
         },
         concat(newRow, {"BeforeCancel", "AfterCancel", "AfterScroll"}), RecordSet::State::Browse, 1,
         {alpha, beta, gamma}},
        {"edit and post",
         [&](RecordSet& rs) {
             // The edit is posted in place; Beta's row now reads Delta.
             rs.edit();
             setName(rs, delta);
             rs.post();
         },
         {"AfterEdit", "Change:NAME", "BeforePost", "AfterPost"}, RecordSet::State::Browse, 1, {alpha, delta, gamma}},
        {"edit and cancel restores the row",
         [&](RecordSet& rs) {
             // Cancel puts back Beta's name and reports a scroll, even though the row does not
             // change.
             rs.edit();
             setName(rs, delta);
             rs.cancel();
         },
         {"AfterEdit", "Change:NAME", "BeforeCancel", "AfterCancel", "AfterScroll"}, RecordSet::State::Browse, 1,
         {alpha, beta, gamma}},
        {"moving while editing posts first",
         [&](RecordSet& rs) {
             // next posts the edit before moving, so BeforePost and AfterPost come before the
             // scroll to row 2.
             rs.edit();
             setName(rs, delta);
             rs.next();
         },
         {"AfterEdit", "Change:NAME", "BeforePost", "AfterPost", "AfterScroll"}, RecordSet::State::Browse, 2,
         {alpha, delta, gamma}},
        {"moving off a new row posts it",
         [&](RecordSet& rs) {
             // Delta is appended at index 3; first posts it before moving, so Delta stays last and
             // the cursor lands on 0.
             rs.append();
             setName(rs, delta);
             rs.first();
         },
         concat(newRow, {"Change:NAME", "BeforePost", "AfterPost", "AfterScroll"}), RecordSet::State::Browse, 0,
         {alpha, beta, gamma, delta}},
        {"inserting while editing posts the edit first",
         [&](RecordSet& rs) {
             // The pending amount edit on Beta is posted before the new row goes in front of it.
             rs.edit();
             setAmount(rs);
             rs.insert();
         },
         concat({"AfterEdit", "Change:AMOUNT", "BeforePost", "AfterPost"}, newRow), RecordSet::State::Insert, 1,
         {alpha, QString(), beta, gamma}},
        {"delete goes to the next row", [](RecordSet& rs) { rs.remove(); },
         {"BeforeDelete", "AfterDelete", "AfterScroll"}, RecordSet::State::Browse, 1, {alpha, gamma}},
        {"deleting the last row goes to the new last",
         [](RecordSet& rs) {
             // last raises the first AfterScroll; removing Gamma leaves Beta as the last row at 1.
             rs.last();
             rs.remove();
         },
         {"AfterScroll", "BeforeDelete", "AfterDelete", "AfterScroll"}, RecordSet::State::Browse, 1, {alpha, beta}},
        {"deleting a new row only drops it",
         [](RecordSet& rs) {
             // A row never posted is removed by cancelling it, so only cancel events appear and
             // the store is not touched.
             rs.insert();
             rs.remove();
         },
         concat(newRow, {"BeforeCancel", "AfterCancel", "AfterScroll"}), RecordSet::State::Browse, 1,
         {alpha, beta, gamma}},
        {"deleting while editing drops the edit with the row",
         [&](RecordSet& rs) {
             // Deleting an edited row raises neither post nor cancel; the edit goes with the row.
             rs.edit();
             setName(rs, delta);
             rs.remove();
         },
         {"AfterEdit", "Change:NAME", "BeforeDelete", "AfterDelete", "AfterScroll"}, RecordSet::State::Browse, 1,
         {alpha, gamma}},
        {"next on the last row stays and still reports the scroll",
         [](RecordSet& rs) {
             // next on the last row sets eof, keeps the cursor at 2 and still reports a scroll.
             rs.last();
             rs.next();
             EXPECT_TRUE(rs.eof());
         },
         {"AfterScroll", "AfterScroll"}, RecordSet::State::Browse, 2, {alpha, beta, gamma}},
        {"prior on the first row sets bof",
         [](RecordSet& rs) {
             // prior on the first row sets bof, keeps the cursor at 0 and still reports a scroll.
             rs.first();
             rs.prior();
             EXPECT_TRUE(rs.bof());
         },
         {"AfterScroll", "AfterScroll"}, RecordSet::State::Browse, 0, {alpha, beta, gamma}},
        {"a locate that finds nothing reports nothing",
         [](RecordSet& rs) {
             // The failed locate leaves the cursor and raises nothing; the second moves to Gamma
             // at 2.
             EXPECT_FALSE(rs.locate({QStringLiteral("NAME")}, {QStringLiteral("Zeta")}));
             EXPECT_TRUE(rs.locate({QStringLiteral("NAME")}, {QStringLiteral("Gamma")}));
         },
         {"AfterScroll"}, RecordSet::State::Browse, 2, {alpha, beta, gamma}},
        {"edit on an empty record set starts an insert", [](RecordSet& rs) { rs.edit(); }, newRow,
         RecordSet::State::Insert, 0, {QString()}, emptyFirst},
    };

    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Database cases commit changes, so the seed is restored before each case.
        database.reseed(); // every case starts from the same three rows
        auto rs = makeItems();
        if (c.setup)
            c.setup(*rs);
        Events events;
        recordEvents(*rs, events);
        c.act(*rs);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(rs->state(), c.state);
        EXPECT_EQ(rs->currentRow(), c.currentRow);
        EXPECT_EQ(namesInOrder(*rs), c.names);
        expectStoreMatches(*rs);
    }
}

// onFieldChange runs for values the program sets, including values set from inside the handler,
// but not for values read from the store.
TEST_P(RecordSetTest, FieldChangesRunForProgramValuesAndNestedSetsButNotForLoadedValues)
{
    auto rs = makeItems();
    QStringList changes;
    int amountCalls = 0;
    // The handler chains AMOUNT to NAME to DUE. The expected events show that setting AMOUNT again
    // inside its own call raises no new event, while each other field raises one.
    rs->onFieldChange = [&](RecordSet& r, const QString& field) {
        changes << field;
        if (field == QLatin1String("AMOUNT")) {
            ++amountCalls;
            // Amounts are kept positive by their own handler; setting its own field must not recurse.
            if (r.value(field).toDouble() < 0)
                r.setValue(field, -r.value(field).toDouble());
            r.setValue(QStringLiteral("NAME"), QStringLiteral("Changed"));
        } else if (field == QLatin1String("NAME")) {
            r.setValue(QStringLiteral("DUE"), QDate(2030, 1, 1));
        }
    };

    // Reading values from the store is not a change.
    rs->refresh(); // values read from the store are not changes
    EXPECT_TRUE(changes.isEmpty());

    rs->edit();
    // Starting an edit alone does not mark the row modified.
    EXPECT_FALSE(rs->modified());
    // The integer -5 is turned positive by the handler and stored as the field's double.
    rs->setValue(QStringLiteral("AMOUNT"), -5);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("AMOUNT"), QStringLiteral("NAME"), QStringLiteral("DUE")}));
    EXPECT_EQ(amountCalls, 1);
    EXPECT_EQ(rs->value(QStringLiteral("AMOUNT")).toDouble(), 5.0);
    EXPECT_EQ(rs->value(QStringLiteral("AMOUNT")).metaType().id(), QMetaType::Double); // the field's type
    // oldValue still has Beta's loaded amount of 20.
    EXPECT_EQ(rs->oldValue(QStringLiteral("AMOUNT")).toDouble(), 20.0);
    EXPECT_EQ(rs->value(QStringLiteral("DUE")).toDate(), QDate(2030, 1, 1));
    EXPECT_TRUE(rs->modified());

    changes.clear();
    rs->post(); // the database kind re-reads the row: derived values arrive without change events
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(rs->modified());
    EXPECT_EQ(rs->value(QStringLiteral("AMOUNT")).toDouble(), 5.0);
    if (GetParam() == Kind::Database) {
        // The store derived NAME_UP from the new name and DOUBLED from the amount 5.
        EXPECT_EQ(rs->value(QStringLiteral("NAME_UP")).toString(), QStringLiteral("CHANGED"));
        EXPECT_EQ(rs->value(QStringLiteral("DOUBLED")).toDouble(), 10.0);
    }
}

// Misuse throws DbError and leaves the values unchanged; a failed conversion also names the text
// and the field.
TEST_P(RecordSetTest, MisuseAndBadValuesAreClearErrorsThatChangeNothing)
{
    auto rs = makeItems();
    // setValue needs an edit or insert in progress.
    EXPECT_THROW(rs->setValue(QStringLiteral("NAME"), QStringLiteral("x")), DbError); // not editing
    rs->edit();
    EXPECT_THROW(rs->setValue(QStringLiteral("NO_SUCH_FIELD"), 1), DbError);
    EXPECT_THROW(rs->value(QStringLiteral("NO_SUCH_FIELD")), DbError);
    try {
        rs->setValue(QStringLiteral("AMOUNT"), QStringLiteral("twelve"));
        FAIL() << "text that is no number was taken";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("twelve"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("AMOUNT"))) << e.text().toStdString();
    }
    // The failed conversion left the amount at Beta's 20.
    EXPECT_EQ(rs->value(QStringLiteral("AMOUNT")).toDouble(), 20.0);
    // The text names a day that does not exist, so it is refused.
    EXPECT_THROW(rs->setValue(QStringLiteral("DUE"), QStringLiteral("31.02.2024")), DbError);
    rs->setValue(QStringLiteral("AMOUNT"), QStringLiteral("")); // empty text clears a number
    EXPECT_TRUE(rs->isNull(QStringLiteral("AMOUNT")));
    rs->setValue(QStringLiteral("DUE"), QStringLiteral("2024-02-29"));
    EXPECT_EQ(rs->value(QStringLiteral("DUE")).toDate(), QDate(2024, 2, 29));
    rs->setValue(QStringLiteral("id"), 2.0); // names in any case; a whole double fits an integer
    EXPECT_EQ(rs->value(QStringLiteral("ID")).metaType().id(), QMetaType::Int);
}

// One handler that aborts: the setup before it, the action that reaches it, and the state and row
// count that must remain.
struct AbortCase
{
    const char* name;
    std::function<void(RecordSet&)> arm;  // makes one handler throw SilentAbort
    std::function<void(RecordSet&)> prepare;
    std::function<void(RecordSet&)> act;
    RecordSet::State state;
    int rowCount;
};

TEST_P(RecordSetTest, SilentAbortInABeforeHandlerLeavesStateAndRowsUnchanged)
{
    auto abort = [](RecordSet&) { throw SilentAbort(); };
    auto nothing = [](RecordSet&) {};
    auto editAmount = [](RecordSet& rs) {
        rs.edit();
        rs.setValue(QStringLiteral("AMOUNT"), 99.0);
    };
    // No reseed is needed between cases: each ends by cancelling, and nothing reaches the store.
    const std::vector<AbortCase> cases{
        {"BeforePost of an edit", [&](RecordSet& rs) { rs.beforePost = abort; }, editAmount,
         [](RecordSet& rs) { rs.post(); }, RecordSet::State::Edit, 3},
        {"BeforePost reached by moving", [&](RecordSet& rs) { rs.beforePost = abort; }, editAmount,
         [](RecordSet& rs) { rs.next(); }, RecordSet::State::Edit, 3},
        {"BeforePost of a new row", [&](RecordSet& rs) { rs.beforePost = abort; },
         [](RecordSet& rs) {
             // The new row goes in front of Beta, so the count of 4 includes it.
             rs.insert();
             rs.setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
             rs.setValue(QStringLiteral("AMOUNT"), 99.0);
         },
         [](RecordSet& rs) { rs.post(); }, RecordSet::State::Insert, 4},
        {"BeforeDelete", [&](RecordSet& rs) { rs.beforeDelete = abort; }, nothing, [](RecordSet& rs) { rs.remove(); },
         RecordSet::State::Browse, 3},
        {"BeforeInsert", [&](RecordSet& rs) { rs.beforeInsert = abort; }, nothing, [](RecordSet& rs) { rs.insert(); },
         RecordSet::State::Browse, 3},
        {"OnNewRecord", [&](RecordSet& rs) { rs.onNewRecord = abort; }, nothing, [](RecordSet& rs) { rs.append(); },
         RecordSet::State::Browse, 3},
        {"BeforeCancel", [&](RecordSet& rs) { rs.beforeCancel = abort; }, editAmount,
         [](RecordSet& rs) { rs.cancel(); }, RecordSet::State::Edit, 3},
    };
    for (const AbortCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = makeItems();
        const QStringList storedBefore = database.committedRows();
        c.prepare(*rs);
        // Read after prepare, so it holds the edited 99 where an edit was made.
        const QVariant amount = rs->value(QStringLiteral("AMOUNT"));
        const int current = rs->currentRow();
        c.arm(*rs);
        bool afterRan = false;
        // A chained assignment puts the same recorder in all four after-handlers.
        rs->afterPost = rs->afterDelete = rs->afterInsert = rs->afterCancel = [&](RecordSet&) { afterRan = true; };
        // SilentAbort propagates to the caller, which here is the test.
        EXPECT_THROW(c.act(*rs), SilentAbort);
        EXPECT_FALSE(afterRan);
        EXPECT_EQ(rs->state(), c.state);
        EXPECT_EQ(rs->rowCount(), c.rowCount);
        EXPECT_EQ(rs->currentRow(), current);
        EXPECT_EQ(rs->value(QStringLiteral("AMOUNT")), amount); // an open edit keeps its values
        EXPECT_EQ(database.committedRows(), storedBefore);
        // The before-handlers are cleared so the cancel can go through, since the BeforeCancel
        // case would otherwise abort again.
        rs->beforePost = rs->beforeDelete = rs->beforeInsert = rs->onNewRecord = rs->beforeCancel = nullptr;
        rs->cancel();
        EXPECT_EQ(namesInOrder(*rs), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    }
}

// The rule for a new row nobody touched: the post cancels it and ends quietly.
TEST_P(RecordSetTest, AnUntouchedNewRowIsDroppedWhenTheUserMovesAway)
{
    // A new row that only the program touched counts as unmodified; the beforePost rule cancels it
    // when the user moves away.
    auto rs = makeItems();
    // Values set inside onNewRecord do not mark the row modified; inNewRecord is true only while
    // this handler runs.
    rs->onNewRecord = [](RecordSet& r) {
        r.setValue(QStringLiteral("DUE"), QDate(2024, 6, 1)); // a program default, not a user change
        EXPECT_TRUE(r.inNewRecord());
        EXPECT_FALSE(r.modified());
    };
    rs->beforePost = [](RecordSet& r) {
        if (r.state() == RecordSet::State::Insert && !r.modified()) {
            r.cancel();
            throw SilentAbort();
        }
    };
    rs->insert();
    EXPECT_FALSE(rs->inNewRecord());
    EXPECT_FALSE(rs->modified());
    EXPECT_EQ(rs->value(QStringLiteral("DUE")).toDate(), QDate(2024, 6, 1));
    if (GetParam() == Kind::Database) { // the generator key does not count as a change either
        EXPECT_GT(rs->value(QStringLiteral("ID")).toInt(), 3);
    }

    // next posts the row; the rule cancels it and aborts, leaving Browse, three rows and the
    // cursor back on Beta.
    EXPECT_THROW(rs->next(), SilentAbort);
    EXPECT_EQ(rs->state(), RecordSet::State::Browse);
    EXPECT_EQ(rs->rowCount(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("NAME")).toString(), QStringLiteral("Beta"));
    expectStoreMatches(*rs);

    // Without the abort the post still ends where the handler cancelled the row.
    rs->beforePost = [](RecordSet& r) {
        if (r.state() == RecordSet::State::Insert && !r.modified())
            r.cancel();
    };
    bool posted = false;
    rs->afterPost = [&](RecordSet&) { posted = true; };
    rs->insert();
    rs->post();
    EXPECT_FALSE(posted);
    EXPECT_EQ(rs->rowCount(), 3);
    expectStoreMatches(*rs);

    rs->insert();
    rs->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    EXPECT_TRUE(rs->modified());
    // The new row went in front of Beta at 1; next posts it and moves on to Beta, now at 2.
    rs->next(); // a touched row is stored
    EXPECT_TRUE(posted);
    EXPECT_EQ(rs->rowCount(), 4);
    EXPECT_EQ(rs->value(QStringLiteral("NAME")).toString(), QStringLiteral("Beta"));
    expectStoreMatches(*rs);
}

// locate compares each listed field with its value; options allow a case-insensitive and a partial
// match.
TEST_P(RecordSetTest, LocateMatchesSeveralKeysCaseInsensitiveAndPartial)
{
    auto rs = makeItems();
    rs->append();
    rs->setValue(QStringLiteral("NAME"), QStringLiteral("Betamax"));
    rs->setValue(QStringLiteral("AMOUNT"), 40.0);
    rs->setValue(QStringLiteral("DUE"), QDate(2024, 1, 2));
    // A second row starting with "Beta" but with amount 40, so the amount can decide between the
    // two.
    rs->post();
    rs->first();

    const QStringList nameAmount{QStringLiteral("NAME"), QStringLiteral("AMOUNT")};
    struct
    {
        QVariantList values;
        // The cases show the order of the options: the first alone lets "beta" find Beta, and both
        // together let "BET" find Betamax.
        RecordSet::LocateOptions options;
        QString found; // empty: none
    } cases[] = {
        {{QStringLiteral("Beta"), 20}, {}, QStringLiteral("Beta")},
        {{QStringLiteral("beta"), 20}, {}, QString()},
        {{QStringLiteral("beta"), 20}, {true, false}, QStringLiteral("Beta")},
        {{QStringLiteral("BET"), 40}, {true, true}, QStringLiteral("Betamax")}, // the second key decides
        {{QStringLiteral("Bet"), 40}, {false, false}, QString()},
        {{QStringLiteral("bet"), QStringLiteral("40")}, {true, true}, QStringLiteral("Betamax")}, // number as text
        {{QStringLiteral("Gamma"), QVariant()}, {}, QString()}, // null matches only null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values[0].toString().toStdString() + " " + c.values[1].toString().toStdString());
        // Each case starts at Alpha, and a failed locate leaves the cursor there, which the name
        // check relies on.
        rs->first();
        EXPECT_EQ(rs->locate(nameAmount, c.values, c.options), !c.found.isEmpty());
        EXPECT_EQ(rs->value(QStringLiteral("NAME")).toString(), c.found.isEmpty() ? QStringLiteral("Alpha") : c.found);
    }
    // The date given as text is converted to the field's type before comparing.
    EXPECT_TRUE(rs->locate({QStringLiteral("DUE"), QStringLiteral("AMOUNT")}, {QStringLiteral("2024-01-02"), 40.0}));
    EXPECT_EQ(rs->value(QStringLiteral("NAME")).toString(), QStringLiteral("Betamax"));
    // Fewer values than fields is refused.
    EXPECT_THROW(rs->locate({QStringLiteral("NAME")}, {}), DbError);
}

// disableControls nests and holds back view signals until the outermost enableControls; the record
// set's own handlers keep running.
TEST_P(RecordSetTest, DisabledControlsHoldBackViewSignalsUntilEnabled)
{
    auto rs = makeItems();
    int resets = 0, inserted = 0, changed = 0;
    QObject::connect(rs.get(), &RecordSet::reset, [&] { ++resets; });
    QObject::connect(rs.get(), &RecordSet::rowInserted, [&](int) { ++inserted; });
    QObject::connect(rs.get(), &RecordSet::rowChanged, [&](int) { ++changed; });
    int scrolls = 0;
    rs->afterScroll = [&](RecordSet&) { ++scrolls; };

    rs->disableControls();
    // Two calls need two enableControls before any signal is sent.
    rs->disableControls(); // nested
    rs->append();
    rs->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    rs->post();
    rs->first();
    rs->enableControls();
    // The first enableControls leaves one level in place, so nothing has been sent yet.
    EXPECT_EQ(resets + inserted + changed, 0);
    // The append and first each reported a scroll while signals were held back.
    EXPECT_EQ(scrolls, 2); // handlers still run
    rs->enableControls();
    // The held-back changes arrive as one reset, not as the row signals they replaced.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(inserted, 0);
    EXPECT_TRUE(rs->controlsDisabled() == false);
}

// Both kinds run every test, named by nameOf so each instance ends in Dataset or MemTable.
INSTANTIATE_TEST_SUITE_P(BothKinds, RecordSetTest, ::testing::Values(Kind::Database, Kind::Memory),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(nameOf(info.param)); });

} // namespace
