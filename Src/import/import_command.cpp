// The map-import command.
#include "Quorvik.hpp"

void MenuImportMap() {}
