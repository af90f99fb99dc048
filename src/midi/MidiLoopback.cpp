/*
 * Keeps a MIDI system in memory and hands each packet straight to its receiver on the caller's
 * stack. One shared record holds the endpoints, their handlers and the open clients. A client's
 * send looks up the handler of its connected destination, while sendFrom walks the open clients
 * and each compares the source with its two input slots. Endpoints are matched by address, so two
 * with equal names stay distinct.
 */
#include "midi/MidiLoopback.h"

#include <algorithm>
#include <map>
#include <vector>

namespace MidiLoopback {

using MidiPorts::Endpoint;
using MidiPorts::EndpointRef;
using MidiPorts::InputPort;

namespace {

class LoopClient;

struct System {
    bool available = true;
    std::vector<EndpointRef> destinations;
    std::vector<EndpointRef> sources;
    // Keyed by address without owning the endpoint: the entry is put in with the destination and
    // must go with it, as remove does.
    std::map<const Endpoint*, std::function<void(const std::string&)>> handlers;
    std::map<int32_t, std::string> objects;
    // Open clients only, not owned. A client enters itself when it is made and leaves in close(),
    // which its destructor also calls, so no pointer outlives its client.
    std::vector<LoopClient*> clients;
};

System& loopbackSystem() {
    static System s;
    return s;
}

// ok_ is true from a successful opening until close() and never becomes true again; a client that
// starts out not ok is never entered in the list.
class LoopClient : public MidiPorts::Client {
public:
    explicit LoopClient(bool ok) : ok_(ok) {
        if (ok_) loopbackSystem().clients.push_back(this);
    }
    ~LoopClient() override { close(); }

    bool ok() const override { return ok_; }
    std::vector<EndpointRef> destinations() override { return ok_ ? loopbackSystem().destinations : std::vector<EndpointRef>{}; }
    std::vector<EndpointRef> sources() override { return ok_ ? loopbackSystem().sources : std::vector<EndpointRef>{}; }
    std::optional<std::string> objectName(int32_t id) override {
        auto it = loopbackSystem().objects.find(id);
        if (!ok_ || it == loopbackSystem().objects.end()) return std::nullopt;
        return it->second;
    }
    void connectDestination(const EndpointRef& d) override {
        if (ok_) destination_ = d;
    }
    void connectSource(InputPort port, const EndpointRef& s) override {
        if (ok_) source_[static_cast<int>(port)] = s;
    }
    // A destination that was removed may still be held here, but its handler is gone, so the
    // packet then goes nowhere.
    void send(const std::string& bytes) override {
        if (!ok_ || !destination_) return;
        auto it = loopbackSystem().handlers.find(destination_.get());
        if (it != loopbackSystem().handlers.end() && it->second) it->second(bytes);
    }
    // Clearing ok_ first makes a second call, such as the destructor's after an explicit close,
    // return at once.
    void close() override {
        if (!ok_) return;
        ok_ = false;
        destination_.reset();
        source_[0].reset();
        source_[1].reset();
        auto& c = loopbackSystem().clients;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }

    void deliver(const EndpointRef& source, const std::string& packet) {
        // A source connected to both slots delivers the packet twice, slot 0 first. ok_ is tested
        // for each slot because the first onPacket may close this client.
        for (int port = 0; port < 2; ++port) {
            if (ok_ && source_[port] == source && onPacket) onPacket(static_cast<InputPort>(port), packet);
        }
    }

private:
    bool ok_;
    EndpointRef destination_;
    EndpointRef source_[2];
};

}  // namespace

void reset() {
    auto& s = loopbackSystem();
    // Each close() takes its client out of s.clients, so the loop needs a copy. Closing comes
    // before the record is replaced, or clients would stay ok while no longer listed.
    for (LoopClient* c : std::vector<LoopClient*>(s.clients)) c->close();
    s = System{};
}

void setAvailable(bool available) { loopbackSystem().available = available; }

EndpointRef addDestination(Endpoint endpoint, std::function<void(const std::string&)> onData) {
    auto ep = std::make_shared<const Endpoint>(std::move(endpoint));
    loopbackSystem().destinations.push_back(ep);
    loopbackSystem().handlers[ep.get()] = std::move(onData);
    return ep;
}

EndpointRef addSource(Endpoint endpoint) {
    auto ep = std::make_shared<const Endpoint>(std::move(endpoint));
    loopbackSystem().sources.push_back(ep);
    return ep;
}

// Clients made by a handler during the walk are not in the copy and miss this packet. A copied
// pointer is only used once it is found in the live list again.
void sendFrom(const EndpointRef& source, const std::string& packet) {
    // A handler may close or make clients; walk a copy and skip the gone.
    for (LoopClient* c : std::vector<LoopClient*>(loopbackSystem().clients)) {
        auto& live = loopbackSystem().clients;
        if (std::find(live.begin(), live.end(), c) != live.end()) c->deliver(source, packet);
    }
}

// Works for either kind of endpoint, as the lists that lack it are left unchanged. Clients keep
// their reference to it.
void remove(const EndpointRef& endpoint) {
    auto& s = loopbackSystem();
    s.destinations.erase(std::remove(s.destinations.begin(), s.destinations.end(), endpoint), s.destinations.end());
    s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), endpoint), s.sources.end());
    s.handlers.erase(endpoint.get());
}

void addObject(int32_t uniqueId, std::string name) { loopbackSystem().objects[uniqueId] = std::move(name); }

// Availability is read only here, so a later setAvailable leaves existing clients as they are.
std::unique_ptr<MidiPorts::Client> newClient() { return std::make_unique<LoopClient>(loopbackSystem().available); }

Device addDevice(const std::string& name, std::function<void(const std::string&)> onData) {
    Device d;
    d.in = addDestination(Endpoint{name, "Loopback", {}, name}, std::move(onData));
    d.out = addSource(Endpoint{name, "Loopback", {}, name});
    return d;
}

}  // namespace MidiLoopback
