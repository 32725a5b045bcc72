// What the grid paints and lays out while nobody touches it: nothing, once it has settled; and
// the current cell's frame.
#include "GridTestSupport.h"
#include "shell/ui/grid/PairTitleOverlay.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Counts events of some types that reach a widget.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, std::initializer_list<QEvent::Type> types) : types_(types)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (types_.contains(event->type()))
            ++count;
        return false;
    }

private:
    QList<QEvent::Type> types_;
};

// Ends the test program with a message when the event loop is not back within the limit: a grid
// that lays itself out for ever never returns to the test (nor to the user).
class Watchdog
{
public:
    Watchdog(int seconds, const char* what)
        : thread_([this, seconds, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!stopped_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "%s\n", what);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        stopped_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool done_ = false;
    std::thread thread_;
};

// Lets the grid settle, then counts what happens during an idle spell.
int eventsWhileIdle(QWidget* watched, std::initializer_list<QEvent::Type> types, int settleMs = 150, int idleMs = 300)
{
    QTest::qWait(settleMs);
    EventCounter counter(watched, types);
    QTest::qWait(idleMs);
    return counter.count;
}

std::vector<FieldDef> amountFields(int pairs)
{
    std::vector<FieldDef> fields{gridField(QStringLiteral("TRDATE"), QMetaType::QDate)};
    for (int i = 1; i <= pairs; ++i) {
        fields.push_back(gridField(QStringLiteral("TRDACC%1DEBAA").arg(i, 2, 10, QLatin1Char('0')), QMetaType::Double));
        fields.push_back(gridField(QStringLiteral("TRDACC%1CREAA").arg(i, 2, 10, QLatin1Char('0')), QMetaType::Double));
    }
    return fields;
}

std::vector<QVariantList> amountRows(int rows, int pairs)
{
    std::vector<QVariantList> result;
    for (int r = 0; r < rows; ++r) {
        QVariantList row{QDate(2026, 1, r + 1)};
        for (int i = 0; i < 2 * pairs; ++i)
            row << double(r + i);
        result.push_back(row);
    }
    return result;
}

TEST(GridRepaint, TwoLevelTitlesPaintNothingWhileIdle)
{
    GridFixture f(amountFields(4), amountRows(3, 4));
    QList<PairTitleOverlay::Pair> pairs;
    for (int i = 0; i < 4; ++i)
        pairs.append({1 + 2 * i, 2 + 2 * i, QStringLiteral("Account %1").arg(i + 1)});
    auto* titles = new PairTitleOverlay(f.grid->horizontalHeader());
    titles->setPairs(pairs);
    f.grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.grid.get()));

    EXPECT_LE(eventsWhileIdle(f.grid->horizontalHeader()->viewport(), {QEvent::Paint}), 1);
    EXPECT_LE(eventsWhileIdle(titles, {QEvent::Paint}), 1);

    // Scrolling moves the titles with their columns, and then they are still again.
    f.grid->resize(200, 200);
    QTest::qWait(50);
    f.grid->horizontalScrollBar()->setValue(f.grid->horizontalScrollBar()->maximum());
    QTest::qWait(50);
    EXPECT_EQ(titles->geometry().topLeft(), QPoint(0, 0));
    EXPECT_LE(eventsWhileIdle(f.grid->horizontalHeader()->viewport(), {QEvent::Paint}), 1);
}

TEST(GridRepaint, AFooterNeverSetsTheScrollBarsFlipping)
{
    // Sizes around the point where a few rows fit above the footer or not, and the columns
    // fit beside a vertical scroll bar or not: the scroll bars must settle at each.
    GridFixture f(amountFields(5), amountRows(4, 5));
    f.grid->setFooterVisible(true);
    f.grid->setFooterSum(1);
    f.grid->setFilterRowVisible(true);
    f.grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.grid.get()));
    QTest::qWait(50);
    const QHeaderView* rows = f.grid->verticalHeader();
    const QHeaderView* columns = f.grid->horizontalHeader();
    const int frame = 2 * f.grid->frameWidth();
    const int bar = f.grid->verticalScrollBar()->sizeHint().width();
    const int fitWidth = rows->width() + columns->length() + frame;
    const int fitHeight = columns->height() + rows->length() + frame;
    const int footer = f.grid->findChild<QWidget*>(QStringLiteral("footer"))->height();
    int restless = 0;
    QStringList where;
    const Watchdog watchdog(60, "The grid with a footer never settled: its scroll bars keep flipping.");
    for (int dw = -bar - 2; dw <= bar + 2; dw += 4) {
        for (int dh = -2; dh <= footer + bar + 2; dh += 4) {
            f.grid->resize(fitWidth + dw, fitHeight + dh);
            const int events = eventsWhileIdle(f.grid->viewport(), {QEvent::Resize, QEvent::Paint}, 30, 50);
            if (events > 2) {
                ++restless;
                where << QStringLiteral("%1x%2: %3").arg(fitWidth + dw).arg(fitHeight + dh).arg(events);
            }
        }
    }
    EXPECT_EQ(restless, 0) << where.join(QStringLiteral(", ")).toStdString();

    // Wherever it settles, the last row can be reached above the footer.
    f.grid->resize(fitWidth - bar, fitHeight);
    QTest::qWait(50);
    f.grid->scrollToBottom();
    const QRect last = f.grid->visualRect(f.grid->model()->index(3, 0));
    EXPECT_LE(last.bottom(), f.grid->viewport()->height() - 1);
}

TEST(GridRepaint, TheCurrentCellHasAClearFrameWithOrWithoutTheFocus)
{
    GridFixture f(amountFields(2), amountRows(3, 2));
    f.grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.grid.get()));
    // Current, not selected: a selected cell would be painted in the same colour anyway.
    f.grid->selectionModel()->setCurrentIndex(f.grid->model()->index(1, 1), QItemSelectionModel::NoUpdate);
    f.grid->clearFocus();
    QTest::qWait(20);
    ASSERT_FALSE(f.grid->hasFocus());
    const QRect cell = f.grid->visualRect(f.grid->currentIndex());
    const QColor frame = f.grid->palette().color(QPalette::Active, QPalette::Highlight);
    const QImage image = f.grid->viewport()->grab().toImage();
    const QPoint edges[] = {{cell.left() + 1, cell.center().y()}, {cell.right() - 1, cell.center().y()},
                            {cell.center().x(), cell.top() + 1}, {cell.center().x(), cell.bottom() - 1}};
    for (const QPoint& edge : edges)
        EXPECT_EQ(image.pixelColor(edge).rgb(), frame.rgb()) << edge.x() << "," << edge.y();
    // Other cells have none.
    const QRect other = f.grid->visualRect(f.grid->model()->index(0, 1));
    EXPECT_NE(image.pixelColor(other.left() + 1, other.center().y()).rgb(), frame.rgb());
}

} // namespace
