// GoogleTest main for tests that need Qt widgets: one QApplication, offscreen unless the
// caller chose a platform (xvfb-run screenshots choose xcb).
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
