#pragma once
#include <QString>

class QComboBox;
class QToolButton;
class TChildFrame;

// The start of every dashboard's top strip: "Year", the list of years and the "<" / ">" buttons
// that step through it. The frame reacts to the list's currentIndexChanged itself.
namespace DashboardYearBar {

QComboBox* add(TChildFrame* frame);
// A text button in the frame's top strip that never takes the focus from the grid.
QToolButton* addButton(TChildFrame* frame, const QString& name, const QString& text);

} // namespace DashboardYearBar
