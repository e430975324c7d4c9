// Resource bundles and resource text. An input starting with the bundle signature is read as a
// bundle, its checksum made to match first so the fuzzer reaches the sections; anything else
// is compiled as resource text.
#include "platform/res/Resources.h"
#include "platform/res/BundleFormat.h"
#include "platform/res/Source.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::res;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    if (size >= 4 && std::memcmp(data, "MFRB", 4) == 0) {
        std::vector<uint8_t> bytes(data, data + size);
        ResourceBundle raw;
        raw.LoadBytes(bytes, error); // as given: mostly refused by the checksum
        if (bytes.size() >= kBundleHeaderSize) {
            uint32_t n = static_cast<uint32_t>(bytes.size());
            uint32_t crc = Crc32(bytes.data() + kBundleHeaderSize, bytes.size() - kBundleHeaderSize);
            for (int i = 0; i < 4; ++i) {
                bytes[8 + i] = static_cast<uint8_t>(n >> (8 * i));
                bytes[kBundleCrcOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
            }
        }
        ResourceBundle b;
        if (b.LoadBytes(bytes, error)) {
            // What was read writes out and reads back the same.
            std::vector<uint8_t> once = b.Serialize();
            ResourceBundle again;
            if (!again.LoadBytes(once, error) || again.Serialize() != once) std::abort();
            std::string s;
            b.LoadString(57344, s);
            b.FindDialog(114);
            b.BitmapFile(13003);
            b.FindCustom("info", 133);
        }
        return 0;
    }
    ResourceBundle b;
    SourceCompiler compiler(b);
    std::string text(reinterpret_cast<const char*>(data), size);
    compiler.AddText("fuzz.txt", text, error);
    if (!b.Strings().empty() || !b.Dialogs().empty() || !b.Bitmaps().empty() || !b.Customs().empty()) {
        ResourceBundle again;
        if (!again.LoadBytes(b.Serialize(), error)) std::abort();
    }
    return 0;
}
