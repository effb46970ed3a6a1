#pragma once
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

// A benchmark runs each of its cases in a fresh child process of the same program, so that
// each has one window, one worker and its own peak memory.

// The line a child hands its measured time to the parent with.
inline const char* const SecondsTag = "seconds ";

// Runs this program again with the case's arguments; passes its output on and returns the
// seconds it reported (negative when it reported none).
inline double RunInChild(const std::string& self, const std::string& arguments)
{
    std::fflush(stdout);
    const std::string command = "'" + self + "' " + arguments;
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        std::printf("  cannot run %s: %s\n", command.c_str(), std::strerror(errno));
        return -1;
    }
    double seconds = -1;
    char line[512];
    while (std::fgets(line, sizeof line, child)) {
        if (std::strncmp(line, SecondsTag, std::strlen(SecondsTag)) == 0)
            seconds = std::strtod(line + std::strlen(SecondsTag), nullptr);
        else
            std::fputs(line, stdout);
    }
    if (pclose(child) != 0)
        std::printf("  (case %s failed)\n", arguments.c_str());
    return seconds;
}

// With arguments: runs that one case under a QApplication. Without: runs every case, each
// through RunInChild with this program's own path.
inline int RunBenchmark(int argc, char** argv, const std::function<int(int, char**)>& runCase,
                        const std::function<int(const std::string& self)>& runAll)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        QApplication app(argc, argv);
        const int result = runCase(argc, argv);
        std::fflush(stdout);
        return result;
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::printf("cannot find this program's own file: %s\n", std::strerror(errno));
        return 1;
    }
    return runAll(self);
}
