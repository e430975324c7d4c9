// mffishai: prints a fish behaviour file as text, and builds one from such a text.
//   mffishai print BEHAVIOUR [TEXT]   (TEXT omitted or "-": standard output)
//   mffishai build TEXT BEHAVIOUR     (TEXT "-": standard input)
#include "platform/fs/Archive.h"
#include "platform/fs/WholeFile.h"
#include "fishai/lib/BehaviourText.h"
#include "world/FishAI.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: mffishai print BEHAVIOUR_FILE [TEXT_FILE]\n"
                 "       mffishai build TEXT_FILE BEHAVIOUR_FILE\n"
                 "A TEXT_FILE of \"-\" is standard input or output.\n");
    return 2;
}

std::string readText(const std::string& path) {
    // Standard input is read to its end, without the size limit that applies to a named file.
    if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::string text, error;
    if (!platform::fs::ReadHostFile(path, text, platform::fs::kMaxWholeFile, &error))
        throw std::runtime_error(error);
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::cout << text;
        // Flushed before the check, because a failed write may not show while the text is still
        // buffered.
        std::cout.flush();
        if (!std::cout) throw std::runtime_error("cannot write the text");
        return;
    }
    // Binary mode keeps line ends as they are on every platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing writes out what is still buffered, so the check after it also catches a disk that
    // fills up at the end.
    out.close();
    if (!out) throw std::runtime_error("cannot write \"" + path + "\"");
}

int print(const std::string& in, const std::string& out) {
    platform::Archive ar(in, platform::Archive::load);
    CFishAI::behaviourFile file = CFishAI::ReadBehaviourFile(ar);
    // Goes to standard error so that it doesn't mix with the text on standard output. A file built
    // again from the text lacks these bytes.
    if (ar.BytesLeft() != 0)
        std::fprintf(stderr, "mffishai: note: %llu bytes after the end of the behaviour data are not printed\n",
                     static_cast<unsigned long long>(ar.BytesLeft()));
    writeText(out, BehaviourToText(file));
    return 0;
}

// The output is opened only after the text has been parsed and the bytes are complete, so a faulty
// text leaves an existing file untouched.
int build(const std::string& in, const std::string& out) {
    CFishAI::behaviourFile file = BehaviourFromText(readText(in));
    // Build in memory first, so that a fault leaves no half-written file.
    std::vector<uint8_t> bytes;
    {
        // Writes into bytes, and the block ends this archive before bytes is read.
        platform::Archive mem(bytes);
        CFishAI::WriteBehaviourFile(mem, file);
    }
    platform::Archive ar(out, platform::Archive::store);
    ar.Write(bytes.data(), bytes.size());
    ar.Close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // Arguments that fit neither command fall through to usage and code 2, while a failed
        // command gives code 1.
        if (args.size() >= 2 && args.size() <= 3 && args[0] == "print") return print(args[1], args.size() == 3 ? args[2] : "-");
        if (args.size() == 3 && args[0] == "build") return build(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mffishai: %s\n", e.what());
        return 1;
    }
    return usage();
}
