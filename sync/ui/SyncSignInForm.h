#pragma once
#include "shell/ui/framework/DialogForm.h"
#include "sync/SyncClient.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class SyncModule;

// "Mobile Client Synchronization": signing in and out of the synchronisation service, the
// status of the last cycle, "Sync Now" and the full resynchronisation of names.
class TSyncSignInForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TSyncSignInForm(SyncModule& module, QWidget* parent = nullptr);

    // The texts the account check answers with, as the user reads them.
    static QString signInMessage(SyncClient::AccountStatus status, const QString& email);

    // For tests: the widgets a user works with.
    QLineEdit* emailEdit() const { return eEmail_; }
    QLineEdit* passwordEdit() const { return ePassword_; }
    QPushButton* signInButton() const { return bSignIn_; }
    QPushButton* syncNowButton() const { return bSyncNow_; }
    QLabel* lastSyncLabel() const { return lLastSync_; }
    QLabel* statusLabel() const { return lStatus_; }
    QLabel* problemLabel() const { return lProblem_; }
    bool showsSignedIn() const;

    // The message boxes the dialog uses; tests replace them.
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> warn;
    std::function<bool(const QString&)> confirm;

private:
    void redraw();
    void refreshLastSync();
    void signIn();
    void signedInAs(SyncClient::AccountStatus status);
    void syncNow();
    void resyncNames();

    SyncModule& module_;
    QStackedWidget* panels_ = nullptr;
    QLineEdit* eEmail_ = nullptr;
    QLineEdit* ePassword_ = nullptr;
    QPushButton* bSignIn_ = nullptr;
    QLabel* lEmail_ = nullptr;
    QLabel* lStatus_ = nullptr;
    QLabel* lLastSync_ = nullptr;
    QLabel* lProblem_ = nullptr;
    QLabel* lPlainHttp_ = nullptr;
    QPushButton* bSyncNow_ = nullptr;
    QTimer* tiLastSync_ = nullptr;
    QString pendingEmail_;
};
