// The smallest C++ program that uses the standard library, linked as g++ links by default
// (the shared C and C++ runtimes): the floor for start-up time and memory of such a program.
#include <string>

int main(int, char** argv) {
    const std::string name(argv[0]);
    return name.empty() ? 1 : 0;
}
