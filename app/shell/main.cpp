// Morvella's entry: one instance per user (a later launch hands its document over, or asks for the window,
// and exits; one that cannot reach the running instance says so and exits), then the
// start-up path and the main loop. The application ends only through the delegate's quit decision.
#include "app/shell/ShellProgram.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    ShellProgram program(QApplication::arguments());
    if (program.handOver()) return program.exitCode();
    program.start(ShellProgram::Services::Desktop);
    return QApplication::exec();
}
