#include "platform/CurrentDir.h"
#include <QFile>
#include <cerrno>
#include <unistd.h>
#include <vector>

UnicodeString GetCurrentDir()
{
    // getcwd into a buffer that grows as needed: a PATH_MAX buffer would fail on deeper directories.
    std::vector<char> Buffer(256);
    for (;;) {
        if (::getcwd(Buffer.data(), Buffer.size()))
            return QFile::decodeName(Buffer.data());
        if (errno != ERANGE)
            return QStringLiteral(".");
        Buffer.resize(Buffer.size() * 2);
    }
}
