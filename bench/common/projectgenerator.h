#pragma once

#include <cstdint>
#include <string>

namespace tessaro::bench {

// The size of a generated project. Every count is exact; the contents are pseudo-random but
// fixed by `seed`, so two runs give identical files.
struct ProjectSize
{
    int sources = 2000;
    int codings = 100000;
    int memos = 10000;
    int motifs = 1000;
    int questions = 1;
    int answerLength = 2000; // characters of each answer text
    int metadataKeys = 5;    // each with 4 values; every source gets one value of each key
    int groups = 10;
    int chatMessages = 50;
    std::uint32_t seed = 1;
};

// The large project of the session and shell benchmarks: 1,000 sources, 100,000 codings and 500
// motifs, the rest as above.
inline ProjectSize largeSessionProject()
{
    ProjectSize size;
    size.sources = 1000;
    size.codings = 100000;
    size.motifs = 500;
    return size;
}

// That many sources, each with an answer of answerLength characters to one question, and that
// many motifs; nothing else (no codings, memos, metadata, groups or chat messages).
inline ProjectSize sourcesOnly(int sources, int motifs, int answerLength)
{
    ProjectSize size;
    size.sources = sources;
    size.questions = 1;
    size.codings = 0;
    size.memos = 0;
    size.motifs = motifs;
    size.answerLength = answerLength;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    return size;
}

// Writes a complete SQLite project file at `path` (replacing any file there): the tables and
// views of a freshly opened project, filled with consistent rows (every coding and memo lies
// inside its answer text, motifs form a three-level tree, ids run from 1). Throws
// std::runtime_error on failure.
void generateProject(const std::string &path, const ProjectSize &size = ProjectSize());

// The statements that opening a SQLite project runs (the column check, the repairs and the
// views, each view in its own transaction) as a script for the sqlite3 program.
std::string openProjectScript();

} // namespace tessaro::bench
