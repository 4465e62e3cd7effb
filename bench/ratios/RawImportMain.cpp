#include "RawImport.h"

#include <cstdio>
#include <string>

// bench_raw_import FOLDER yyyy/mm/dd REPORT [--rows-only]: the raw baseline as a process of its
// own; --rows-only leaves the kept sums as they were.
int main(int argc, char** argv) {
    const bool rowsOnly = argc == 5 && std::string(argv[4]) == "--rows-only";
    if (argc != 4 && !rowsOnly) {
        std::fprintf(stderr, "usage: bench_raw_import FOLDER yyyy/mm/dd REPORT [--rows-only]\n");
        return 2;
    }
    const std::string error = RawImport::Run(argv[1], argv[2], RawImport::ReadReport(argv[3]), !rowsOnly);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
