// Face names to font files, the one rule that both drawn text and dialog layout use, so a
// dialog is laid out with the font it is drawn in.
#pragma once

#include <string>
#include <string_view>

namespace platform::gfx {

// Initialises fontconfig once for the process (false when it cannot be); it is closed at exit,
// so fontconfig objects must not outlive main. Everything that asks fontconfig calls it first.
bool FontconfigReady();

// Which installed face a description maps to.
struct FaceMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool fallback = false;             // the requested face was unknown: a sans face took its place
    bool bold = false, italic = false; // the face file's own style
};

// The face for a name, a weight (1..1000, 0 normal; 700 bold) and a slant, tried in turn:
//  1. a classic name ("MS Sans Serif", "Arial", "Times New Roman", "Courier New", "System"...)
//     gives the named face itself when it is installed, else its metric twin, Liberation Sans,
//     Serif or Mono;
//  2. the name itself when fontconfig binds it firmly (the name, or an alias it has for it);
//  3. Liberation Sans, then DejaVu Sans, then whatever sans face fontconfig offers (fallback).
// False, with the reason in error, only when fontconfig has no font at all.
bool MatchFace(std::string_view face, int weight, bool italic, FaceMatch& out, std::string& error);

} // namespace platform::gfx
