// Fuzz seed corpora made by the file writers: with MF_REWRITE_CORPUS=1 the seeds are written
// to fuzz/corpus/TARGET, otherwise each file there must hold exactly what the writer makes.
#pragma once

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testutil {

inline void CheckOrWriteCorpus(const std::string& target, const std::map<std::string, std::string>& seeds) {
    const std::filesystem::path dir = std::filesystem::path(MF_SOURCE_DIR) / "fuzz" / "corpus" / target;
    const char* rewrite = std::getenv("MF_REWRITE_CORPUS");
    for (const auto& [name, bytes] : seeds) {
        const std::filesystem::path file = dir / name;
        if (rewrite && std::string(rewrite) == "1") {
            std::filesystem::create_directories(dir);
            std::ofstream(file, std::ios::binary) << bytes;
            continue;
        }
        EXPECT_EQ(readFile(file.string()), bytes) << file;
    }
}

} // namespace testutil
