// The settings file reader: any bytes either read as settings or are refused, and settings that
// read are written back to a text that reads the same.
#include "platform/fs/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace st = platform::settings;

static bool same(const st::Data& a, const st::Data& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].values.size() != b[i].values.size()) return false;
        for (size_t j = 0; j < a[i].values.size(); ++j) {
            const auto& x = a[i].values[j];
            const auto& y = b[i].values[j];
            if (x.name != y.name || x.value.type != y.value.type || x.value.bytes != y.value.bytes)
                return false;
        }
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    st::Data parsed;
    std::string reason;
    if (!st::Parse(text, parsed, reason)) {
        if (reason.empty() || !parsed.empty()) std::abort();
        return 0;
    }
    std::string written = st::Serialize(parsed);
    st::Data again;
    if (!st::Parse(written, again, reason) || !same(parsed, again) ||
        st::Serialize(again) != written)
        std::abort();
    return 0;
}
