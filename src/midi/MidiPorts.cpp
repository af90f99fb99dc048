/*
 * Holds the program's one MIDI client and the endpoints picked from its latest scan. Listing fills
 * the rows, connecting turns a row chosen in PortChoice into an endpoint and passes it to the
 * client, so a scan must come before a connect. Outgoing messages pass through sendPacket or the
 * transport sink and need an open client and a destination. Incoming packets and losses come back
 * through hooks that newClient installs, and go to MidiInput for the unit's port or to the
 * controller mapping for the other.
 */
#include "midi/MidiPorts.h"

#include "core/PortChoice.h"
#include "core/Views.h"
#include "midi/MidiInput.h"

#include <utility>

namespace MidiPorts {

// Splits at the first colon only: "A:B:C" gives model "A" and name "B:C". Without a colon the
// model stays empty. The key keeps the whole text in both cases.
Endpoint endpointNamed(const std::string& portName) {
    Endpoint e;
    const auto colon = portName.find(':');
    if (colon == std::string::npos) {
        e.name = portName;
    } else {
        e.model = portName.substr(0, colon);
        e.name = portName.substr(colon + 1);
    }
    e.key = portName;
    return e;
}

std::function<std::unique_ptr<Client>()> clientFactory;

namespace {

std::unique_ptr<Client> g_client;
EndpointRef g_destination;
EndpointRef g_source;
EndpointRef g_controllerSource;
// Entry 0 is an empty label, so row i of the scan has its label at i + 1.
std::vector<std::string> g_sourceLabels(1);
std::vector<std::string> g_destinationLabels(1);
int32_t g_sourceCount = 0;
int32_t g_destinationCount = 0;
std::vector<EndpointRef> g_sources;
std::vector<EndpointRef> g_destinations;
bool g_lossTold = false;  // a loss of the current client's was told to the user

// Carries the transport's messages to whichever client is current at the time of each call, so the
// sink stays valid when the client is replaced.
struct PortSink : Transport::Sink {
    void deliver(const std::string& message) override { sendPacket(message); }
    void deliverTogether(const std::vector<std::string>& messages) override {
        if (g_client && g_client->ok() && g_destination) g_client->sendTogether(messages);
    }
    bool arm(const std::vector<std::string>& messages, const Transport::Answer& answer) override {
        // False tells the transport that nothing was armed, be it for want of an open client or a
        // destination or because the client declined.
        return g_client && g_client->ok() && g_destination && g_client->arm(messages, answer);
    }
    // A client that closed since took its armed packet with it: a new one
    // has none.
    bool disarm() override { return g_client && g_client->disarm(); }
    bool holding() const override { return g_client && g_client->ok() && g_client->sending(); }
};
PortSink g_portSink;

// Endpoint of a row of the latest scan, nullptr for -1 or a row outside it.
EndpointRef atRow(const std::vector<EndpointRef>& list, int32_t row) {
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(row)];
}

// The label list grows but does not shrink here: after a scan of 3 and then one of 1 it still has
// 4 entries, the last two from the earlier scan. Readers go by count, not by the list's size.
void fill(std::vector<EndpointRef> found, std::vector<EndpointRef>& real, std::vector<std::string>& labels,
          int32_t& count) {
    real.clear();
    count = static_cast<int32_t>(found.size());
    if (labels.size() < found.size() + 1) labels.resize(found.size() + 1);
    for (std::size_t i = 0; i < found.size(); ++i) {
        labels[i + 1] = found[i] ? label(*found[i]) : std::string(":");
        real.push_back(std::move(found[i]));
    }
}

}  // namespace

Client* client() { return g_client.get(); }
const EndpointRef& currentDestination() { return g_destination; }
const EndpointRef& currentSource() { return g_source; }
const EndpointRef& currentControllerSource() { return g_controllerSource; }
const std::vector<std::string>& sourceLabels() { return g_sourceLabels; }
const std::vector<std::string>& destinationLabels() { return g_destinationLabels; }
int32_t sourceCount() { return g_sourceCount; }
int32_t destinationCount() { return g_destinationCount; }
const std::vector<EndpointRef>& realSources() { return g_sources; }
const std::vector<EndpointRef>& realDestinations() { return g_destinations; }

// Returns false without a factory or a client, and also when the client could not open the MIDI
// system; in that last case it is still kept. Neither scans nor connects, so the caller has to
// list and connect afterwards.
bool newClient() {
    // The old client goes first: the new one then takes its name in the MIDI
    // system, not a name made unique beside it.
    g_client.reset();
    g_client = clientFactory ? clientFactory() : nullptr;
    g_lossTold = false;
    if (!g_client) return false;
    g_client->onPacket = packetIn;
    g_client->onInputLost = inputLost;
    g_client->onSystemLost = systemLost;
    g_client->holdableClocks = MidiInput::clocksBeforeNextStep;
    // Looks up g_client at each call instead of capturing it, so the hook never reaches a client
    // that has been replaced.
    MidiInput::takeHeldClocks = [] { return g_client ? g_client->takeHeldClocks() : 0; };
    return g_client->ok();
}

// The picks are dropped before the new scan; if the client is no longer ok, both lists come out
// empty.
void systemLost() {
    g_destination.reset();
    g_source.reset();
    g_controllerSource.reset();
    listDestinations();
    listSources();
    MidiSetupView::get()->showMidiSystemLost();
}

// For missed periods the message being collected is kept and the user is not told. Any other loss
// on the unit's port drops that message every time, even when the notice has already been shown.
void inputLost(InputPort port, Loss kind) {
    if (kind == Loss::PeriodsMissed) {
        if (port == InputPort::Unit) MidiInput::receivePossibleLoss();
        return;
    }
    if (port == InputPort::Unit) MidiInput::receiveLoss();
    // One notice per client, whichever port lost first; newClient and reset allow the next.
    if (std::exchange(g_lossTold, true)) return;
    MidiSetupView::get()->showInputLost(port);
}

// Replaces the rows but leaves g_destination alone, so a connection made from an earlier scan
// lasts until the next connect.
void listDestinations() {
    fill(g_client && g_client->ok() ? g_client->destinations() : std::vector<EndpointRef>{}, g_destinations,
         g_destinationLabels, g_destinationCount);
}

void listSources() {
    fill(g_client && g_client->ok() ? g_client->sources() : std::vector<EndpointRef>{}, g_sources, g_sourceLabels,
         g_sourceCount);
}

// Reads the connection data as 4-byte IDs, high byte first: 00 00 01 02 is 258. Zero IDs and those
// without a known name are passed over, and the first name found wins. A tail shorter than four
// bytes is ignored.
std::string deviceName(const Endpoint& endpoint) {
    const std::string& data = endpoint.connection;
    if (!g_client) return {};
    for (std::size_t at = 0; at + 4 <= data.size(); at += 4) {
        uint32_t u = 0;
        for (std::size_t k = 0; k < 4; ++k) u = (u << 8) | static_cast<unsigned char>(data[at + k]);
        const auto id = static_cast<int32_t>(u);
        if (id == 0) continue;
        if (auto name = g_client->objectName(id)) return *name;
    }
    return {};
}

// Model "M", name "N" and device "D" give "M:N:D"; without a device it is "M:N", and an empty
// model leaves the leading colon.
std::string label(const Endpoint& endpoint) {
    const std::string devices = deviceName(endpoint);
    std::string text = endpoint.model + ":" + endpoint.name;
    if (!devices.empty()) text += ":" + devices;
    return text;
}

// A row of -1, or one beyond the scan, gives null. It is passed on all the same, so that the
// client lets go of its former destination.
void connectUnitOutput() {
    g_destination = atRow(g_destinations, PortChoice::unitOutputRow());
    if (g_client) g_client->connectDestination(g_destination);
}

void connectUnitInput() {
    g_source = atRow(g_sources, PortChoice::unitInputRow());
    if (g_client) g_client->connectSource(InputPort::Unit, g_source);
}

void connectControllerInput() {
    // The unit's own row is refused because its packets would otherwise arrive on both ports.
    // Returning here leaves an existing controller connection as it is; only
    // disconnectControllerInput ends it.
    if (PortChoice::controllerInputRow() < 0 || PortChoice::controllerInputRow() == PortChoice::unitInputRow()) return;
    g_controllerSource = atRow(g_sources, PortChoice::controllerInputRow());
    if (g_client) g_client->connectSource(InputPort::Controller, g_controllerSource);
}

void disconnectControllerInput() {
    g_controllerSource.reset();
    if (g_client) g_client->connectSource(InputPort::Controller, nullptr);
}

// The client object stays, so client() does not turn null; newClient or reset removes it.
void closeClient() {
    if (!g_client) return;
    g_client->close();
}

void sendPacket(const std::string& msg) {
    if (!g_client || !g_client->ok() || !g_destination || msg.empty()) return;
    g_client->send(msg);
}

// Always sends three bytes, whatever the status. Only the low eight bits of each value go out:
// 0x190 becomes 0x90.
void sendShortPacket(int32_t status, int32_t data1, int32_t data2) {
    std::string m;
    m.push_back(static_cast<char>(status & 0xFF));
    m.push_back(static_cast<char>(data1 & 0xFF));
    m.push_back(static_cast<char>(data2 & 0xFF));
    sendPacket(m);
}

Transport::Sink* portSink() { return &g_portSink; }

// Passes on Control Change only, and only the first three bytes of a packet count. B3 07 40 gives
// channel 3, counted from 0, controller 7, value 64.
void controllerPacket(const std::string& packet) {
    if (packet.size() < 3) return;
    // Through unsigned char, as a plain char may be negative from 0x80 up and the range checks
    // below would fail.
    const auto status = static_cast<unsigned char>(packet[0]);
    const auto controller = static_cast<unsigned char>(packet[1]);
    const auto value = static_cast<unsigned char>(packet[2]);
    if (status < 0xB0 || status > 0xBF) return;
    if (controller >= 0x80 || value >= 0x80) return;
    ControllerMapping::get()->applyControlChange(status & 0x0F, controller, value);
}

void packetIn(InputPort port, const std::string& packet) {
    if (port == InputPort::Unit) MidiInput::receiveChunk(packet);
    else controllerPacket(packet);
}

void reset() {
    // Takes the sink away only if it is this one, so a sink set by someone else stays in place.
    if (Transport::sink() == &g_portSink) Transport::setSink(nullptr);
    g_client.reset();
    g_destination.reset();
    g_source.reset();
    g_controllerSource.reset();
    g_sourceLabels.assign(1, std::string());
    g_destinationLabels.assign(1, std::string());
    g_sourceCount = 0;
    g_destinationCount = 0;
    g_sources.clear();
    g_destinations.clear();
    g_lossTold = false;
    clientFactory = nullptr;
}

}  // namespace MidiPorts
