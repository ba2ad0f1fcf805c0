#pragma once
// The input of every benchmark: the file KESTREL_BENCH_DBC names, else the
// generator's 100 nodes x 100 messages x 16 signals, written once into the
// temporary folder. KESTREL_BENCH_TOLERANT=1 asks the benchmarks that open
// the input to open it with the tolerant reader (for CAN FD input: the copy
// of the generator in bench/ writes it with --fd).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrel::bench {

inline std::string InputPath() {
    if (const char* given = std::getenv("KESTREL_BENCH_DBC")) return given;
    const std::string path =
        (std::filesystem::temp_directory_path() / "kestrel-bench-100-100-16.dbc").string();
    if (!std::filesystem::exists(path)) {
        const std::string command =
            std::string("python3 '") + KESTREL_GEN_DBC + "' 100 100 16 > '" + path + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "cannot run %s\n", command.c_str());
            std::exit(2);
        }
    }
    return path;
}

inline bool TolerantInput() {
    const char* tolerant = std::getenv("KESTREL_BENCH_TOLERANT");
    return tolerant != nullptr && std::string(tolerant) == "1";
}

inline std::string InputBytes() {
    std::ifstream in(InputPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kestrel::bench
