/*
 * Paints the program headline straight from code onto whatever size the widget has. A diagonal
 * gradient fills the whole area, three translucent rounded bars rise from the bottom right, and
 * then the name and a subtitle are drawn. Every measure is derived from the widget's height, so
 * the same widget serves the 100 px About strip and the full splash window.
 */
#include "shell/ui/about/HeadlinePicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

HeadlinePicture::HeadlinePicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("imgHeadline"));
    // paintEvent fills the whole rect first, so Qt can skip erasing the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HeadlinePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();

    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0.0, QColor(0x1F, 0x4E, 0x79));
    sky.setColorAt(1.0, QColor(0x2E, 0x8B, 0x57));
    p.fillRect(r, sky);

    // Three rising bars: the household's money growing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // Sizes scale with height: at 100 px the unit is about 16.7, and the bars are 25, 41.7 and
    // 58.3 px high, each about 15 px wide.
    const qreal unit = r.height() / 6.0;
    const qreal barWidth = unit * 0.9;
    for (int i = 0; i < 3; ++i) {
        const qreal h = unit * (1.5 + i);
        p.drawRoundedRect(QRectF(r.right() - (3 - i) * (barWidth + unit * 0.4) - unit * 0.4,
                                 r.bottom() - h - unit * 0.4, barWidth, h),
                          3, 3);
    }

    QFont title = font();
    // The ratio switches at 150 px: a 100 px strip gets a 34 px title, while the 330 px splash
    // gets 52 px (330 × 0.16 = 52.8, truncated).
    title.setPixelSize(int(r.height() * (r.height() > 150 ? 0.16 : 0.34)));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF textArea = r.adjusted(r.height() * 0.15, 0, 0, -r.height() * 0.45);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Tallicor"));

    QFont subtitle = font();
    // The subtitle is 0.38 of the title with a 10 px floor: 34 gives 12 px and 52 gives 19 px.
    subtitle.setPixelSize(std::max(10, int(title.pixelSize() * 0.38)));
    p.setFont(subtitle);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(r.adjusted(r.height() * 0.15, r.height() * 0.56, 0, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Personal Finance"));
}
