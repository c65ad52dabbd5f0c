// Debug print and system beep of the host's runtime.
#pragma once

void QJPrintf(const char* format, ...);
void QZSysBeep();
