// A module without CreateApp, for the host's error path.
extern "C" int SomethingElse() { return 1; }
