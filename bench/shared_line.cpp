// Writes one line through the shared-access text driver to a new file, so that its system
// calls can be counted:  shared_line FILE LENGTH
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "support/file_utils.h"
#include "support/io_status.h"

int main(int argc, char** argv) {
    platform::StartProcess(argc, argv);
    if (argc != 3) return 2;
    const std::string line(static_cast<std::size_t>(std::atoi(argv[2])), 'x');
    support::AppendLine(line, argv[1]);
    support::CheckStep("shared_line");
    return 0;
}
