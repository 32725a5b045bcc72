/*
 * Drives the category dialog through its Places and Purposes tabs on a database stripped of
 * starter categories. It checks the tab captions, the single name column, how New, OK, Cancel and
 * Del reach the TITLES table, and that the place lookup forgets a deleted row. Each test builds a
 * TCategoriesForm on the fixture's module, presses its buttons or types into the current grid row
 * through the model, then checks rows with TITYPE 'C2' for places or 'C3' for purposes. Message
 * boxes are answered by the fixture's recorder, and several tests assert that none appeared.
 */
#include "CategoryFixture.h"
#include "TestSql.h"
#include "reference/categories/ui/CategoriesForm.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/Dataset.h"
#include "store/dataset/DatasetModel.h"
#include "transactions/PostingRules.h"
#include "tests/shell/ui/framework/UiTestSupport.h"

#include <QPushButton>
#include <QTabBar>

namespace {

// Types a name into the grid's current row, as the cell editor does.
void typeName(TCategoriesForm& form, const QString& name)
{
    // Writes through the grid's model at the record set's current row, in column 0, so the name
    // lands on whatever row New has just appended.
    TallicorGrid* grid = form.grid();
    const QModelIndex cell = grid->model()->index(grid->recordSet()->currentRow(), 0);
    ASSERT_TRUE(grid->model()->setData(cell, name));
}

} // namespace

class CategoriesDialog : public CategoryFixture
{
protected:
    // The dialog's tests count what they add: the shipped starter places and purposes go first.
    void SetUp() override
    {
        // Starter rows are removed only after the base setup has opened the module; the posting
        // rules' category lists are then refreshed so they are read again after the removal.
        CategoryFixture::SetUp();
        exec(TestSql::RemoveStarterCategories);
        module->postingRules().refreshCategoryLists();
    }

    // Writes the parameter and reads all parameters back, so a form built afterwards sees the new
    // caption.
    void setCaption(const char* name, const QString& caption)
    {
        module->writeParam(QLatin1String(name), caption);
        module->readParams();
    }

    // Counts live places only: type C2 rows with TIDEL 0, so a row flagged deleted drops out of
    // the count.
    int places() { return count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIDEL = 0"); }

    MessageBoxAnswerer boxes; // any box a test provokes is answered and recorded
};

TEST_F(CategoriesDialog, TabsAreCaptionedWithTheUsersNamesForTheLists)
{
    struct Case
    {
        QString places, purposes, firstTab, secondTab;
    };
    // The first case stores null captions and expects the built-in tab names; the second expects
    // the stored names to replace them. The window title is 'Types' either way, and the tab passed
    // to the constructor is the current one.
    const Case cases[] = {
        {QString(), QString(), "Place", "Category"},
        {"Shop", "Project", "Shop", "Project"},
    };
    for (const Case& c : cases) {
        setCaption("TRCustomName1", c.places);
        setCaption("TRCustomName2", c.purposes);
        TCategoriesForm form(*module, TCategoriesForm::PurposesTab);
        EXPECT_EQ(form.windowTitle(), "Types");
        EXPECT_EQ(form.tabs()->tabText(0), c.firstTab);
        EXPECT_EQ(form.tabs()->tabText(1), c.secondTab);
        EXPECT_EQ(form.tabs()->currentIndex(), TCategoriesForm::PurposesTab);
    }
}

TEST_F(CategoriesDialog, EachTabEditsItsOwnListAndShowsOnlyTheName)
{
    // One place and two purposes go in; the places tab shows 1 row in a single TIDSC30 column
    // headed Name, and the same model shows 2 rows once the purposes tab is current.
    addItem("C2", "Market");
    addItem("C3", "Holiday");
    addItem("C3", "Car");
    TCategoriesForm form(*module, TCategoriesForm::PlacesTab);
    DatasetModel* model = form.grid()->datasetModel();
    EXPECT_EQ(model->columns(), QStringList{"TIDSC30"});
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(form.grid()->columnWidth(0), TCategoriesForm::NameColumnWidth);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Market");

    form.tabs()->setCurrentIndex(TCategoriesForm::PurposesTab);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columns(), QStringList{"TIDSC30"});
}

TEST_F(CategoriesDialog, NewThenOkStoresNothing)
{
    const int before = places();
    TCategoriesForm form(*module, TCategoriesForm::PlacesTab);
    // New appends a row and puts the record set into editing; OK with nothing typed still accepts
    // the dialog, but the live place count is unchanged and no box appears, so the untouched row
    // is dropped quietly.
    form.newButton()->click();
    EXPECT_TRUE(form.grid()->recordSet()->isEditing());
    form.okButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(places(), before);
    EXPECT_TRUE(boxes.seen.isEmpty());
}

TEST_F(CategoriesDialog, OkKeepsATypedNameAndCancelDropsIt)
{
    // Each form lives in its own block so it is destroyed before the count; Cancel rejects and
    // stores nothing, while OK raises the count by one with exactly one C2 row named Bakery.
    const int before = places();
    {
        TCategoriesForm form(*module, TCategoriesForm::PlacesTab);
        form.newButton()->click();
        typeName(form, "Bakery");
        form.cancelButton()->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(places(), before);
    {
        TCategoriesForm form(*module, TCategoriesForm::PlacesTab);
        form.newButton()->click();
        typeName(form, "Bakery");
        form.okButton()->click();
    }
    EXPECT_EQ(places(), before + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Bakery'"), 1);
}

TEST_F(CategoriesDialog, SwitchingTabsKeepsATypedNameInItsOwnList)
{
    TCategoriesForm form(*module, TCategoriesForm::PlacesTab);
    form.newButton()->click();
    typeName(form, "Bakery");
    // Switching tabs while a typed row is open stores that row in the list it was typed into, C2,
    // and not in the list switched to, C3.
    form.tabs()->setCurrentIndex(TCategoriesForm::PurposesTab);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C2' AND TIDSC30 = 'Bakery'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TITLES WHERE TITYPE = 'C3' AND TIDSC30 = 'Bakery'"), 0);
}

TEST_F(CategoriesDialog, DelMarksTheCurrentRowDeletedAndTheLookupsForgetIt)
{
    const int market = addItem("C2", "Market");
    // The place lookup is opened first so the test can watch it go from 1 row to 0; Del sets TIDEL
    // to 1 rather than removing the row, and the grid empties.
    module->qCat2Lookup()->open();
    ASSERT_EQ(module->qCat2Lookup()->rowCount(), 1);
    TCategoriesForm form(*module, TCategoriesForm::PlacesTab);
    form.deleteButton()->click();
    EXPECT_EQ(count("SELECT TIDEL FROM TITLES WHERE TITYPE = 'C2' AND TIID = :id", {{"id", market}}), 1);
    EXPECT_EQ(form.grid()->model()->rowCount(), 0);
    EXPECT_EQ(module->qCat2Lookup()->rowCount(), 0);
    form.deleteButton()->click(); // nothing left: nothing happens
    EXPECT_TRUE(boxes.seen.isEmpty());
}
