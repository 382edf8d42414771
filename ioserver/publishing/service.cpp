/*
 * Offers event and state-change texts over DDE and takes command texts in return. The service
 * builds its topics and then registers its name; the publisher sets the two items through the
 * event topic. An executed command is not run here: it is posted to the main window, which handles
 * it when its event loop gets there.
 */
#include "ioserver/publishing/service.h"

#include "common/dde/dde_system_topic.h"
#include "ioserver/app/messages.h"
#include "platform/journal/journal.h"

#include <QCoreApplication>

#include <cstdio>

namespace orvessa {

IOService::IOService(const char *name) : DDEService(name) {
    new TSystemTopic(this);
    event_ = new IOEventTopic(this);
    if (!Register())
        std::fprintf(stderr, "%sIOServer: the DDE service \"%s\" could not be offered\n",
                     journal::prefix(journal::Priority::error), name ? name : "");
}

IOService::~IOService() = default;

IOEventTopic::IOEventTopic(DDEService *service)
    : DDETopic(service, kName), exception_(new DDEItem(this, kException)),
      changeOfState_(new DDEItem(this, kChangeOfState)) {}

IOEventTopic::~IOEventTopic() = default;

bool IOEventTopic::SetException(const std::string &text) { return set(exception_, text); }

bool IOEventTopic::SetChangeOfState(const std::string &text) { return set(changeOfState_, text); }

bool IOEventTopic::set(DDEItem *item, const std::string &text) {
    // changing_ is set just for the length of SetValue, so an ItemChanged call made during it can
    // name the item; otherwise ItemChanged passes its own argument on.
    changing_ = item;
    const bool posted = item->SetValue(text.c_str());
    changing_ = nullptr;
    return posted;
}

void IOEventTopic::ItemChanged(const char *text) {
    DDETopic::ItemChanged(changing_ ? changing_->NameHandle().text().c_str() : text);
}

void IOEventTopic::Execute(DDETransaction &t) {
    // The text ends at its terminating zero, or with the data.
    std::string text = t.data ? std::string(t.data->bytes.c_str()) : std::string();
    DDEApplication *app = DDEApplication::Current();
    // The text is moved away only in the first branch, so the other can still print it. Qt owns
    // the posted event.
    if (QObject *window = app ? app->MainWindow() : nullptr)
        QCoreApplication::postEvent(window, new ServerMessage(WM_COMMAND_TEXT, 0, std::move(text)));
    else
        std::fprintf(stderr, "%sIOServer: DDE command before the main window, not run: %s\n",
                     journal::prefix(journal::Priority::warning), text.c_str());
    t.result = 1;
}

} // namespace orvessa
