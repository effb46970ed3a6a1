#pragma once
#include "platform/WinTypes.h"
#include <optional>
#include <string>

// The device path that a "\\.\COMn" name stands for: the comN entry of $XDG_CONFIG_HOME/pelisko/devices
// (default ~/.config/pelisko/devices) when there is one, else /dev/ttyS<n-1>. No path for COM0 or a malformed name.
std::optional<std::string> DevicePathForPortName(LPCWSTR name);
