/*
 * Keeps one process-wide map of texture names, filled by the setter and read by the lookup until
 * it is cleared.
 */
#include "scene/TextureSubstitution.h"

#include <map>

namespace {

std::map<std::string, std::string, std::less<>>& substitutions() {
    static std::map<std::string, std::string, std::less<>> map;
    return map;
}

} // namespace

void SetTextureSubstitution(std::string_view name, std::string_view replacement) {
    substitutions().insert_or_assign(std::string(name), std::string(replacement));
}

std::string FindTextureSubstitution(std::string_view name) {
    auto& map = substitutions();
    auto it = map.find(name);
    // The lookup takes one step only: with a to b and b to c stored, a gives b.
    return it == map.end() ? std::string(name) : it->second;
}

void ClearTextureSubstitutions() {
    substitutions().clear();
}
