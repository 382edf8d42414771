// oskeln: the monitoring client, the operator station that shows and answers events.
#include "client/shell/zandrel_app.h"
#include "programs/oskeln/resources/oskeln_resources.h"

int main(int argc, char **argv) {
    orvessa::RegisterOskelnResources();
    // The entry answers 0 when the station refused to start beside a running one, 1 after a
    // run: as an exit status, 1 and 0.
    return orvessa::ZandrelMain(argc, argv) == 0 ? 1 : 0;
}
