// The port layer: lists the MIDI sources and destinations with a readable
// label each, connects the unit's output, the unit's input and the controller
// input by row, sends one message as one packet, and closes the client.
//
// A back end (MidiPorts::Client) stands for the MIDI system: in the program
// ALSA through RtMidi or JACK through the program's own client, as
// midi/MidiSystem.h picks; an in-process loopback in tests
// (midi/MidiLoopback.h).
#pragma once
#include "midi/Transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MidiPorts {

// One MIDI endpoint as the MIDI system shows it. A part the system does not
// give is the empty text.
struct Endpoint {
    std::string name;
    std::string model;
    // Connection data: the 32-bit unique IDs (big-endian) of the devices
    // connected to the endpoint; empty when there is none.
    std::string connection;
    // How the back end finds the endpoint again (its own identity).
    std::string key;
};
using EndpointRef = std::shared_ptr<const Endpoint>;

// The endpoint of a port the MIDI system names "client:port": the part before
// the first colon stands for the model, the rest for the port's name, and the
// whole name is the key (a name without a colon is the port's name alone).
Endpoint endpointNamed(const std::string& portName);

// The client's two input ports: the unit's input "inport" and the controller
// input "InportKBD".
enum class InputPort { Unit = 0, Controller = 1 };
// What a client knows of packets of an input it lost: that it dropped some
// (Dropped), or that it may have missed some (PeriodsMissed).
enum class Loss { Dropped, PeriodsMissed };

// The MIDI systems a client tried and could not open.
struct Missing {
    bool alsaSequencer = false;
    bool jackServer = false;
    // The JACK server is there, but did not answer (stopped where it is,
    // hung, or far behind on a machine too busy for it).
    bool jackServerSilent = false;
    // The JACK client could not be opened for want of memory.
    bool jackShortOfMemory = false;
    // The JACK server is there and answered, but refused the client, one of
    // its ports or its start.
    bool jackServerRefused = false;
};

// The MIDI client of one scan with its output port and its two input ports.
class Client {
public:
    virtual ~Client() = default;
    // False when the MIDI system could not be opened; such a client lists
    // nothing and sends nothing.
    virtual bool ok() const = 0;
    // Why a client is not ok(): the systems it found missing (none named when
    // the back end has no such systems).
    virtual Missing missing() const { return {}; }
    // The endpoints present now, in the system's order.
    virtual std::vector<EndpointRef> destinations() = 0;
    virtual std::vector<EndpointRef> sources() = 0;
    // Name of the MIDI object with this unique ID (empty when it has none);
    // nullopt when no object has the ID.
    virtual std::optional<std::string> objectName(int32_t uniqueId) {
        (void)uniqueId;
        return std::nullopt;
    }
    // Points the output port at a destination; nullptr: at none.
    virtual void connectDestination(const EndpointRef& destination) = 0;
    // Connects an input port to a source, dropping the one it had; nullptr:
    // disconnected.
    virtual void connectSource(InputPort port, const EndpointRef& source) = 0;
    // One packet holding exactly these bytes to the connected destination, at
    // once; nothing while no destination is connected.
    virtual void send(const std::string& bytes) = 0;
    // Disconnects everything; the client stops working.
    virtual void close() = 0;
    // Packets that leave together, one right behind the other (a client that
    // sends in periods puts them into one period); one after the other here.
    virtual void sendTogether(const std::vector<std::string>& packets) {
        for (const std::string& p : packets) send(p);
    }
    // For a client that can: packets to send together to the connected
    // destination as soon as the answer comes in on the unit's input, ahead
    // of the UI thread (Transport::armOnAnswer); false when it cannot.
    virtual bool arm(const std::vector<std::string>& packets, const Transport::Answer& answer) {
        (void)packets;
        (void)answer;
        return false;
    }
    // Takes the armed packets back: true when they have gone.
    virtual bool disarm() { return false; }
    // Whether packets sent are still to leave (a client that sends in
    // periods holds them until its next one); false for one that sends at
    // once.
    virtual bool sending() const { return false; }

    // Set by the port layer: called for every received packet, on the UI
    // thread, one at a time, in arrival order.
    std::function<void(InputPort, const std::string&)> onPacket;
    // Set by the port layer: called on the UI thread, in order with the
    // packets, where the client lost packets of an input (Dropped: they came
    // faster than the UI thread took them; those before it came whole before
    // the loss), or may have lost some (PeriodsMissed: the MIDI system ran
    // periods without the client). Not called by a client that loses none.
    std::function<void(InputPort, Loss)> onInputLost;
    // Set by the port layer: how many of the clocks that come next on the
    // unit's input may be held back (midi/ClockHold.h), for a client that
    // holds them; asked on the UI thread after each packet of that input.
    // Unset: none.
    std::function<int32_t()> holdableClocks;
    // The clocks of the unit's input held back so far, handed to the caller
    // (UI thread), which counts them at once; 0 for a client that holds none.
    virtual int32_t takeHeldClocks() { return 0; }
    // Set by the port layer: called once, on the UI thread, when the MIDI
    // system the client ran on went away (a JACK server that stopped); the
    // client is not ok() from then on.
    std::function<void()> onSystemLost;
    // Set by whoever shows the client's state: called on the UI thread when
    // the MIDI system, though there, stops answering the client (true: a
    // JACK server stopped where it is, or hung), and when it answers again
    // (false). The client stays open meanwhile, and goes on by itself.
    std::function<void(bool)> onSystemPaused;
};

// Makes the client of a new scan (the program sets MidiSystem::make, tests the
// loopback). Without a factory there is no MIDI system.
extern std::function<std::unique_ptr<Client>()> clientFactory;

// ---- The latest scan (changed by newClient, the listing, the connecting and
// reset) ----
// The client of the latest scan; nullptr before the first and after reset.
Client* client();
const EndpointRef& currentDestination();       // where every send goes; nullptr: none
const EndpointRef& currentSource();            // connected to the unit's input port
const EndpointRef& currentControllerSource();  // connected to the controller input port
// Labels: element i (1 to the count) is the label of endpoint i - 1 of the
// latest scan; element 0 is not used. No fixed number of ports.
const std::vector<std::string>& sourceLabels();
const std::vector<std::string>& destinationLabels();
int32_t sourceCount();
int32_t destinationCount();
const std::vector<EndpointRef>& realSources();
const std::vector<EndpointRef>& realDestinations();

// A new client from the factory (the old one is dropped first) with its packets
// routed: the unit's input to MidiInput::receiveChunk, the controller input to
// controllerPacket, and the clocks it may hold back told by MidiInput; the
// packets it loses go to inputLost, the loss of its MIDI system to
// systemLost. Returns whether the MIDI system could be opened.
bool newClient();
// Packets of an input were lost here (Dropped): on the unit's input the SysEx
// message being collected goes whole (MidiInput::receiveLoss). The first loss
// of a client is told to the user ("Midi Setup", MidiSetupView::showInputLost),
// later ones are not. Packets may have been lost here (PeriodsMissed: the MIDI
// system ran on without the client for a while, which a busy machine brings
// about now and then): on the unit's input, MidiInput::receivePossibleLoss;
// nothing is told.
void inputLost(InputPort port, Loss kind);
// The client's MIDI system went away: the endpoints and lists are emptied (as
// a scan that found nothing leaves them), and the "Midi Setup" window is told
// (MidiSetupView::showMidiSystemLost). Nothing is sent until the next scan.
void systemLost();

// List the destinations / the sources of the client into the labels and the
// endpoint lists.
void listDestinations();
void listSources();
// Name of the first device in the endpoint's connection data that names an
// existing object, or empty.
std::string deviceName(const Endpoint& endpoint);
// model + ":" + name, and + ":" + device when a device is connected.
std::string label(const Endpoint& endpoint);

// Connect by the rows chosen in PortChoice (unit output, unit input, controller input). A
// row of -1 or outside the latest scan means no port.
void connectUnitOutput();
void connectUnitInput();
// Does nothing when the controller row is -1 or the unit's input row.
void connectControllerInput();
// Disconnects the controller input (the "Activate" box unticked).
void disconnectControllerInput();
// Closes the client; nothing is sent any more until the next scan.
void closeClient();

// Send one whole message, or one three-byte message, as one packet at once.
// With no client or no destination nothing is sent.
void sendPacket(const std::string& msg);
void sendShortPacket(int32_t status, int32_t data1, int32_t data2);

// The transport's sink that sends through sendPacket.
Transport::Sink* portSink();

// One packet from the controller input: a control change (B0 to BF) with two
// data bytes below 80 goes to ControllerMapping::applyControlChange (core/Views.h) as
// (channel, controller, value); anything else, shorter packets included, is
// ignored. Only the first message of a packet is looked at.
void controllerPacket(const std::string& packet);

// Routes one received packet as the client's input ports do.
void packetIn(InputPort port, const std::string& packet);

// Drops the client and the factory and empties every list (tests).
void reset();

}  // namespace MidiPorts
