#include "platform/process.h"
#include "reset/reset.h"

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    reset::RunReset();
    return 0;
}
