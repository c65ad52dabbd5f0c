// The map-import command: the project list, unpacking, deletion, the
// project-import settings and the placement of the chosen categories. It
// reports its own failures.
#pragma once

void MenuImportMap();
