#include "midi/MidiPorts.h"

#include "core/PortChoice.h"
#include "core/Views.h"
#include "midi/MidiInput.h"

namespace MidiPorts {

std::function<std::unique_ptr<Client>()> clientFactory;
std::unique_ptr<Client> client;
EndpointRef currentDestination;
EndpointRef currentSource;
EndpointRef currentControllerSource;
std::vector<std::string> sourceLabels(1);
std::vector<std::string> destinationLabels(1);
int32_t sourceCount = 0;
int32_t destinationCount = 0;
std::vector<EndpointRef> realSources;
std::vector<EndpointRef> realDestinations;

namespace {

struct PortSink : Transport::Sink {
    void deliver(const std::string& message) override { sendPacket(message); }
};
PortSink g_portSink;

// Endpoint of a row of the latest scan, nullptr for -1 or a row outside it.
EndpointRef atRow(const std::vector<EndpointRef>& list, int32_t row) {
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(row)];
}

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

bool newClient() {
    client = clientFactory ? clientFactory() : nullptr;
    if (!client) return false;
    client->onPacket = packetIn;
    client->holdableClocks = MidiInput::clocksBeforeNextStep;
    MidiInput::takeHeldClocks = [] { return client ? client->takeHeldClocks() : 0; };
    return client->ok();
}

void listDestinations() {
    fill(client && client->ok() ? client->destinations() : std::vector<EndpointRef>{}, realDestinations,
         destinationLabels, destinationCount);
}

void listSources() {
    fill(client && client->ok() ? client->sources() : std::vector<EndpointRef>{}, realSources, sourceLabels,
         sourceCount);
}

std::string deviceName(const Endpoint& endpoint) {
    const std::string& data = endpoint.connection;
    if (!client) return {};
    for (std::size_t at = 0; at + 4 <= data.size(); at += 4) {
        uint32_t u = 0;
        for (std::size_t k = 0; k < 4; ++k) u = (u << 8) | static_cast<unsigned char>(data[at + k]);
        const auto id = static_cast<int32_t>(u);
        if (id == 0) continue;
        if (auto name = client->objectName(id)) return *name;
    }
    return {};
}

std::string label(const Endpoint& endpoint) {
    const std::string devices = deviceName(endpoint);
    std::string text = endpoint.model + ":" + endpoint.name;
    if (!devices.empty()) text += ":" + devices;
    return text;
}

void connectUnitOutput() {
    currentDestination = atRow(realDestinations, PortChoice::unitOutputRow());
    if (client) client->connectDestination(currentDestination);
}

void connectUnitInput() {
    currentSource = atRow(realSources, PortChoice::unitInputRow());
    if (client) client->connectSource(InputPort::Unit, currentSource);
}

void connectControllerInput() {
    if (PortChoice::controllerInputRow() < 0 || PortChoice::controllerInputRow() == PortChoice::unitInputRow()) return;
    currentControllerSource = atRow(realSources, PortChoice::controllerInputRow());
    if (client) client->connectSource(InputPort::Controller, currentControllerSource);
}

void disconnectControllerInput() {
    currentControllerSource.reset();
    if (client) client->connectSource(InputPort::Controller, nullptr);
}

void closeClient() {
    if (!client) return;
    client->close();
}

void sendPacket(const std::string& msg) {
    if (!client || !client->ok() || !currentDestination || msg.empty()) return;
    client->send(msg);
}

void sendShortPacket(int32_t status, int32_t data1, int32_t data2) {
    std::string m;
    m.push_back(static_cast<char>(status & 0xFF));
    m.push_back(static_cast<char>(data1 & 0xFF));
    m.push_back(static_cast<char>(data2 & 0xFF));
    sendPacket(m);
}

Transport::Sink* portSink() { return &g_portSink; }

void controllerPacket(const std::string& packet) {
    if (packet.size() < 3) return;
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
    if (Transport::sink() == &g_portSink) Transport::setSink(nullptr);
    client.reset();
    currentDestination.reset();
    currentSource.reset();
    currentControllerSource.reset();
    sourceLabels.assign(1, std::string());
    destinationLabels.assign(1, std::string());
    sourceCount = 0;
    destinationCount = 0;
    realSources.clear();
    realDestinations.clear();
    clientFactory = nullptr;
}

}  // namespace MidiPorts
