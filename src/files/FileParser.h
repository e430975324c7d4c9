// The line reader of the game's script files: trimmed lines, ';' comments, "[name]" section
// headers and one value per line. It knows nothing of what the values mean.
#pragma once

#include <cstdio>
#include <string>

class CFileParser {
public:
    // Opens the file (a game name) for reading; an empty name, a folder or a file that does
    // not open leaves the parser without a file, and every read then gives the empty string.
    explicit CFileParser(const std::string& name);
    CFileParser(const CFileParser&) = delete;
    CFileParser& operator=(const CFileParser&) = delete;
    virtual ~CFileParser();

    bool IsOpen() const { return m_pFile != nullptr; }
    // Why the file is not open (naming it); empty when it is, or when no name was given.
    const std::string& Error() const { return m_strError; }

    // The next line that is not blank or a comment, trimmed; empty at the end of the file.
    // Lines longer than 2047 characters come in pieces of 2047.
    std::string ReadLine();
    // The next value line of the current section; empty at the end of the file or at a line
    // starting with '[', which is left to be read again.
    std::string ReadValue();
    // The name of the next section header, skipping everything before it; empty at the end.
    std::string ReadSection();
    int GetValue(std::string& out);
    int GetSection(std::string& out);
    static bool IsSection(const std::string& line);

    static constexpr int kMaxLine = 2047;

private:
    FILE* m_pFile = nullptr;
    long m_nLinePos = 0; // where the last ReadLine began
    std::string m_strError;
};
