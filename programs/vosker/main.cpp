// vosker: the table verify and rebuild program.
#include "utilities/vosker/voskery_app.h"

int main(int argc, char **argv) { return RunTableUtility(argc, argv); }
