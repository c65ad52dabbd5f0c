// Commands whose dialogs are not part of this build yet: they do nothing.
#include "Quorvik.hpp"

void MenuWebsiteLogin() {}
void MenuTerrainSettingsOpen() {}
void MenuHelpOpen() {}
void MenuSupportOpen() {}
void MenuAboutOpen() {}
