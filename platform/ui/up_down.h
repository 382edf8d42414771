#pragma once
// An up-down control with its number beside it, as dialogs use it: a range, a position the
// dialog sets without being told, and an increment per arrow step. Every change the user makes
// (arrows, keys, typing) is one Changed notification to the dialog, which reads GetPosition.
#include <QSpinBox>

namespace orvessa::ui {

class UpDown : public QSpinBox {
    Q_OBJECT
public:
    explicit UpDown(QWidget *parent = nullptr);

    // The position is kept within the new range.
    void SetRange(int minimum, int maximum);
    // Moves to the position (kept within the range) without telling anyone.
    void SetPosition(int position);
    int GetPosition() const { return value(); }
    // What one arrow step adds or takes away.
    void SetIncrement(int increment);

signals:
    void positionChanged(int position);
};

} // namespace orvessa::ui
