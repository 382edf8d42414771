#pragma once
// The designer's DDE service "Cresmark" with its topic "Database", through which the card program
// drives it: every execute goes to the designer whole, every request is answered by it. The
// service also offers the "System" topic every service of the suite has.
#include "common/dde/dde_server.h"

namespace badgedesigner {

class Designer;
class Trace;

class CresmarkService : public DDEService {
public:
    static constexpr const char *kServiceName = "Cresmark";
    static constexpr const char *kTopicName = "Database";

    // Registers the service; Registered() says whether that worked. With a trace for
    // conversations, each one opened and closed is a line of it (who held which connection).
    explicit CresmarkService(Designer &designer, Trace *conversations = nullptr);
    bool Registered() const { return registered_; }

    void OnConnectConfirm(DDETransaction &t) override;
    void OnDisconnect(DDETransaction &t) override;

private:
    bool registered_ = false;
    Trace *conversations_ = nullptr;
};

class DatabaseTopic : public DDETopic {
public:
    DatabaseTopic(DDEService *service, Designer &designer);
    // Requests of any item reach the designer, so that each is traced; the rest as usual.
    void Dispatch(DDETransaction &t) override;
    // The text up to its terminating zero; acknowledged when the designer took it.
    void Execute(DDETransaction &t) override;

private:
    Designer &designer_;
};

} // namespace badgedesigner
