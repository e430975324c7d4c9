// The texture substitution map: a texture name a model asks for can be replaced by another
// (the diver's suit, fins, snorkel and mask colours). Names match exactly, letter case included.
// Models look every texture name up here when they load their textures;
// CModel::SetTextureSubstitution and CModel::ClearTextureSubstitutions work on this map.
#pragma once

#include <string>
#include <string_view>

// Inserts or replaces the substitution for name.
void SetTextureSubstitution(std::string_view name, std::string_view replacement);
// The replacement for name, or name itself when it has none.
std::string FindTextureSubstitution(std::string_view name);
// Forgets every substitution (tests).
void ClearTextureSubstitutions();
