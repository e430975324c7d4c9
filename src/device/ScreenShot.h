// Pictures of the screen: the front buffer of the primary chain written to a file.
#pragma once

#include <string>

class CSurface;

// An uncompressed 24-bit bottom-up BMP file of the front buffer (640 by 480 on the game's
// display), by a game file name ("MFN Screen Shot %d.bmp"). False when there is no primary
// chain or the file cannot be written; the game goes on either way.
bool WriteScreenShot(const std::string& strFileName);
bool WriteScreenShot(const std::string& strFileName, CSurface& chain);

// The front buffer as a PNG file at a host path (the program's --shot option).
bool WriteFrontBufferPng(const std::string& hostPath, std::string& error);
bool WriteFrontBufferPng(const std::string& hostPath, CSurface& chain, std::string& error);
