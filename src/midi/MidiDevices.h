// Numbered MIDI devices over the port layer, for the second "Midi Setup"
// window (MidiDeviceSetupWindow): input device i is source i and output device i is
// destination i of the MIDI system as listed when the device list was made.
// Ports are objects that are opened by device number, started (inputs) and
// closed, and that report what happens through their events.
#pragma once
#include "midi/MidiPorts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MidiDevices {

// lastError codes.
inline constexpr int32_t kNoError = 0;
inline constexpr int32_t kNoMidiSystem = 1;  // no MIDI system could be opened
inline constexpr int32_t kBadDevice = 2;     // no device with that number
inline constexpr int32_t kNotOpen = 5;       // Start on a port that is not open

struct DeviceInfo {
    std::string Name;
    int32_t DriverVersion = 0;
};

class System;
using SystemRef = std::shared_ptr<System>;

// The devices present now, with the MIDI client they are reached through.
class DeviceList {
public:
    DeviceList();
    bool ok() const;
    // Why the MIDI system could not be opened (when ok() is false).
    MidiPorts::Missing missing() const;
    int32_t NumberOfMidiInputDevices() const;
    int32_t NumberOfMidiOutputDevices() const;
    // nullopt for a number outside the list.
    std::optional<DeviceInfo> InputDevice(int32_t i) const;
    std::optional<DeviceInfo> OutputDevice(int32_t i) const;
    // Housekeeping the window's timer calls; nothing is due on our back ends.
    void Idle() {}
    const SystemRef& system() const { return system_; }

private:
    SystemRef system_;
};

// An input port: the unit's input or the controller input of the system.
class InputPort {
public:
    InputPort(SystemRef system, MidiPorts::InputPort slot);
    ~InputPort();
    InputPort(const InputPort&) = delete;
    InputPort& operator=(const InputPort&) = delete;

    std::string Tag;
    int32_t lastError = kNoError;

    // Opens device i (flags are kept for the caller's sake and not used).
    void Open(int32_t device, int32_t flags);
    // Input events follow from now on.
    void Start();
    // Stops the port; closing a closed port does no harm.
    void Close();
    bool isOpen() const { return open_; }

    // Events. n counts the port's events.
    std::function<void(int32_t n, int32_t status, int32_t data1, int32_t data2)> DeviceData;
    std::function<void(int32_t n, const std::string& bytes)> DeviceLongData;
    std::function<void(int32_t n, int32_t status, int32_t data1, int32_t data2)> DeviceError;
    std::function<void(int32_t n, const std::string& bytes)> DeviceLongError;
    std::function<void()> DeviceOpen;
    std::function<void()> DeviceClose;

    // A packet from the connected source: SysEx data (a packet beginning with
    // F0, F7 or a data byte) is one DeviceLongData, every short message of any
    // other packet one DeviceData; a short message cut short by the end of the
    // packet or by another status byte is dropped.
    void packet(const std::string& bytes);

private:
    SystemRef system_;
    MidiPorts::InputPort slot_;
    bool open_ = false;
    bool started_ = false;
    int32_t events_ = 0;
};

// The output port of the system.
class OutputPort {
public:
    explicit OutputPort(SystemRef system);
    ~OutputPort();
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    std::string Tag;
    int32_t lastError = kNoError;

    void Open(int32_t device);
    void Close();
    bool isOpen() const { return open_; }
    // One whole message as one packet; nothing while the port is not open.
    void SendData(const std::string& bytes);
    void SendMessage(int32_t status, int32_t data1, int32_t data2);

    std::function<void()> DeviceOpen;
    std::function<void()> DeviceClose;
    std::function<void()> DeviceDataSent;

private:
    SystemRef system_;
    bool open_ = false;
};

// Bytes in upper-case hexadecimal, two digits each, one blank between.
std::string hex(const std::string& bytes);
std::string hex(int32_t value);

}  // namespace MidiDevices
