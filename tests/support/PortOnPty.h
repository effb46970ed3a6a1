#pragma once
#include "platform/SerialPort.h"
#include "tests/support/PtyPeer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// A port opened on a fresh pseudo-terminal as COM3 and set to 9600 baud, 8N1, raw; closed after the test.
class PortOnPty : public testing::Test {
protected:
    static constexpr unsigned PortNumber = 3;

    PortOnPty() : Peer(Devices, PortNumber) {}

    void SetUp() override
    {
        Port = CreateFileW(PortName(PortNumber).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(Port, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        DCB dcb;
        ASSERT_TRUE(GetCommState(Port, &dcb));
        dcb.BaudRate = 9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        ASSERT_TRUE(SetCommState(Port, &dcb));
    }

    void TearDown() override
    {
        if (Port != INVALID_HANDLE_VALUE)
            CloseHandle(Port);
    }

    void SetReadTimeouts(DWORD interval, DWORD multiplier, DWORD constant)
    {
        COMMTIMEOUTS timeouts{interval, multiplier, constant, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(Port, &timeouts));
    }

    // Reads up to count bytes under the port's time-outs.
    std::string Read(DWORD count)
    {
        std::string bytes(count, '\0');
        DWORD got = 0;
        LastReadResult = ReadFile(Port, bytes.data(), count, &got, nullptr);
        bytes.resize(got);
        return bytes;
    }

    bool Write(const std::string& bytes)
    {
        DWORD written = 0;
        return WriteFile(Port, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    }

    // Waits until the port's receive queue holds at least count bytes; the pty hands bytes over asynchronously.
    DWORD WaitForQueued(DWORD count, std::chrono::milliseconds within = std::chrono::milliseconds(5000))
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        COMSTAT stat{};
        DWORD errors = 0;
        while (ClearCommError(Port, &errors, &stat) && stat.cbInQue < count
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return stat.cbInQue;
    }

    TDeviceDirectory Devices;
    TPtyPeer Peer;
    HANDLE Port = INVALID_HANDLE_VALUE;
    BOOL LastReadResult = FALSE;
};
