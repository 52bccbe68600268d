/*
 * Runs the console on the parsed command line; an std::invalid_argument prints its message and
 * exits with 2.
 */
#include <iostream>
#include <stdexcept>

#include "console.h"

int main(int argc, char** argv) {
    try {
        return korva::tools::runConsole(korva::tools::parseArguments(argc, argv), std::cin, std::cout, std::cerr);
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
