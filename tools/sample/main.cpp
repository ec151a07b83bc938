// krsample OUT: writes the sample game folders OUT/Selv_fun and OUT/Selvanor.
#include <cstdio>
#include <string>

#include "tools/sample/sample_builder.h"

int main(int argc, char** argv) {
    // A leading '-' is refused as well, so -h or --help prints the usage instead of being taken as
    // an output folder.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: krsample OUT\n  writes OUT/%s and OUT/%s from the built-in asset lists\n",
                     krsample::kExtendedFolder, krsample::kMainFolder);
        return 2;
    }
    std::string error;
    krsample::GameStats ext, main;
    // The failure text comes from BuildAll, and the totals below are printed only when it
    // succeeds.
    if (!krsample::BuildAll(argv[1], &error, &ext, &main)) {
        std::fprintf(stderr, "krsample: %s\n", error.c_str());
        return 1;
    }
    // The casts make the byte counts match %llu whatever their integer type.
    std::printf("krsample: %s: %zu files, %zu archive entries, %llu bytes\n", krsample::kExtendedFolder, ext.files,
                ext.entries, static_cast<unsigned long long>(ext.bytes));
    std::printf("krsample: %s: %zu files, %zu archive entries, %llu bytes\n", krsample::kMainFolder, main.files,
                main.entries, static_cast<unsigned long long>(main.bytes));
    return 0;
}
