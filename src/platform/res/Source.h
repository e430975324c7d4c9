// The authored resource text (res/*.txt, described in res/README.md) turned into bundle entries.
// The build's resource compiler uses it; so do the tests.
#pragma once

#include "platform/res/Resources.h"

#include <map>
#include <string>
#include <vector>

namespace platform::res {

class SourceCompiler {
public:
    explicit SourceCompiler(ResourceBundle& out) : m_out(out) {}

    // Adds the blocks of one file. On the first fault: false, and error = "NAME:LINE: message".
    // Entries of the blocks completed before the fault stay added.
    bool AddText(const std::string& name, const std::string& text, std::string& error);
    // Reads a file and adds it; name is how messages about its text call it (a file that cannot
    // be read is named by its path).
    bool AddFile(const std::string& hostPath, const std::string& name, std::string& error);

private:
    struct Token;
    struct Cursor;
    bool Fail(const Cursor& c, const std::string& message, std::string& error) const;

    ResourceBundle& m_out;
    // Where each id was defined, for messages about duplicates.
    std::map<UINT, std::string> m_stringAt;
    std::map<int, std::string> m_dialogAt, m_bitmapAt;
    std::map<std::pair<std::string, int>, std::string> m_customAt; // type in upper case
};

// Every *.txt file under folder (recursively, in the order of their relative paths) compiled
// into out. The files read are listed in inputs when given. Messages name a file by its path as
// folder + "/" + relative path.
bool CompileFolder(const std::string& folder, ResourceBundle& out, std::string& error,
                   std::vector<std::string>* inputs = nullptr);

} // namespace platform::res
