#pragma once
#include <QWidget>

// The program's headline artwork, drawn rather than loaded: a banded gradient with the name
// and a line of the program's purpose. Used by the splash window and the about box.
class HeadlinePicture : public QWidget
{
    Q_OBJECT
public:
    explicit HeadlinePicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
