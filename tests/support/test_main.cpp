#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for the whole test process; the widgets need it and the worker's
// synchronous calls are served from its event queue.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
