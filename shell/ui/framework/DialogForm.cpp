/*
 * Base modal dialog with a content layout above a right-aligned OK and Cancel row. exec brackets
 * the modal loop with the process dialog depth. Each show first centres the dialog on the host
 * window, or on the parent's window when there is no host.
 */
#include "shell/ui/framework/DialogForm.h"

#include "shell/ProcessState.h"
#include "shell/ui/ShellHost.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent)
{
    // Removes the title-bar help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QPalette background = palette();
    background.setColor(QPalette::Window, backgroundColor());
    setPalette(background);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    content_ = new QVBoxLayout;
    // Stretch factor 1 gives derived content all spare height, keeping the button row at the
    // bottom.
    layout->addLayout(content_, 1);

    bOK_ = new QPushButton(tr("OK"), this);
    bOK_->setObjectName(QStringLiteral("bOK"));
    bOK_->setDefault(true);
    bOK_->setFixedSize(ButtonWidth, ButtonHeight);
    connect(bOK_, &QPushButton::clicked, this, &QDialog::accept);

    bCancel_ = new QPushButton(tr("Cancel"), this);
    bCancel_->setObjectName(QStringLiteral("bCancel"));
    bCancel_->setFixedSize(ButtonWidth, ButtonHeight);
    connect(bCancel_, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK_);
    buttons->addWidget(bCancel_);
    layout->addLayout(buttons);
}

int TDialogForm::exec()
{
    ProcessState& state = ProcessState::instance();
    state.enterDialog();
    // The destructor lowers the depth even when exec throws, so enterDialog and leaveDialog always
    // pair up.
    struct Leave
    {
        ProcessState& state;
        ~Leave() { state.leaveDialog(); }
    } leave{state};
    return QDialog::exec();
}

void TDialogForm::showEvent(QShowEvent* event)
{
    // Centred before the base showEvent, so the dialog appears straight at its final place.
    centreOnMainWindow();
    QDialog::showEvent(event);
}

void TDialogForm::centreOnMainWindow()
{
    QWidget* mainWindow = nullptr;
    if (ShellHost* host = ShellHost::instance())
        mainWindow = host->window();
    if (!mainWindow)
        mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    // A hidden or missing main window leaves Qt's default placement.
    if (!mainWindow || !mainWindow->isVisible())
        return;
    // adjustSize runs first so that rect() is the final size. For example, a window centre of
    // (800,450) and a 300x200 dialog give rect().center() (149,99), so the dialog moves to
    // (651,351).
    adjustSize();
    move(mainWindow->frameGeometry().center() - rect().center());
}
