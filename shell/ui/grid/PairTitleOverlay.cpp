#include "shell/ui/grid/PairTitleOverlay.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>

PairTitleOverlay::PairTitleOverlay(QHeaderView* header) : QWidget(header->viewport()), header_(header)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("pairTitles"));
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::geometriesChanged, this, &PairTitleOverlay::follow);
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
    for (const Pair& pair : pairs_) {
        if (pair.left == logical || pair.right == logical)
            return pair.title;
    }
    return QString();
}

bool PairTitleOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Paint)) {
        if (geometry() != QRect(0, 0, header_->viewport()->width(), levelHeight()))
            follow();
        if (event->type() == QEvent::Paint)
            update(); // the header scrolled or repainted beneath
    }
    return QWidget::eventFilter(watched, event);
}

void PairTitleOverlay::follow()
{
    setGeometry(0, 0, header_->viewport()->width(), levelHeight());
    raise();
    show();
}

void PairTitleOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = header_->palette();
    for (const Pair& pair : pairs_) {
        if (pair.left < 0 || pair.right < 0 || header_->isSectionHidden(pair.left) || header_->isSectionHidden(pair.right))
            continue;
        const int x = std::min(header_->sectionViewportPosition(pair.left), header_->sectionViewportPosition(pair.right));
        const int width = header_->sectionSize(pair.left) + header_->sectionSize(pair.right);
        if (x + width < 0 || x > this->width())
            continue;
        const QRect cell(x, 0, width, height());
        painter.fillRect(cell, colors.button());
        painter.setPen(colors.mid().color());
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(colors.buttonText().color());
        painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(pair.title, Qt::ElideRight, width - 4));
    }
}
