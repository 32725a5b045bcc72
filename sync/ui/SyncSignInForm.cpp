/*
 * Manages the synchronisation account of a SyncModule in one dialog with two stacked panels: index
 * 0 for signing in and index 1 for the signed-in status and commands. redraw() picks the panel
 * from the module's status and sign-in state and refreshes every label. It runs at construction,
 * after sign-out and on each cycleFinished, and a timer refreshes the last-sync text in between.
 * signIn() validates the fields and asks the module to sign in; the answer arrives asynchronously
 * through signInFinished in signedInAs(), which reports it through signInMessage(). Message boxes
 * go through the replaceable error, warn and confirm functions.
 */
#include "sync/ui/SyncSignInForm.h"

#include "shell/Settings.h"
#include "shell/ui/framework/Messages.h"
#include "sync/SyncModule.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The button is the connection's context, so the connection ends with the button; the URL is
// captured by value.
QPushButton* linkButton(const QString& caption, const QString& url, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    QObject::connect(button, &QPushButton::clicked, button, [url] { QDesktopServices::openUrl(QUrl(url)); });
    return button;
}

} // namespace

TSyncSignInForm::TSyncSignInForm(SyncModule& module, QWidget* parent)
    : TDialogForm(parent)
    , module_(module)
{
    setWindowTitle(QStringLiteral("Mobile Client Synchronization"));
    // Default message boxes; being public std::function members, they can be swapped out.
    error = [](const QString& text) { ShowErrorMessage(text); };
    warn = [](const QString& text) { ShowWarningMessage(text); };
    confirm = [](const QString& text) { return AskConfirmation(text); };
    const Settings& settings = Settings::instance();
    // The dialog has a single closing button: OK is relabelled Close and Cancel is hidden.
    okButton()->setText(QStringLiteral("Close"));
    cancelButton()->hide();

    // The order in which the panels are added fixes their indexes; showsSignedIn() and redraw()
    // rely on sign-in being 0 and signed-in being 1.
    panels_ = new QStackedWidget(this);

    // Signing in.
    auto* signInPanel = new QWidget(panels_);
    auto* signInForm = new QFormLayout;
    eEmail_ = new QLineEdit(signInPanel);
    ePassword_ = new QLineEdit(signInPanel);
    ePassword_->setEchoMode(QLineEdit::Password);
    signInForm->addRow(QStringLiteral("E-mail:"), eEmail_);
    signInForm->addRow(QStringLiteral("Password:"), ePassword_);
    bSignIn_ = new QPushButton(QStringLiteral("Sign me in"), signInPanel);
    // As the default button, Enter in either edit presses it.
    bSignIn_->setDefault(true);
    auto* signInButtons = new QHBoxLayout;
    signInButtons->addWidget(bSignIn_);
    signInButtons->addWidget(linkButton(QStringLiteral("Create a new account"), settings.accountRegisterUrl, signInPanel));
    signInButtons->addWidget(linkButton(QStringLiteral("Forgot your password?"), settings.accountRestorePasswordUrl, signInPanel));
    auto* signInLayout = new QVBoxLayout(signInPanel);
    signInLayout->addLayout(signInForm);
    signInLayout->addLayout(signInButtons);
    signInLayout->addStretch(1);
    panels_->addWidget(signInPanel);

    // Signed in.
    auto* signedInPanel = new QWidget(panels_);
    auto* signedInForm = new QFormLayout;
    lEmail_ = new QLabel(signedInPanel);
    // Selectable, so the signed-in address can be copied.
    lEmail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lStatus_ = new QLabel(signedInPanel);
    lStatus_->setWordWrap(true);
    lLastSync_ = new QLabel(signedInPanel);
    signedInForm->addRow(QStringLiteral("E-mail:"), lEmail_);
    signedInForm->addRow(QStringLiteral("Status:"), lStatus_);
    signedInForm->addRow(QStringLiteral("Last Synchronization:"), lLastSync_);
    bSyncNow_ = new QPushButton(QStringLiteral("Sync Now"), signedInPanel);
    auto* bResync = new QPushButton(QStringLiteral("Resync names"), signedInPanel);
    auto* bSignOut = new QPushButton(QStringLiteral("Sign out"), signedInPanel);
    auto* signedInButtons = new QHBoxLayout;
    signedInButtons->addWidget(bSyncNow_);
    signedInButtons->addWidget(bResync);
    signedInButtons->addWidget(linkButton(QStringLiteral("Change password"), settings.accountChangePasswordUrl, signedInPanel));
    signedInButtons->addWidget(bSignOut);
    auto* signedInLayout = new QVBoxLayout(signedInPanel);
    signedInLayout->addLayout(signedInForm);
    signedInLayout->addLayout(signedInButtons);
    signedInLayout->addStretch(1);
    panels_->addWidget(signedInPanel);

    lProblem_ = new QLabel(this);
    lProblem_->setWordWrap(true);
    lProblem_->setStyleSheet(QStringLiteral("color: #a00000;"));
    // Hidden or shown in redraw() according to module_.plainHttp().
    lPlainHttp_ = new QLabel(QStringLiteral("The synchronization service address is a plain http:// address: names and the "
                                            "password digest travel unencrypted. Use an https address where you can."),
                             this);
    lPlainHttp_->setWordWrap(true);
    lPlainHttp_->setStyleSheet(QStringLiteral("color: #8a5a00;"));
    contentLayout()->addWidget(panels_);
    contentLayout()->addWidget(lProblem_);
    contentLayout()->addWidget(lPlainHttp_);
    setMinimumWidth(520);

    connect(bSignIn_, &QPushButton::clicked, this, &TSyncSignInForm::signIn);
    connect(bSyncNow_, &QPushButton::clicked, this, &TSyncSignInForm::syncNow);
    connect(bResync, &QPushButton::clicked, this, &TSyncSignInForm::resyncNames);
    connect(bSignOut, &QPushButton::clicked, this, [this] {
        module_.signOut();
        redraw();
    });
    // The account status of an asynchronous sign-in arrives here; signIn() only starts it.
    connect(&module_, &SyncModule::signInFinished, this, &TSyncSignInForm::signedInAs);
    connect(&module_, &SyncModule::cycleFinished, this, &TSyncSignInForm::redraw);

    // Re-reads lastSyncText every 3 seconds, so the label follows the module even when no
    // cycleFinished arrives.
    tiLastSync_ = new QTimer(this);
    tiLastSync_->setInterval(3000);
    connect(tiLastSync_, &QTimer::timeout, this, &TSyncSignInForm::refreshLastSync);
    tiLastSync_->start();
    // Sets the initial panel and labels from the module's current state.
    redraw();
}

bool TSyncSignInForm::showsSignedIn() const
{
    return panels_->currentIndex() == 1;
}

void TSyncSignInForm::redraw()
{
    // An offline status forces the sign-in panel even while the module still reports signedIn().
    const bool signedIn = module_.status() != SyncEngine::StatusOffline && module_.signedIn();
    panels_->setCurrentIndex(signedIn ? 1 : 0);
    lEmail_->setText(module_.email());
    lStatus_->setText(module_.status());
    if (!signedIn) {
        // The stored address is filled in only into an empty edit, so text the user typed is never
        // overwritten.
        if (eEmail_->text().isEmpty())
            eEmail_->setText(module_.email());
        // Undoes the disabled "Connecting" state that signIn() may have left.
        bSignIn_->setEnabled(true);
        bSignIn_->setText(QStringLiteral("Sign me in"));
        eEmail_->setFocus();
    } else {
        bSyncNow_->setFocus();
    }
    lProblem_->setText(module_.lastProblem());
    // Hidden when empty, so no blank error line takes space.
    lProblem_->setVisible(!module_.lastProblem().isEmpty());
    lPlainHttp_->setVisible(module_.plainHttp());
    refreshLastSync();
}

void TSyncSignInForm::refreshLastSync()
{
    lLastSync_->setText(module_.lastSyncText());
}

// Returns an empty string for AccountOk, which signedInAs() reads as "nothing to say".
// AccountConnectionError breaks out to the final return, which also covers any status the switch
// does not list.
QString TSyncSignInForm::signInMessage(SyncClient::AccountStatus status, const QString& email)
{
    switch (status) {
    case SyncClient::AccountOk:
        return {};
    case SyncClient::AccountUnknown:
        return QStringLiteral("E-mail address ") + email + QStringLiteral(" is not registered with Tallicor.")
             + QStringLiteral("\r\n") + QStringLiteral("Use 'Create New Account' button to register. Or enter correct e-mail address.");
    case SyncClient::AccountPending:
        return QStringLiteral("E-mail address ") + email + QStringLiteral(" is Inactive.")
             + QStringLiteral("\r\nActivation Link was sent to your mailbox. To activate - follow the link in the e-mail.")
             + QStringLiteral("\r\nIf you did not receive activation e-mail - check your spam folder.")
             + QStringLiteral("\r\nIf you still can't locate Activation Link - repeat Registration proces using the same e-mail address.")
             + QStringLiteral("\r\nNew Activation Link will be sent to you then.");
    case SyncClient::AccountWrongPassword:
        return QStringLiteral("Password Incorrect.");
    case SyncClient::AccountInvalidRequest:
        return QStringLiteral("E-mail format invalid.");
    case SyncClient::AccountRefusedOther:
        return QStringLiteral("The synchronization service refused the sign-in.");
    case SyncClient::AccountConnectionError:
        break;
    }
    return QStringLiteral("Connection error occured.\r\nCheck your connection/proxy server settings and try again.");
}

void TSyncSignInForm::signIn()
{
    // The e-mail is trimmed, but the password is checked and sent as typed.
    const QString email = eEmail_->text().trimmed();
    if (email.isEmpty()) {
        error(QStringLiteral("E-mail cannot be blank."));
        eEmail_->setFocus();
        return;
    }
    if (ePassword_->text().isEmpty()) {
        error(QStringLiteral("Password cannot be blank."));
        ePassword_->setFocus();
        return;
    }
    // A false return means the password cannot be sent, as the warning says; nothing is pending
    // then, and the button stays enabled.
    if (!module_.signIn(email, ePassword_->text())) {
        warn(QStringLiteral("The password holds characters that cannot be sent to the synchronization service."));
        ePassword_->setFocus();
        return;
    }
    // Kept for the answer's message, since the edit can change while the check is running.
    pendingEmail_ = email;
    // Stays disabled until signedInAs() or redraw() re-enables it.
    bSignIn_->setEnabled(false);
    bSignIn_->setText(QStringLiteral("Connecting"));
}

void TSyncSignInForm::signedInAs(SyncClient::AccountStatus status)
{
    const QString message = signInMessage(status, pendingEmail_);
    if (!message.isEmpty())
        warn(message);
    // A pending account counts as success here: after its activation warning, the password is
    // cleared, the panels are redrawn and a cycle starts.
    if (status == SyncClient::AccountOk || status == SyncClient::AccountPending) {
        ePassword_->clear();
        redraw();
        syncNow();
        return;
    }
    bSignIn_->setEnabled(true);
    bSignIn_->setText(QStringLiteral("Sign me in"));
    // Focus goes to the field most likely to need correcting.
    if (status == SyncClient::AccountWrongPassword)
        ePassword_->setFocus();
    else
        eEmail_->setFocus();
}

void TSyncSignInForm::syncNow()
{
    // The label changes only when the module accepts the cycle; redraw() on cycleFinished replaces
    // it afterwards.
    if (module_.startCycle())
        lLastSync_->setText(QStringLiteral("In Progress"));
}

void TSyncSignInForm::resyncNames()
{
    // A refusal requests nothing and starts no cycle.
    if (!confirm(QStringLiteral("Account names and income/expense categories are stored in the cloud under your Tallicor account.\r\n"
                                "Re-synchronizing sends every name of this computer again and replaces the cloud copy.\r\n"
                                "Proceed re-synchronizing cloud names?")))
        return;
    // A running cycle finishes first; the request is taken by the next one.
    module_.requestResync();
    syncNow();
}
