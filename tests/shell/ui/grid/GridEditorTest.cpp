// Cell editors: a choice made with the mouse in a drop-down list, and what a refused value's
// message calls the column.
#include "../framework/UiTestSupport.h"
#include "GridTestSupport.h"
#include "shell/ui/grid/GridItemDelegate.h"
#include "shell/ui/grid/PairTitleOverlay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::vector<FieldDef> rowFields()
{
    // KIND at column 1 gets the drop-down. AMOUNT and PAID at columns 2 and 3 are numeric.
    return {gridField(QStringLiteral("NAME")), gridField(QStringLiteral("KIND")),
            gridField(QStringLiteral("AMOUNT"), QMetaType::Double), gridField(QStringLiteral("PAID"), QMetaType::Double)};
}

std::vector<QVariantList> someRows(int count)
{
    // Every row starts as "Expense", so a choice that lands on a wrong row shows up in the final
    // check.
    std::vector<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QStringLiteral("row %1").arg(i), QStringLiteral("Expense"), double(i), 0.0});
    return rows;
}

// Eight kinds. "Savings" is the new row's value, and the test below avoids it as the choice.
const QStringList Kinds{QStringLiteral("Income"), QStringLiteral("Expense"), QStringLiteral("Transfer"),
                        QStringLiteral("Investment"), QStringLiteral("Savings"), QStringLiteral("Special"),
                        QStringLiteral("Reimbursable"), QStringLiteral("Gift")};

// A drop-down editor for KIND that takes a choice at once, as the sections' type lists do.
class KindDelegate : public GridItemDelegate
{
public:
    using GridItemDelegate::GridItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only column 1 gets a combo box. Every other column keeps the base editor.
        if (index.column() != 1)
            return GridItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->addItems(Kinds);
        // All kinds are shown without scrolling, so every choice has a place on screen that the
        // test can measure.
        box->setMaxVisibleItems(Kinds.size());
        // Choosing an item commits and closes the editor at once, with no Enter needed. The
        // const_cast is needed because createEditor is const while emitting the delegate's signals
        // is not.
        connect(box, &QComboBox::activated, this, [this, box] {
            emit const_cast<KindDelegate*>(this)->commitData(box);
            emit const_cast<KindDelegate*>(this)->closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The combo box is filled and read back by its text. Other editors go to the base
        // delegate.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(index.data().toString());
        else
            GridItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else
            GridItemDelegate::setModelData(editor, model, index);
    }
};

TEST(GridEditor, AChoiceClickedInAListOverTheRowAboveStaysOnTheNewRow)
{
    GridFixture f(rowFields(), someRows(6));
    f.grid->setSharedKeyHandling(true);
    f.grid->setItemDelegate(new KindDelegate(f.grid.get()));
    f.grid->resize(500, 300);
    f.grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.grid.get()));
    f.grid->activateWindow();

    // The appended row comes after the six rows, at row 6, so the open list can cover rows above
    // it.
    f.table->append();
    f.table->setValue(QStringLiteral("NAME"), QStringLiteral("new"));
    f.table->setValue(QStringLiteral("KIND"), QStringLiteral("Savings")); // the list opens with it over the cell
    const int newRow = f.table->currentRow();
    const QModelIndex kind = f.grid->model()->index(newRow, 1);
    f.grid->setCurrentIndex(kind);
    f.grid->edit(kind);
    auto* box = f.grid->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    // A click on the centre of the combo box opens its list.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    // The list goes with its editor when the editor closes.
    QPointer<QAbstractItemView> list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 1000));

    // The first choice whose line lies over a row above the new one.
    const QPoint gridTop = f.grid->viewport()->mapToGlobal(QPoint(0, 0));
    int choice = -1;
    QPoint at;
    // Each item's centre is mapped to global coordinates and then into grid-viewport y. rowAt
    // gives the row beneath it. The first item over rows 0 to newRow-1 that is not the current
    // "Savings" is picked.
    for (int i = 0; i < Kinds.size() && choice < 0; ++i) {
        const QRect line = list->visualRect(list->model()->index(i, 0));
        const QPoint global = list->viewport()->mapToGlobal(line.center());
        const int rowUnder = f.grid->rowAt(global.y() - gridTop.y());
        if (rowUnder >= 0 && rowUnder < newRow && Kinds[i] != QLatin1String("Savings")) {
            choice = i;
            at = line.center();
        }
    }
    ASSERT_GE(choice, 0) << "no choice lies over a row above";
    // The same point in grid-viewport coordinates, used for the second click.
    const QPoint onGrid = f.grid->viewport()->mapFromGlobal(list->viewport()->mapToGlobal(at));
    QTest::qWait(QApplication::doubleClickInterval() + 100); // a list ignores a click right after opening
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The second click of a double click on the choice finds the list gone and the row beneath.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, onGrid);
    QTest::qWait(100);

    EXPECT_TRUE(!list || !list->isVisible());
    // Six rows plus the appended one make seven.
    EXPECT_EQ(f.table->rowCount(), 7) << "the new row is still there";
    const int nameField = f.table->fieldIndex(QStringLiteral("NAME"));
    const int kindField = f.table->fieldIndex(QStringLiteral("KIND"));
    EXPECT_EQ(f.table->currentRow(), newRow);
    EXPECT_EQ(f.grid->currentIndex().row(), newRow);
    EXPECT_EQ(f.table->valueAt(newRow, nameField).toString(), QStringLiteral("new"));
    EXPECT_EQ(f.table->valueAt(newRow, kindField).toString(), Kinds[choice]);
    // No row above the new one took the choice.
    for (int row = 0; row < newRow; ++row)
        EXPECT_EQ(f.table->valueAt(row, kindField).toString(), QStringLiteral("Expense")) << row;
}

TEST(GridEditor, ARefusedAmountNamesTheColumnWithItsUpperTitle)
{
    GridFixture f(rowFields(), someRows(2));
    // AMOUNT and PAID are labelled "+" and "-" so that the pair overlay titles them "Checking +"
    // and "Checking -".
    f.table->field(QStringLiteral("AMOUNT")).displayLabel = QStringLiteral("+");
    f.table->field(QStringLiteral("PAID")).displayLabel = QStringLiteral("-");
    f.grid->setRecordSet(f.table.get());
    auto* titles = new PairTitleOverlay(f.grid->horizontalHeader());
    titles->setPairs({{2, 3, QStringLiteral("Checking")}});
    EXPECT_EQ(f.grid->columnTitle(3), QStringLiteral("Checking -"));
    // A column outside any pair keeps its plain name.
    EXPECT_EQ(f.grid->columnTitle(0), QStringLiteral("NAME"));

    const QModelIndex paid = f.grid->model()->index(0, 3);
    QLineEdit editor;
    editor.setText(QStringLiteral("12x"));
    MessageBoxAnswerer answerer;
    // Calling setModelData directly with "12x" makes the delegate refuse the value. One message
    // quotes the combined title, and PAID stays 0.
    f.grid->itemDelegate()->setModelData(&editor, f.grid->model(), paid);
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].text.contains(QStringLiteral("\"Checking -\""))) << answerer.seen[0].text.toStdString();
    EXPECT_EQ(f.value(0, QStringLiteral("PAID")).toDouble(), 0.0);
}

} // namespace
