#include "platform/DeviceDirectory.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

// n of "\\.\COMn": "COM" in any letter case, n decimal without sign or leading zero, 1 to 2^32-1.
std::optional<DWORD> PortNumberOf(LPCWSTR name)
{
    if (name == nullptr)
        return std::nullopt;
    const std::u16string_view text(name);
    constexpr std::u16string_view prefix = u"\\\\.\\";
    if (!text.starts_with(prefix) || text.size() < prefix.size() + 4)
        return std::nullopt;
    const std::u16string_view com = text.substr(prefix.size(), 3);
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
    if (upper(com[0]) != u'C' || upper(com[1]) != u'O' || upper(com[2]) != u'M')
        return std::nullopt;
    const std::u16string_view digits = text.substr(prefix.size() + 3);
    if (digits.front() == u'0')
        return std::nullopt; // COM0 names no device; COM01 is not COM1
    std::uint64_t n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
        if (n > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return DWORD(n);
}

std::string DeviceDirectory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') // a relative value is not a valid base directory
        return std::string(config) + "/pelisko/devices";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/pelisko/devices";
    return {};
}

} // namespace

std::optional<std::string> DevicePathForPortName(LPCWSTR name)
{
    const std::optional<DWORD> n = PortNumberOf(name);
    if (!n)
        return std::nullopt;
    const std::string directory = DeviceDirectory();
    if (!directory.empty()) {
        std::string entry = directory + "/com" + std::to_string(*n);
        struct stat info;
        if (lstat(entry.c_str(), &info) == 0) // a dangling link is still the operator's choice: it fails to open
            return entry;
    }
    return "/dev/ttyS" + std::to_string(*n - 1);
}
