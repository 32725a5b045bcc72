/*
 * Builds the frameless start-up window: a HeadlinePicture covering the whole window, with a
 * version label and a status line placed over it in white. A file-local pointer registers the live
 * splash so that code without a reference can reach it through current() and report progress with
 * setStatus. The version text is filled and the window centred on the primary screen each time it
 * is shown.
 */
#include "shell/ui/about/SplashForm.h"

#include "shell/ui/about/HeadlinePicture.h"
#include "shell/ui/about/VersionText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
// Cleared only by the destructor of the splash it points at, so destroying an older splash leaves
// a newer registration in place.
TSplashForm* currentSplash = nullptr;
}

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(Width, Height);
    auto* picture = new HeadlinePicture(this);
    picture->setGeometry(0, 0, Width, Height);

    lVersion_ = new QLabel(this);
    lVersion_->setObjectName(QStringLiteral("lVersion"));
    lVersion_->setStyleSheet(QStringLiteral("color: white;"));
    // The version sits on the picture at fixed coordinates counted up from the bottom edge.
    lVersion_->setGeometry(50, Height - 116, 250, 20); // under the headline, aligned with it

    lStatus_ = new QLabel(this);
    lStatus_->setObjectName(QStringLiteral("lStatus"));
    lStatus_->setStyleSheet(QStringLiteral("color: white;"));
    lStatus_->setGeometry(16, Height - 30, Width - 32, 20);

    currentSplash = this;
}

TSplashForm::~TSplashForm()
{
    if (currentSplash == this)
        currentSplash = nullptr;
}

TSplashForm* TSplashForm::current()
{
    return currentSplash;
}

void TSplashForm::setStatus(const QString& text)
{
    lStatus_->setText(text);
    // repaint() paints at once instead of waiting for the event loop, so the new text appears even
    // while start-up work keeps the loop busy.
    lStatus_->repaint();
}

QString TSplashForm::status() const
{
    return lStatus_->text();
}

QString TSplashForm::versionText() const
{
    return lVersion_->text();
}

void TSplashForm::showEvent(QShowEvent* event)
{
    lVersion_->setText(VersionText::withPrefix());
    setFixedSize(Width, Height);
    // It centres on the available area, which excludes task bars; with no primary screen it keeps
    // its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}
