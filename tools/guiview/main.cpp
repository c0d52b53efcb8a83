/*
 * Runs RunGuiView with an empty data root, so game paths resolve from the working folder.
 */
#include <iostream>
#include <string>
#include <vector>

#include "guiview.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunGuiView(args, "", std::cerr);
}
