#pragma once
#include <QWidget>

class QLabel;

// The wait window: borderless, 360 x 50, centred on the main window, not modal, one sunken panel
// showing the text. ShowWaitMessage creates it and CloseWaitMessage frees it; at most one exists.
class TMessageForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* mainWindow = nullptr);
    ~TMessageForm() override;

    void setText(const QString& text);
    QString text() const;

    // The window that is up, or nullptr.
    static TMessageForm* current();

    static constexpr int FormWidth = 360;
    static constexpr int FormHeight = 50;

private:
    void centreOn(QWidget* mainWindow);

    QLabel* pText_ = nullptr;
};
