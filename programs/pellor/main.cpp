// pellor: the archive restore program.
#include "programs/pellor/resources/pellor_resources.h"
#include "utilities/pellor/restore_app.h"

int main(int argc, char **argv) {
    orvessa::RegisterPellorResources();
    return RunRestoreProgram(argc, argv);
}
