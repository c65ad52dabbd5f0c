// Debug print and system beep of the host's runtime.
#pragma once

// Base library (QZRoot).
void QJPrintf(const char* format, ...);
// Utility library (QZUtils).
void QZSysBeep();
