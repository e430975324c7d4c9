// The content generator: a list of generators, each writing one kind of the game's default
// content (sounds, music, ...) into the game root through an Output.
#pragma once

#include "content/lib/Rng.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The game root being written. Files are named as the game names them (backslashes, mixed
// case, relative to the root); folders that already exist are reused whatever their letter
// case, new ones are created as named, so the game finds every file by the name it uses.
class Output {
public:
    explicit Output(std::string root);

    const std::string& Root() const { return m_root; }

    // Writes (or replaces) one file; raises std::runtime_error when it cannot, or when this
    // run has already written the same name in any letter case.
    void Write(std::string_view gameName, const std::vector<uint8_t>& bytes);
    void WriteText(std::string_view gameName, std::string_view text);

    // The host path a game name resolves to under the root (existing components matched
    // ignoring case, the exact spelling first).
    std::string HostPath(std::string_view gameName) const;

    // The game names written so far, in order.
    const std::vector<std::string>& Written() const { return m_written; }
    uint64_t BytesWritten() const { return m_bytes; }

private:
    std::string m_root;
    std::vector<std::string> m_written;
    std::vector<std::string> m_writtenLower;
    uint64_t m_bytes = 0;
};

using GeneratorFn = void (*)(Output& out, Rng& rng);

struct Generator {
    const char* group; // "audio", ...: what --only selects
    const char* name;  // unique; also names the generator's random stream
    const char* what;  // one line for --list
    GeneratorFn run;
};

// Every generator, in the order they run (Generators.cpp).
const std::vector<Generator>& Generators();

// True when the generator is selected by one of the names (its group or its own name,
// ignoring case); an empty list selects every generator.
bool Selected(const Generator& g, const std::vector<std::string>& only);

// Runs the selected generators, each with the stream Rng(seed).Derive(name). Raises
// std::runtime_error for a name in `only` that selects nothing.
void RunGenerators(Output& out, uint64_t seed, const std::vector<std::string>& only);

} // namespace content
