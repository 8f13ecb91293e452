#include "apps/snortlock/Runner.h"

int main(int argc, char** argv) {
    snortlock::Runner runner;
    return runner.Main(argc, argv);
}
