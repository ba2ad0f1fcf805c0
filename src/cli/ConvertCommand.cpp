#include <cstdio>

#include "Commands.h"

namespace kestrel::cli {

int RunConvert(const std::vector<std::string>&) {
    std::fprintf(stderr, "kestrel-dbc convert: not available yet\n");
    return 2;
}

}  // namespace kestrel::cli
