// The commands of the plug-in's menu besides the map import; each reports
// its own failures.
#pragma once

void MenuWebsiteLogin();
void MenuTerrainSettingsOpen();
void MenuHelpOpen();
void MenuSupportOpen();
void MenuAboutOpen();
