#pragma once
#include <QDialog>

class QLabel;

// "About": the headline picture, the version, the maker's web site and support address and a
// feedback link. Modal; Escape or "OK" closes it.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Width = 400;
    static constexpr int Height = 361;
    static constexpr int BackgroundColor = 13750737; // 0x00BBGGRR

    explicit TAboutBox(QWidget* parent = nullptr);

    // Keeps the dialog-up flag raised while the box is shown.
    int exec() override;
    QString versionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lVersion_ = nullptr;
};
