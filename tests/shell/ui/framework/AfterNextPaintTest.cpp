// Work that waits for a widget's next paint: once, after the paint, never inside it; a widget that
// is not painted still gets it; a cancelled wait never runs.
#include "shell/ui/framework/AfterNextPaint.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PaintedWidget : public QWidget
{
public:
    bool painting = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        painting = true;
        QPainter(this).fillRect(rect(), Qt::white);
        painting = false;
    }
};

TEST(AfterNextPaintTest, RunsOnceAfterThePaintOrAfterAWhileWhenNotPainted)
{
    struct Case
    {
        const char* what;
        bool shown;
        int fallback;
    };
    // Shown: the paint comes long before the fallback; hidden: only the fallback can run it.
    for (const Case& c : {Case{"shown", true, 60000}, Case{"hidden", false, 50}}) {
        SCOPED_TRACE(c.what);
        PaintedWidget widget;
        widget.resize(200, 100);
        int runs = 0;
        bool duringPaint = false;
        AfterNextPaint::run(&widget, [&] {
            ++runs;
            duringPaint = widget.painting;
        }, c.fallback);
        EXPECT_EQ(runs, 0);
        if (c.shown) {
            widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
        widget.update(); // later paints run nothing more
        QTest::qWait(100);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(duringPaint);
    }
}

TEST(AfterNextPaintTest, DestroyingTheWaitCancelsTheWork)
{
    QWidget widget;
    int runs = 0;
    delete AfterNextPaint::run(&widget, [&] { ++runs; }, 10);
    widget.show();
    QTest::qWait(100);
    EXPECT_EQ(runs, 0);
}

} // namespace
