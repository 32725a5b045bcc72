/*
 * Builds and runs the password dialog. The constructor lays out a prompt, a password field and a
 * confirmation field, and shows the prompt and the confirmation only when a new password is asked
 * for. accept checks the typed text, converts it to SecretBytes, passes it to the caller's check
 * and closes only when that check passes. Every way out of accept, and the destructor, overwrites
 * both fields.
 */
#include "protection/ui/LoginForm.h"

#include "shell/ui/framework/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Overwrites the field's text before it is dropped, so less of it lingers in freed memory.
void wipeField(QLineEdit* field)
{
    field->setText(QString(field->text().size(), QChar(u'\0')));
    field->clear();
}

} // namespace

TLoginForm::TLoginForm(Role role, Check check, QWidget* parent)
    : TDialogForm(parent)
    , role_(role)
    , check_(std::move(check))
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Enter Password"));
    lNewPassword_ = new QLabel(TextForDrawing(newPasswordPrompt()), this);
    lNewPassword_->setObjectName(QStringLiteral("lNewPassword"));
    contentLayout()->addWidget(lNewPassword_);
    auto* fields = new QFormLayout;
    ePassword_ = new QLineEdit(this);
    ePassword_->setObjectName(QStringLiteral("ePassword"));
    ePassword_->setEchoMode(QLineEdit::Password);
    eConfirm_ = new QLineEdit(this);
    eConfirm_->setObjectName(QStringLiteral("eConfirm"));
    eConfirm_->setEchoMode(QLineEdit::Password);
    fields->addRow(QStringLiteral("Password:"), ePassword_);
    fields->addRow(QStringLiteral("Confirm Password:"), eConfirm_);
    contentLayout()->addLayout(fields);
    const bool asksNew = role == Role::NewPassword;
    lNewPassword_->setVisible(asksNew);
    eConfirm_->setVisible(asksNew);
    // The row's label is hidden separately; hiding only the field would leave "Confirm Password:"
    // on screen.
    fields->labelForField(eConfirm_)->setVisible(asksNew);
    setMinimumWidth(360);
    ePassword_->setFocus();
}

TLoginForm::~TLoginForm()
{
    wipeField(ePassword_);
    wipeField(eConfirm_);
}

void TLoginForm::clearFields()
{
    wipeField(ePassword_);
    wipeField(eConfirm_);
    ePassword_->setFocus();
}

void TLoginForm::accept()
{
    QString typed = ePassword_->text();
    if (role_ == Role::NewPassword) {
        // The match is checked before blankness, so a mismatch is reported even when one of the
        // two fields is empty.
        if (typed != eConfirm_->text()) {
            ShowInformationMessage(QStringLiteral("Passwords don't match. Type it again."));
            clearFields();
            return;
        }
        if (typed.isEmpty()) {
            ShowInformationMessage(QStringLiteral("Please enter valid password. Password cannot be blank."));
            clearFields();
            return;
        }
    }
    QString unencodable;
    // Any characters the conversion cannot encode are collected into unencodable, and the password
    // is then refused.
    SecretBytes password = SecretBytes::fromPassword(typed, &unencodable);
    // The local copy is overwritten as soon as the bytes exist; the widgets themselves are wiped
    // by clearFields on every path.
    typed.fill(QChar(u'\0'));
    if (!unencodable.isEmpty()) {
        ShowInformationMessage(QStringLiteral("The password cannot hold these characters: %1\r\nPlease use other "
                                              "characters.")
                                   .arg(unencodable));
        clearFields();
        return;
    }
    // Without a check, any password that passes the new-password rules is accepted.
    if (check_ && !check_(password)) {
        clearFields();
        return;
    }
    // The fields are wiped before the dialog closes.
    clearFields();
    TDialogForm::accept();
}
