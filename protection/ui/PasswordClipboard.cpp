/*
 * Puts a password on the system clipboard and, when a single-shot timer runs out, clears the
 * clipboard only if it still holds that password, then blanks the kept copy.
 */
#include "protection/ui/PasswordClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

PasswordClipboard& PasswordClipboard::instance()
{
    static PasswordClipboard* clipboard = new PasswordClipboard(30000, qApp);
    return *clipboard;
}

PasswordClipboard::PasswordClipboard(int clearAfterMs, QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(clearAfterMs);
    connect(timer_, &QTimer::timeout, this, &PasswordClipboard::clearIfUnchanged);
}

void PasswordClipboard::copy(const QString& secret)
{
    if (secret.isEmpty())
        return;
    copied_ = secret;
    QGuiApplication::clipboard()->setText(secret);
    // Each copy restarts the timer, so the delay counts from the latest copy.
    timer_->start();
}

bool PasswordClipboard::pending() const
{
    return timer_->isActive();
}

void PasswordClipboard::clearIfUnchanged()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->text() == copied_)
        clipboard->clear();
    // The kept copy is overwritten with null characters before it is emptied.
    copied_.fill(QChar(u'\0'));
    copied_.clear();
}
