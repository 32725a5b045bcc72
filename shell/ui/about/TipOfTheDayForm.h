#pragma once
#include "shell/ui/framework/DialogForm.h"

class QCheckBox;
class QPushButton;
class TTipTemplateFrame;

// "Tip of the Day": one of fifteen tips at a time, "Previous" and "Next" walk through them
// (round), "Close" ends. The number of the tip shown next and the show-at-start switch live in
// the settings "Tip of the Day Screen Number" and "Show Tip of the Day".
class TTipOfTheDayForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TTipOfTheDayForm(QWidget* parent = nullptr);

    static int nextNumber(int number);     // 1 after 15 (and after any number out of range)
    static int previousNumber(int number); // 15 before 1 (and before any number out of range)

    // The tip number now shown (the setting), the frame showing it (nullptr when the number is
    // out of range) and the controls.
    int number() const;
    TTipTemplateFrame* currentTip() const { return tip_; }
    QCheckBox* showAtStartBox() const { return chShowTip_; }
    QPushButton* previousButton() const { return sButton1_; }
    QPushButton* nextButton() const;
    QPushButton* closeButton() const;

    void showNext();
    void showPrevious();

    // Closing by any way advances the number, so that the next opening starts with the
    // following tip, and stores the show-at-start box.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTip();

    QWidget* pMain_ = nullptr;
    QCheckBox* chShowTip_ = nullptr;
    QPushButton* sButton1_ = nullptr;
    TTipTemplateFrame* tip_ = nullptr;
    bool closing_ = false;
};
