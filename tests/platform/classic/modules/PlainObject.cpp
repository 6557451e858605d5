// A shared object that is not a movie module: it exports no entry points.
extern "C" __attribute__((visibility("default"))) int plainObjectAnswer() { return 42; }
