// The arguments on POSIX: the bytes the program was started with.
#include "platform/arguments.h"

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform
