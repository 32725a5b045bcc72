/*
 * Paints a row of group titles over the top of a header's viewport, each title spanning a pair of
 * logical columns. The widget is a child of the viewport and lets mouse events through. It
 * repaints on section resizes, moves, count changes and horizontal scrolling. follow() keeps it at
 * the full viewport width, one text line tall, above its siblings and shown.
 */
#include "shell/ui/grid/PairTitleOverlay.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

PairTitleOverlay::PairTitleOverlay(QHeaderView* header) : QWidget(header->viewport()), header_(header)
{
    // Clicks, drags and resizes reach the header beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("pairTitles"));
    // Watches the viewport's resize and paint events to call follow().
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::sectionCountChanged, this, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::geometriesChanged, this, &PairTitleOverlay::follow);
    // The titles scroll with the columns; the table's scroll bar tells when.
    if (auto* table = qobject_cast<QAbstractScrollArea*>(header_->parentWidget()))
        connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    follow();
}

void PairTitleOverlay::setPairs(const QList<Pair>& pairs)
{
    pairs_ = pairs;
    follow();
    update();
}

int PairTitleOverlay::levelHeight() const
{
    return fontMetrics().height() + 4;
}

QString PairTitleOverlay::titleOver(int logical) const
{
    // The first pair naming the column wins.
    for (const Pair& pair : pairs_) {
        if (pair.left == logical || pair.right == logical)
            return pair.title;
    }
    return QString();
}

bool PairTitleOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Never repaint from the header's paint: this widget lies over the header, so each of its
    // repaints paints the header beneath again, and the two would keep each other busy. Only a
    // header that scrolled this widget away (scrolling moves children) needs it put back.
    if (watched == header_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Paint))
        follow();
    return QWidget::eventFilter(watched, event);
}

void PairTitleOverlay::follow()
{
    const QRect wanted(0, 0, header_->viewport()->width(), levelHeight());
    // Setting the geometry only when it differs keeps follow() from calling update() on every
    // header paint.
    if (geometry() != wanted) {
        setGeometry(wanted);
        update();
    }
    const QObjectList& siblings = header_->viewport()->children();
    // Raised only when it is not already the last, topmost child, so children added later cannot
    // cover it.
    if (!siblings.isEmpty() && siblings.last() != this)
        raise();
    if (isHidden())
        show();
}

void PairTitleOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = header_->palette();
    for (const Pair& pair : pairs_) {
        if (pair.left < 0 || pair.right < 0 || header_->isSectionHidden(pair.left) || header_->isSectionHidden(pair.right))
            continue;
        // Taking the smaller position lets the pair stand in either visual order: left at 200 and
        // right at 120, both 80 wide, give a span from 120 to 280.
        const int x = std::min(header_->sectionViewportPosition(pair.left), header_->sectionViewportPosition(pair.right));
        const int width = header_->sectionSize(pair.left) + header_->sectionSize(pair.right);
        // Pairs wholly outside the visible width are skipped.
        if (x + width < 0 || x > this->width())
            continue;
        const QRect cell(x, 0, width, height());
        painter.fillRect(cell, colors.button());
        painter.setPen(colors.mid().color());
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(colors.buttonText().color());
        // Two pixels of padding on each side, with the title elided to fit.
        painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(pair.title, Qt::ElideRight, width - 4));
    }
}
