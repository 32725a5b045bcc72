// A section with a row that cannot be stored is not left: switching, Back and closing keep the
// user on the row (the refusal's message shown), and nothing typed is dropped.
#include "MainWindowTestSupport.h"

#include "shell/ui/framework/FrameworkHooks.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/MemTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// A section as the built ones are: one grid over its rows, and a deactivation that closes what
// it opened, dropping any edit still pending.
class RowsFrame : public CountingFrame
{
public:
    RowsFrame(int id, QWidget* parent) : CountingFrame(id, parent)
    {
        FieldDef name;
        name.name = QStringLiteral("NAME");
        name.type = QMetaType::QString;
        name.size = 30;
        rows.setFields({name});
        rows.setRows({{QStringLiteral("Rent")}});
        rows.open();
        grid = new TallicorGrid(body());
        grid->setObjectName(QStringLiteral("grRows"));
        grid->setRecordSet(&rows);
        (new QVBoxLayout(body()))->addWidget(grid);
        // The posting rules refuse an empty name with a message.
        rows.beforePost = [this](RecordSet& records) {
            if (records.value(QStringLiteral("NAME")).toString().isEmpty()) {
                ++refusals;
                throw SilentAbort();
            }
        };
    }
    ~RowsFrame() override { delete grid; } // before the rows it shows
    void deactivate() override
    {
        CountingFrame::deactivate();
        if (rows.isEditing())
            rows.cancel();
    }

    MemTable rows;
    TallicorGrid* grid = nullptr;
    int refusals = 0;
};

class SectionLeaveTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SectionCatalog::setFactory(7, [](QWidget* parent) { return new RowsFrame(7, parent); });
        placeDatabaseFile();
        Settings::instance().initFrame = 13;
        startForm();
        // Budget, then accounts: Back has somewhere to go.
        form->actions()[MainAction::Accounts]->trigger();
        accounts = static_cast<RowsFrame*>(form->frame(7));
    }
    void TearDown() override
    {
        FrameworkHooks::postPendingRow = {};
        MainWindowTest::TearDown();
    }

    // A row typed but not stored: a new one at the end, or a change of the stored one.
    void typeRow(bool newRow, const QString& text)
    {
        if (newRow)
            accounts->rows.append();
        else
            accounts->rows.edit();
        accounts->rows.setValue(QStringLiteral("NAME"), text);
    }

    RowsFrame* accounts = nullptr;
};

TEST_F(SectionLeaveTest, ARefusedRowKeepsTheUserInTheSectionWhateverTheWayOut)
{
    struct Way
    {
        const char* name;
        std::function<void(TMainForm&)> leave;
    };
    const Way ways[] = {
        {"another section", [](TMainForm& f) { f.actions()[MainAction::BudgetTemplate]->trigger(); }},
        {"a section shown by code", [](TMainForm& f) { f.showSection(FrameId::Transactions); }},
        {"Back", [](TMainForm& f) { EXPECT_FALSE(f.goBack()); }},
        {"closing", [](TMainForm& f) { EXPECT_FALSE(f.close()); }},
    };
    for (const bool newRow : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (newRow ? ", new row" : ", changed row"));
            typeRow(newRow, QString());
            const int rowsBefore = accounts->rows.rowCount();
            const int refusalsBefore = accounts->refusals;
            way.leave(*form);

            EXPECT_EQ(form->activeFrame().id, 7);
            EXPECT_EQ(form->attachedFrame(), accounts);
            EXPECT_TRUE(form->sectionBar()->button(MainAction::Accounts)->isChecked());
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(QFileInfo::exists(paths.runningMarkerFile)) << "nothing of the shutdown ran";
            EXPECT_EQ(accounts->refusals, refusalsBefore + 1) << "the rules were asked and said why";
            EXPECT_TRUE(accounts->rows.isEditing()) << "the typed row is still there";
            EXPECT_EQ(accounts->rows.rowCount(), rowsBefore);
            accounts->rows.cancel();
        }
    }
    EXPECT_EQ(accounts->deactivations, 0);
}

TEST_F(SectionLeaveTest, AnAcceptedRowIsStoredBeforeTheSectionIsLeft)
{
    typeRow(true, QStringLiteral("Groceries"));
    form->actions()[MainAction::BudgetTemplate]->trigger();
    EXPECT_EQ(form->activeFrame().id, 13);
    EXPECT_EQ(accounts->deactivations, 1);
    ASSERT_EQ(accounts->rows.rowCount(), 2);
    EXPECT_EQ(accounts->rows.valueAt(1, 0).toString(), QStringLiteral("Groceries"));

    // The posting rules' own step is used when the program has one; it may drop an untouched row.
    form->actions()[MainAction::Accounts]->trigger();
    int asked = 0;
    FrameworkHooks::postPendingRow = [&asked](RecordSet& records) {
        ++asked;
        records.cancel();
    };
    accounts->rows.append();
    form->actions()[MainAction::BudgetTemplate]->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->activeFrame().id, 13);
    EXPECT_EQ(accounts->rows.rowCount(), 2);
}

TEST_F(SectionLeaveTest, AnErrorFromTheStoreIsShownAndKeepsTheRow)
{
    FrameworkHooks::postPendingRow = [](RecordSet&) { throw std::runtime_error("disk is read-only"); };
    typeRow(false, QStringLiteral("Rent and water"));
    QString shown;
    answerNextModal([&shown](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    form->actions()[MainAction::BudgetTemplate]->trigger();
    EXPECT_EQ(shown, QStringLiteral("disk is read-only"));
    EXPECT_EQ(form->activeFrame().id, 7);
    EXPECT_EQ(accounts->rows.value(QStringLiteral("NAME")).toString(), QStringLiteral("Rent and water"));
}

} // namespace
