// The process's resource bundle, read from the bytes built into the program.
#include "platform/res/Resources.h"
#include "platform/res/Embedded.h"

#include <stdexcept>

namespace platform::res {

ResourceBundle& Resources() {
    static ResourceBundle bundle = [] {
        ResourceBundle b;
        std::string error;
        std::vector<uint8_t> bytes(embedded::kBundle, embedded::kBundle + embedded::kBundleSize);
        if (!b.LoadBytes(bytes, error)) throw std::runtime_error("the built-in resources are damaged: " + error);
        return b;
    }();
    return bundle;
}

} // namespace platform::res
