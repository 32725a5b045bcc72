// The grid widget: selections made with the mouse, the current row shared with the record set,
// the filter row and the footer.
#include "../framework/UiTestSupport.h"
#include "GridTestSupport.h"
#include "shell/NumberFormats.h"
#include "shell/Settings.h"
#include "shell/ui/grid/GridCommands.h"
#include "store/dataset/DatasetModel.h"

#include <QAction>
#include <QCompleter>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Columns 0 NAME, 1 AMOUNT, 2 NOTE; the tests address cells, filter editors and footer texts by
// these positions.
std::vector<FieldDef> itemFields()
{
    return {gridField(QStringLiteral("NAME")), gridField(QStringLiteral("AMOUNT"), QMetaType::Double),
            gridField(QStringLiteral("NOTE"))};
}

// Amounts 10, 20 and 30: the footer starts at 60, and a shift-click over rows 0 to 1 sums 10 + 20
// = 30, with the text cells adding nothing.
std::vector<QVariantList> itemRows()
{
    return {{QStringLiteral("A"), 10.0, QStringLiteral("x")},
            {QStringLiteral("B"), 20.0, QStringLiteral("y")},
            {QStringLiteral("C"), 30.0, QStringLiteral("z")}};
}

class GridWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRounding = Settings::instance().roundAmounts;
        Settings::instance().roundAmounts = 1;
        // The grid is shown and waited on before each test because mouse clicks, visualRect and
        // header positions need a laid-out window.
        f.grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.grid.get()));
    }
    void TearDown() override { Settings::instance().roundAmounts = savedRounding; }

    // Gives the cell centre in viewport coordinates, which is where the clicks are sent, on
    // viewport().
    QPoint cellCentre(int row, int column) const { return f.grid->visualRect(f.grid->model()->index(row, column)).center(); }

    // The fixture is a member built before SetUp runs, so SetUp can already show its grid.
    GridFixture f{itemFields(), itemRows()};
    int savedRounding = 0;
};

// A plain TEST: the grid is never shown and the rounding setting is left as it is.
TEST(GridDisplay, ASectionsOwnModelShowsItsAmountsInTheDisplayFormat)
{
    std::vector<FieldDef> fields = {gridField(QStringLiteral("NAME")),
                                    gridField(QStringLiteral("AMOUNT"), QMetaType::Double)};
    fields[1].displayFormat = QStringLiteral("#,###.00");
    GridFixture f{fields, {{QStringLiteral("Salary"), 4300.0}}};
    // The model is parented to the grid and replaces the one the grid built for itself.
    auto* own = new DatasetModel(f.table.get(), f.grid.get()); // as a section builds its own
    f.grid->setModel(own);
    const QString shown = f.grid->model()->index(0, 1).data().toString();
    // The expected text comes from NumberFormats::format with the field's own format, so the test
    // follows that function rather than a fixed string; the next check rules out the raw "4300".
    EXPECT_EQ(shown, NumberFormats::format(4300.0, fields[1].displayFormat));
    EXPECT_NE(shown, QStringLiteral("4300")) << "not the plain text of a model without the grid's cell text";
}

// A section that puts a new model in on every show must not leave a selection model behind each
// time; the one in use still selects.
TEST_F(GridWidgetTest, ASwappedModelLeavesNoSelectionModelBehind)
{
    // Counts only the direct QItemSelectionModel children of the grid and its two headers, the
    // owners a swapped model could leave one under.
    const auto selectionModels = [&] {
        int count = 0;
        for (QObject* owner : {static_cast<QObject*>(f.grid.get()), static_cast<QObject*>(f.grid->horizontalHeader()),
                               static_cast<QObject*>(f.grid->verticalHeader())})
            count += static_cast<int>(owner->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly).size());
        return count;
    };
    for (int i = 0; i < 20; ++i) {
        f.grid->setModel(new DatasetModel(f.table.get(), f.grid.get()));
        // Flushing deferred deletes after each swap removes any selection model already queued for
        // deletion, so only live ones are counted; a leak over twenty swaps would go far past the
        // bound of three.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_LE(selectionModels(), 3);
    // The selection model left in place must still be wired to the current model.
    f.grid->selectRow(1);
    EXPECT_TRUE(f.grid->selectionModel()->isRowSelected(1, {}));
}

TEST_F(GridWidgetTest, ClickingMovesTheCurrentRowWithoutSelecting)
{
    // A plain click sets the current cell and moves the table to row 2 but leaves the selection
    // kind None.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 1));
    EXPECT_EQ(f.grid->selectionKind(), TallicorGrid::SelectionKind::None);
    EXPECT_EQ(f.table->currentRow(), 2);
    EXPECT_EQ(f.grid->currentIndex().column(), 1);
}

TEST_F(GridWidgetTest, ShiftClickSelectsARectangle)
{
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0, 0));
    // The first click sets the anchor and the shift-click spans to cell (1, 1), giving rows 0 to 1
    // and columns 0 to 1.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(1, 1));
    ASSERT_EQ(f.grid->selectionKind(), TallicorGrid::SelectionKind::Rectangle);
    const TallicorGrid::CellRange range = f.grid->selectionRange();
    EXPECT_EQ(range.top, 0);
    EXPECT_EQ(range.bottom, 1);
    EXPECT_EQ(range.left, 0);
    EXPECT_EQ(range.right, 1);
    EXPECT_EQ(GridSumText(f.grid.get(), false), QStringLiteral("Selection Sum = 30"));
}

TEST_F(GridWidgetTest, HeadersSelectRowsAndColumnsAndCtrlASelectsAll)
{
    QHeaderView* rows = f.grid->verticalHeader();
    // x is the middle of the vertical header and y the middle of section 1, both in the header
    // viewport's coordinates.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rows->width() / 2, rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2));
    EXPECT_EQ(f.grid->selectionKind(), TallicorGrid::SelectionKind::Rows);
    EXPECT_EQ(f.grid->selectedRowNumbers(), QList<int>{1});

    QHeaderView* columns = f.grid->horizontalHeader();
    // A point 5 pixels down, in the middle of column section 2.
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(columns->sectionViewportPosition(2) + columns->sectionSize(2) / 2, 5));
    EXPECT_EQ(f.grid->selectionKind(), TallicorGrid::SelectionKind::Columns);
    EXPECT_EQ(f.grid->selectedColumnNumbers(), QList<int>{2});

    // The shortcut is sent to the grid itself.
    QTest::keyClick(f.grid.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.grid->selectionKind(), TallicorGrid::SelectionKind::All);
}

TEST_F(GridWidgetTest, TheGridFollowsTheRecordSetAndARefusedPostKeepsItOnTheRow)
{
    // Moving the table moves the grid's current row: the record set leads here, the grid follows.
    f.table->moveTo(2);
    EXPECT_EQ(f.grid->currentIndex().row(), 2);

    f.table->moveTo(0);
    f.table->edit();
    f.table->setValue(QStringLiteral("NAME"), QVariant());
    // The hook is installed after the edit, so it only judges the post the grid attempts when it
    // tries to leave row 0. SilentAbort refuses that post; the grid then stays on row 0 and the
    // table keeps its edit.
    f.table->beforePost = [](RecordSet& rs) {
        if (rs.isNull(QStringLiteral("NAME")))
            throw SilentAbort();
    };
    f.grid->setCurrentIndex(f.index(1, QStringLiteral("NAME")));
    EXPECT_EQ(f.table->currentRow(), 0);
    EXPECT_EQ(f.grid->currentIndex().row(), 0);
    EXPECT_EQ(f.table->state(), RecordSet::State::Edit);
}

TEST_F(GridWidgetTest, FilterEditorsReportWhatWasTyped)
{
    // Showing the filter row creates one QLineEdit per column inside the horizontal header, named
    // "filter" plus the column number.
    f.grid->setFilterRowVisible(true);
    QSignalSpy spy(f.grid.get(), &TallicorGrid::filterChanged);
    auto* editor = f.grid->horizontalHeader()->findChild<QLineEdit*>(QStringLiteral("filter2"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The apostrophe must reach the signal and filterText unchanged.
    QTest::keyClicks(editor, QStringLiteral("Rent's"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(spy.wait(1000)); // applied once the key is done
    // Processing the remaining events before counting lets a second emission from the same Return
    // show up, so exactly one is required.
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("Rent's"));
    EXPECT_EQ(f.grid->filterText(2), QStringLiteral("Rent's"));
}

TEST_F(GridWidgetTest, TheClearButtonOfAFilterDropsTheFilter)
{
    f.grid->setFilterRowVisible(true);
    QSignalSpy spy(f.grid.get(), &TallicorGrid::filterChanged);
    auto* editor = f.grid->horizontalHeader()->findChild<QLineEdit*>(QStringLiteral("filter0"));
    ASSERT_NE(editor, nullptr);
    // A filter is applied first so the clear button has something to drop.
    QTest::keyClicks(editor, QStringLiteral("A"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(spy.wait(1000));
    // The clear button is the line edit's own tool button.
    QToolButton* clear = nullptr;
    // The last visible tool button among the editor's children is taken; this relies on the editor
    // holding text at this point.
    for (QToolButton* button : editor->findChildren<QToolButton*>()) {
        if (button->isVisible())
            clear = button;
    }
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(editor->text().isEmpty());
    ASSERT_TRUE(spy.wait(1000)) << "the emptied filter must be applied";
    EXPECT_EQ(spy.last().at(0).toInt(), 0);
    EXPECT_TRUE(spy.last().at(1).toString().isEmpty());
}

TEST_F(GridWidgetTest, EnterOnAFiltersOpenSuggestionsAppliesItEvenWhenTheSuggestionsAreRebuilt)
{
    f.grid->setFilterRowVisible(true);
    // The window is activated so the editor can take focus and the suggestion popup can open.
    f.grid->activateWindow();
    auto* editor = f.grid->horizontalHeader()->findChild<QLineEdit*>(QStringLiteral("filter2"));
    ASSERT_NE(editor, nullptr);
    const QStringList names{QStringLiteral("Dining"), QStringLiteral("Groceries")};
    f.grid->setFilterCompletions(2, names);
    // The completer installed by setFilterCompletions, read before the handler below replaces it.
    QCompleter* kept = editor->completer();
    ASSERT_NE(kept, nullptr);
    // What a section does when a filter is applied: new suggestions, here in a new list the
    // old way, which deleted the list that was still handling the Enter key.
    QStringList applied;
    // The handler has the grid as its context object, so the connection goes when the grid does.
    QObject::connect(f.grid.get(), &TallicorGrid::filterChanged, f.grid.get(), [&](int, const QString& text) {
        applied << text;
        delete editor->completer();
        editor->setCompleter(new QCompleter(names, editor));
    });
    editor->setFocus();
    // "Din" matches only "Dining", so row 0 of the completion model holds that name.
    QTest::keyClicks(editor, QStringLiteral("Din"));
    QAbstractItemView* suggestions = kept->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions->isVisible(); }, 1000));
    suggestions->setCurrentIndex(kept->completionModel()->index(0, 0));
    QTest::keyClick(suggestions, Qt::Key_Return);
    // There must be exactly one application, with the full suggestion rather than the typed "Din",
    // even though the handler deleted the completer during that Enter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.isEmpty(); }, 1000));
    EXPECT_EQ(applied, QStringList{QStringLiteral("Dining")});

    // Refilling keeps the list: the same completer, new names.
    const QCompleter* current = editor->completer();
    // The completer the handler set is kept and gets a new model of two rows.
    f.grid->setFilterCompletions(2, {QStringLiteral("Rent"), QStringLiteral("Travel")});
    EXPECT_EQ(editor->completer(), current);
    EXPECT_EQ(editor->completer()->model()->rowCount(), 2);
}

TEST_F(GridWidgetTest, FooterSumsFollowTheRows)
{
    f.grid->setFooterVisible(true);
    // Column 1 is summed, 10 + 20 + 30 = 60, and column 0 shows a fixed label.
    f.grid->setFooterSum(1);
    f.grid->setFooterText(0, QStringLiteral("Total"));
    EXPECT_EQ(f.grid->footerText(1), QStringLiteral("60"));
    EXPECT_EQ(f.grid->footerText(0), QStringLiteral("Total"));

    f.table->moveTo(0);
    f.table->edit();
    // Posting 110 over 10 raises the sum by 100 to 160, so the footer is recomputed after a post.
    f.table->setValue(QStringLiteral("AMOUNT"), 110.0);
    f.table->post();
    EXPECT_EQ(f.grid->footerText(1), QStringLiteral("160"));

    // The footer sits below the rows, never over them.
    auto* footer = f.grid->findChild<QWidget*>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    // QRect::bottom() is the viewport's last pixel row, so + 1 means the footer starts right below
    // it, with no overlap.
    EXPECT_EQ(footer->geometry().top(), f.grid->viewport()->geometry().bottom() + 1);
}

TEST_F(GridWidgetTest, TheLastRowCanBeScrolledIntoViewAboveTheFooter)
{
    // Amounts cycle 0 to 4, adding 10 per five rows: 40 cycles give 400.
    std::vector<QVariantList> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({QStringLiteral("row %1").arg(i), double(i % 5), QString()});
    f.table->setRows(many);
    f.grid->setFooterVisible(true);
    f.grid->setFooterSum(1);
    // Lets the grid take in the new rows and lay out the footer before scrolling.
    QCoreApplication::processEvents();
    f.grid->scrollToBottom();
    const QRect last = f.grid->visualRect(f.grid->model()->index(199, 0));
    EXPECT_TRUE(last.isValid());
    // visualRect is in viewport coordinates, so a bottom inside the viewport's height means row
    // 199 is in view above the footer.
    EXPECT_LE(last.bottom(), f.grid->viewport()->height() - 1) << "the last row is not hidden under the footer";
    EXPECT_EQ(f.grid->footerText(1), QStringLiteral("400"));
}

TEST_F(GridWidgetTest, ColumnWidthsSurviveReadingTheRowsAgain)
{
    // The width is set before the table is closed and its rows are read again on open.
    f.grid->setColumnWidth(1, 157);
    f.table->close();
    f.table->setRows(itemRows());
    f.table->open();
    EXPECT_EQ(f.grid->columnWidth(1), 157);
}

} // namespace
