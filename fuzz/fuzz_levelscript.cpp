// Level script lines: every line of the input read as a species line and as a feature line.
// Whatever the bytes, the readers stay within the line and give texts without quotes.
#include "world/Level.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        CLevel::speciesLine species;
        if (CLevel::ReadSpeciesLine(line, species) &&
            (species.name.find('"') != std::string::npos || species.model.find('"') != std::string::npos))
            std::abort();
        CLevel::featureLine feature;
        if (CLevel::ReadFeatureLine(line, feature) &&
            (feature.model.find('"') != std::string::npos || feature.texture.find('"') != std::string::npos))
            std::abort();
        start = end + 1;
    }
    return 0;
}
