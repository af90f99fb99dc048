// A session manager of the X11 session protocol (XSMP), as small as a test
// needs: programs given its address in SESSION_MANAGER connect and register
// with it, and the test asks them to save their work, as a desktop does
// before it ends a session, and to end.
#pragma once
// Included after every other header: the X11 headers define macros (Status,
// Bool, True, False) that other headers' names would meet.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace smtest {

class SessionManagerPeer {
public:
    // Listens on a local socket; address() is "" when it could not (why()
    // says why).
    SessionManagerPeer() {
        char error[256] = "";
        // A connection that breaks is closed, not the end of the test program.
        IceSetIOErrorHandler([](IceConn) {});
        if (!SmsInitialize("KuvoCubeSE tests", "1", &SessionManagerPeer::newClient, this, &SessionManagerPeer::anyHost,
                           sizeof error, error)) {
            why_ = std::string("SmsInitialize: ") + error;
            return;
        }
        if (!IceListenForConnections(&count_, &listens_, sizeof error, error)) {
            why_ = std::string("IceListenForConnections: ") + error;
            return;
        }
        for (int i = 0; i < count_; ++i) {
            IceSetHostBasedAuthProc(listens_[i], &SessionManagerPeer::anyHost);
            char* id = IceGetListenConnectionString(listens_[i]);
            const std::string address = id ? id : "";
            std::free(id);
            // Only the local socket: no port of the network is opened to it.
            if (address.starts_with("local/") || address.starts_with("unix/"))
                address_ += (address_.empty() ? "" : ",") + address;
        }
        if (address_.empty()) why_ = "no local socket to listen on";
    }
    ~SessionManagerPeer() {
        for (Client& c : clients_)
            if (c.sms) SmsCleanUp(c.sms);
        for (IceConn conn : connections_) IceCloseConnection(conn);
        if (listens_) IceFreeListenObjs(count_, listens_);
    }
    SessionManagerPeer(const SessionManagerPeer&) = delete;
    SessionManagerPeer& operator=(const SessionManagerPeer&) = delete;

    const std::string& address() const { return address_; }
    const std::string& why() const { return why_; }

    // Takes new connections and handles what came in, waiting up to ms for
    // something to come.
    void pump(int ms) {
        const std::vector<IceConn> open = connections_;
        std::vector<pollfd> fds;
        for (int i = 0; i < count_; ++i) fds.push_back({IceGetListenConnectionNumber(listens_[i]), POLLIN, 0});
        for (IceConn conn : open) fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), ms) <= 0) return;
        for (int i = 0; i < count_; ++i) {
            if (!(fds[std::size_t(i)].revents & POLLIN)) continue;
            IceAcceptStatus status;
            if (IceConn conn = IceAcceptConnection(listens_[i], &status)) connections_.push_back(conn);
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (!(fds[std::size_t(count_) + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (IceProcessMessages(open[i], nullptr, nullptr) != IceProcessMessagesSuccess) {
                forgetConnection(open[i]);
                IceCloseConnection(open[i]);
            }
        }
    }

    // The registered clients (programs) so far.
    int registered() const {
        int n = 0;
        for (const Client& c : clients_) n += c.registered ? 1 : 0;
        return n;
    }
    // How many times clients told that they saved, and of those, how many
    // succeeded.
    int savesDone() const { return savesDone_; }
    int savesSucceeded() const { return savesSucceeded_; }

    // Asks every registered client to save its work as before a logout
    // (shutdown, no interaction with the user), or to end.
    void askToSaveForLogout() {
        for (Client& c : clients_)
            if (c.registered) SmsSaveYourself(c.sms, SmSaveBoth, True, SmInteractStyleNone, False);
    }
    void askToEnd() {
        for (Client& c : clients_)
            if (c.registered) SmsDie(c.sms);
    }

private:
    struct Client {
        SessionManagerPeer* peer = nullptr;
        SmsConn sms = nullptr;
        bool registered = false;
    };

    void forgetConnection(IceConn conn) {
        for (Client& c : clients_)
            if (c.sms && SmsGetIceConnection(c.sms) == conn) {
                SmsCleanUp(c.sms);
                c.sms = nullptr;
                c.registered = false;
            }
        std::erase(connections_, conn);
    }

    // Every local program may connect (the name stays the library's).
    static Bool anyHost(char*) { return True; }

    static Status newClient(SmsConn sms, SmPointer data, unsigned long* mask, SmsCallbacks* cb, char** failure) {
        auto* self = static_cast<SessionManagerPeer*>(data);
        *failure = nullptr;
        self->clients_.push_back({self, sms, false});
        std::memset(cb, 0, sizeof *cb);
        cb->register_client.callback = &registerClient;
        cb->register_client.manager_data = self;
        cb->interact_request.callback = [](SmsConn c, SmPointer, int) { SmsInteract(c); };
        cb->interact_done.callback = [](SmsConn, SmPointer, Bool) {};
        cb->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
        cb->save_yourself_phase2_request.callback = [](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); };
        cb->save_yourself_done.callback = [](SmsConn, SmPointer d, Bool success) {
            auto* peer = static_cast<SessionManagerPeer*>(d);
            ++peer->savesDone_;
            peer->savesSucceeded_ += success ? 1 : 0;
        };
        cb->save_yourself_done.manager_data = self;
        cb->close_connection.callback = [](SmsConn c, SmPointer d, int count, char** reasons) {
            SmFreeReasons(count, reasons);
            auto* peer = static_cast<SessionManagerPeer*>(d);
            for (Client& client : peer->clients_)
                if (client.sms == c) client.registered = false;
        };
        cb->close_connection.manager_data = self;
        cb->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp** props) {
            for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
            std::free(props);
        };
        cb->delete_properties.callback = [](SmsConn, SmPointer, int count, char** names) {
            for (int i = 0; i < count; ++i) std::free(names[i]);
            std::free(names);
        };
        cb->get_properties.callback = [](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); };
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        return 1;
    }

    static Status registerClient(SmsConn sms, SmPointer data, char* previousId) {
        auto* self = static_cast<SessionManagerPeer*>(data);
        std::free(previousId);
        char* id = SmsGenerateClientID(sms);
        if (!id) return 0;
        const Status ok = SmsRegisterClientReply(sms, id);
        std::free(id);
        for (Client& c : self->clients_)
            if (c.sms == sms) c.registered = ok != 0;
        return ok;
    }

    IceListenObj* listens_ = nullptr;
    int count_ = 0;
    std::vector<IceConn> connections_;
    std::vector<Client> clients_;
    std::string address_;
    std::string why_;
    int savesDone_ = 0;
    int savesSucceeded_ = 0;
};

}  // namespace smtest
