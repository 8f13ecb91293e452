#include <malloc.h>

#include "apps/snortlock/GameRunner.h"

int main(int argc, char** argv) {
    // glibc raises its mmap threshold to the size of each large block freed, after which
    // frame-sized buffers (video frames, render textures, decoder pools) come from the
    // threads' arenas and stay there, scattered, for the rest of the run. A fixed threshold
    // hands every such buffer back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    snortlock::GameRunner game;
    return game.Main(argc, argv);
}
