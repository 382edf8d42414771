/*
 * Shows progress on a fixed-size bar; call SetRange before larger values, as 150 on the initial
 * range shows as 100.
 */
#include "utilities/vosker/gauge.h"

#include <algorithm>

TGauge::TGauge(QWidget *parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setFixedSize(350, 12);
}

void TGauge::SetRange(int low, int high) { setRange(low, high); }

void TGauge::SetValue(int value) {
    setValue(std::clamp(value, minimum(), maximum()));
    repaint();
}
