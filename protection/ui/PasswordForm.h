#pragma once
#include "protection/VaultDocument.h"
#include "shell/ui/framework/DialogForm.h"

class QLineEdit;
class QPlainTextEdit;

// One vault record: title, login, the password typed twice, remark and the two custom fields
// (labelled and shown by the settings). Each field has a button that copies it.
class TPasswordForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TPasswordForm(const VaultRecord& record, QWidget* parent = nullptr);
    ~TPasswordForm() override;

    VaultRecord record() const;
    QLineEdit* titleEdit() const { return eTitle_; }
    QLineEdit* passwordEdit() const { return ePassword_; }
    QLineEdit* confirmEdit() const { return eConfirm_; }

protected:
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* eTitle_ = nullptr;
    QLineEdit* eLogin_ = nullptr;
    QLineEdit* ePassword_ = nullptr;
    QLineEdit* eConfirm_ = nullptr;
    QPlainTextEdit* eRemark_ = nullptr;
    QLineEdit* eCustom1_ = nullptr;
    QLineEdit* eCustom2_ = nullptr;
};
