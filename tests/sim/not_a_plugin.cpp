// A shared library that loads but exports neither plug-in function.
extern "C" __attribute__((visibility("default"))) int not_a_plugin_marker() { return 1; }
