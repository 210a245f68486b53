/*
 * Hands the process arguments to PlayerMain and returns its status.
 */
#include "player/Player.h"

int main(int argc, char** argv) {
    return Vesk::PlayerMain(argc, argv);
}
