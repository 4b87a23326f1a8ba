// A loadable library without any plug-in entry.
extern "C" int notAPlugin() { return 42; }
