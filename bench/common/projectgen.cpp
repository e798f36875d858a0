// tessaro_projectgen <path> [sources codings memos motifs]: writes a generated project file.
#include "projectgenerator.h"

#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 6) {
        std::cerr << "usage: " << argv[0] << " <path> [sources codings memos motifs]\n";
        return 2;
    }
    tessaro::bench::ProjectSize size;
    int *counts[] = {&size.sources, &size.codings, &size.memos, &size.motifs};
    for (int i = 2; i < argc; ++i)
        *counts[i - 2] = std::atoi(argv[i]);
    try {
        tessaro::bench::generateProject(argv[1], size);
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
