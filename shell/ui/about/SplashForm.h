#pragma once
#include <QWidget>

class QLabel;

// The window shown while the program starts: the headline picture, the version and a status
// line that the database update writes into.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 495;
    static constexpr int Height = 330;

    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;

    // The splash window while one is up, else nullptr.
    static TSplashForm* current();
    // The status line (empty unless the database update reports progress).
    void setStatus(const QString& text);
    QString status() const;
    QString versionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lVersion_ = nullptr;
    QLabel* lStatus_ = nullptr;
};
