#include "gate/gate.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    gate::RunGate();
    return 0;
}
