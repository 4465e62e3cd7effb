#include "RawImport.h"

#include <cstdio>

// bench_raw_import FOLDER yyyy/mm/dd REPORT: the raw baseline as a process of its own.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_raw_import FOLDER yyyy/mm/dd REPORT\n");
        return 2;
    }
    const std::string error = RawImport::Run(argv[1], argv[2], RawImport::ReadReport(argv[3]));
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
