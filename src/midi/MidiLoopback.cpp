#include "midi/MidiLoopback.h"

#include <algorithm>
#include <map>
#include <vector>

namespace MidiLoopback {

using Midi_Module::Endpoint;
using Midi_Module::EndpointRef;
using Midi_Module::InputPort;

namespace {

class LoopClient;

struct System {
    bool available = true;
    std::vector<EndpointRef> destinations;
    std::vector<EndpointRef> sources;
    std::map<const Endpoint*, std::function<void(const std::string&)>> handlers;
    std::map<int32_t, std::string> objects;
    std::vector<LoopClient*> clients;
};

System& sys() {
    static System s;
    return s;
}

class LoopClient : public Midi_Module::Client {
public:
    explicit LoopClient(bool ok) : ok_(ok) {
        if (ok_) sys().clients.push_back(this);
    }
    ~LoopClient() override { close(); }

    bool ok() const override { return ok_; }
    std::vector<EndpointRef> destinations() override { return ok_ ? sys().destinations : std::vector<EndpointRef>{}; }
    std::vector<EndpointRef> sources() override { return ok_ ? sys().sources : std::vector<EndpointRef>{}; }
    std::optional<std::string> objectName(int32_t id) override {
        auto it = sys().objects.find(id);
        if (!ok_ || it == sys().objects.end()) return std::nullopt;
        return it->second;
    }
    void connectDestination(const EndpointRef& d) override {
        if (ok_) dest_ = d;
    }
    void connectSource(InputPort port, const EndpointRef& s) override {
        if (ok_) src_[static_cast<int>(port)] = s;
    }
    void send(const std::string& bytes) override {
        if (!ok_ || !dest_) return;
        auto it = sys().handlers.find(dest_.get());
        if (it != sys().handlers.end() && it->second) it->second(bytes);
    }
    void close() override {
        if (!ok_) return;
        ok_ = false;
        dest_.reset();
        src_[0].reset();
        src_[1].reset();
        auto& c = sys().clients;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }

    void deliver(const EndpointRef& source, const std::string& packet) {
        for (int port = 0; port < 2; ++port) {
            if (ok_ && src_[port] == source && onPacket) onPacket(static_cast<InputPort>(port), packet);
        }
    }

private:
    bool ok_;
    EndpointRef dest_;
    EndpointRef src_[2];
};

}  // namespace

void reset() {
    auto& s = sys();
    for (LoopClient* c : std::vector<LoopClient*>(s.clients)) c->close();
    s = System{};
}

void setAvailable(bool available) { sys().available = available; }

EndpointRef addDestination(Endpoint endpoint, std::function<void(const std::string&)> onData) {
    auto ep = std::make_shared<const Endpoint>(std::move(endpoint));
    sys().destinations.push_back(ep);
    sys().handlers[ep.get()] = std::move(onData);
    return ep;
}

EndpointRef addSource(Endpoint endpoint) {
    auto ep = std::make_shared<const Endpoint>(std::move(endpoint));
    sys().sources.push_back(ep);
    return ep;
}

void sendFrom(const EndpointRef& source, const std::string& packet) {
    // A handler may close or make clients; walk a copy and skip the gone.
    for (LoopClient* c : std::vector<LoopClient*>(sys().clients)) {
        auto& live = sys().clients;
        if (std::find(live.begin(), live.end(), c) != live.end()) c->deliver(source, packet);
    }
}

void remove(const EndpointRef& endpoint) {
    auto& s = sys();
    s.destinations.erase(std::remove(s.destinations.begin(), s.destinations.end(), endpoint), s.destinations.end());
    s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), endpoint), s.sources.end());
    s.handlers.erase(endpoint.get());
}

void addObject(int32_t uniqueId, std::string name) { sys().objects[uniqueId] = std::move(name); }

std::unique_ptr<Midi_Module::Client> newClient() { return std::make_unique<LoopClient>(sys().available); }

Device addDevice(const std::string& name, std::function<void(const std::string&)> onData) {
    Device d;
    d.in = addDestination(Endpoint{name, "Loopback", {}, name}, std::move(onData));
    d.out = addSource(Endpoint{name, "Loopback", {}, name});
    return d;
}

}  // namespace MidiLoopback
