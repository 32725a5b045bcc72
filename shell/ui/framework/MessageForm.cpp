/*
 * A floating wait window that never takes focus. A file-scope QPointer tracks the single instance:
 * constructing a form deletes the previous one, and the pointer clears itself when a form is
 * destroyed, so current() then returns nullptr.
 */
#include "shell/ui/framework/MessageForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<TMessageForm> currentForm;
}

TMessageForm::TMessageForm(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MessageForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(FormWidth, FormHeight);

    pText_ = new QLabel(this);
    pText_->setObjectName(QStringLiteral("pText"));
    pText_->setFrameShape(QFrame::Panel);
    pText_->setFrameShadow(QFrame::Raised);
    pText_->setLineWidth(2);
    pText_->setAlignment(Qt::AlignCenter);
    pText_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pText_);

    centreOn(mainWindow);
    // Deleting through a null pointer does nothing, so the first form needs no special case.
    delete currentForm.data(); // at most one at a time
    currentForm = this;
}

TMessageForm::~TMessageForm() = default;

TMessageForm* TMessageForm::current()
{
    return currentForm.data();
}

void TMessageForm::setText(const QString& text)
{
    pText_->setText(text);
}

QString TMessageForm::text() const
{
    return pText_->text();
}

void TMessageForm::centreOn(QWidget* mainWindow)
{
    QRect area;
    if (mainWindow && mainWindow->isVisible())
        area = mainWindow->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // The area is invalid only when no window is visible and no screen exists; the form then keeps
    // its default position. For example, a centre of (640,400) moves it to (460,375).
    if (area.isValid())
        move(area.center() - QPoint(FormWidth / 2, FormHeight / 2));
}
