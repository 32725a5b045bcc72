#pragma once
#include "protection/SecretBytes.h"
#include "shell/ui/framework/DialogForm.h"

#include <functional>

class QLabel;
class QLineEdit;

// The access-password dialog ("Enter Password"). At start-up and when the vault is opened it
// asks for the password; when no vault exists yet it asks for a new one twice. OK hands the
// typed password to the check given by the caller: the dialog closes only when it accepts,
// otherwise the field is cleared and focused for another try.
class TLoginForm : public TDialogForm
{
    Q_OBJECT
public:
    enum class Role { StartUp, Vault, NewPassword };
    using Check = std::function<bool(const SecretBytes& password)>;

    TLoginForm(Role role, Check check, QWidget* parent = nullptr);
    ~TLoginForm() override;

    Role role() const { return role_; }
    QLineEdit* passwordEdit() const { return ePassword_; }
    QLineEdit* confirmEdit() const { return eConfirm_; }
    QLabel* newPasswordText() const { return lNewPassword_; }

    static QString newPasswordPrompt()
    {
        return QStringLiteral("Password vault requires access password.\r\nPlease set new access password:");
    }

protected:
    void accept() override;

private:
    void clearFields();

    Role role_;
    Check check_;
    QLabel* lNewPassword_ = nullptr;
    QLineEdit* ePassword_ = nullptr;
    QLineEdit* eConfirm_ = nullptr;
};
