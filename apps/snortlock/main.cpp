#include "apps/snortlock/GameRunner.h"

int main(int argc, char** argv) {
    snortlock::GameRunner game;
    return game.Main(argc, argv);
}
