#pragma once
// A progress gauge: a bar from its low to its high value that repaints at once when set, since
// no messages are handled while a table is rebuilt.
#include <QProgressBar>

class TGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TGauge(QWidget *parent = nullptr);
    void SetRange(int low, int high);
    // Limited to the range; repainted at once.
    void SetValue(int value);
    int GetValue() const { return value(); }
};
