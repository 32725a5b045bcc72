#pragma once
#include <QColor>
#include <QDialog>

class QPushButton;
class QVBoxLayout;

// Base of the program's modal dialogs: centred on the main window, the dialog background colour,
// "OK" (default) and "Cancel" at the bottom right. Derived dialogs fill contentLayout().
// exec() keeps the dialog-up flag raised while the dialog is shown.
class TDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return content_; }
    QPushButton* okButton() const { return bOK_; }
    QPushButton* cancelButton() const { return bCancel_; }

    int exec() override;

    // The dialog background, colour value 14675954 of the settings notation.
    static QColor backgroundColor() { return QColor(242, 239, 223); }
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 25;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnMainWindow();

    QVBoxLayout* content_ = nullptr;
    QPushButton* bOK_ = nullptr;
    QPushButton* bCancel_ = nullptr;
};
