#pragma once
#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/WaitFor.h"
#include "window/Unit1.h"
#include "serial/TSerial.h"

// The whole terminal in this process: the main window made as the program makes it,
// started in a fresh working directory with its own settings file and a device directory
// whose com1 is a pseudo-terminal played by the test. Message boxes are closed and kept.
class TTerminal {
public:
    explicit TTerminal(unsigned peerPort = 1);
    ~TTerminal();   // stops the worker, closing boxes meanwhile

    void WriteSettings(const QByteArray& contents);   // Halverine.ini in the working directory
    void Start();                                     // creates the main window, which starts the worker
    // Waits until the worker has the port open (the peer sees a fresh key round trip).
    bool WaitForPortOpen(std::chrono::milliseconds within = std::chrono::seconds(10));
    // How many descriptors of this process have the peer's device open, the peer's own included.
    int OpenDescriptorsOnPeer() const { return DescriptorsOn(FPeer->SlavePath()); }
    // How many descriptors of this process have the device at path open.
    static int DescriptorsOn(const std::string& path);

    TMainForm& Form() const { return *MainForm; }
    TSerial& Worker() const { return *MainForm->Serial; }
    TPtyPeer& Peer() { return *FPeer; }
    TDeviceDirectory& Devices() { return FDevices; }
    const std::vector<SeenBox>& Boxes() const { return FBoxes.Boxes(); }

    // The display's lines, the empty last one included, joined with "|".
    UnicodeString DisplayText() const;
    // Bytes waiting in the port's input queue, as the peer sees them.
    int QueuedOnPort() const;
    // Waits, serving nothing, until the worker waits for a synchronous call.
    bool WorkerParked(std::chrono::milliseconds within = std::chrono::seconds(10)) const;
    // Serves exactly one of the worker's synchronous calls, waiting for it if need be.
    static bool ServeOneCall(std::chrono::milliseconds within = std::chrono::seconds(5));

    // What the peer receives until it has count bytes or the time is up, serving the
    // worker's synchronous calls meanwhile.
    std::string PeerReceives(std::size_t count, std::chrono::milliseconds within = std::chrono::seconds(5));

    // Types characters into the display as the operator would, each taken before the next.
    void Type(const QString& text);
    // Types them one after another without serving the worker in between.
    void TypeInARow(const QString& text);

private:
    TDeviceDirectory FDevices;
    std::unique_ptr<TPtyPeer> FPeer;
    QTemporaryDir FWorkDir;
    QString FSavedDir;
    ModalBoxCloser FBoxes;
};
