// The file manager (the data folders every data file is looked up in) and memory-mapped files.
#pragma once

#include "platform/fs/FileMapping.h"
#include "platform/GlobalPtr.h"

#include <cstdint>
#include <string>
#include <vector>

// The data-folder list lives for the whole process; the singleton is the way to reach it.
class CMgrFile {
public:
    CMgrFile();
    virtual ~CMgrFile();

    // Registers a data folder: lower-cased, ending in a backslash, added once.
    void AddPath(const std::string& path);
    // The name itself when it exists as given (relative to the working folder unless absolute;
    // folders count), else the first data folder, from the last registered to the first, that
    // holds the name's last component; the empty string when none does.
    std::string FindFile(const std::string& name);

    // The registered folders in registration order.
    static const std::vector<std::string>& GetPaths();
    // Empties the list (tests).
    static void ResetPaths();
};

// Start-up: registers the data folders of every disc drive (a CD-ROM drive whose root is a
// plain folder) and then those of the working folder (a host path, as getcwd gives it), each
// root with "Terrain\", "data\", "MenuData\", "Sounds\", "Sounds\surface sounds\" and
// "Sounds\underwater\". The working folder's are registered last, so they are searched first.
void RegisterDataPaths(CMgrFile& mgr, const std::string& workingFolder);

// A file opened and mapped into memory. Mode 0: an existing file, read only, mapped whole.
// Mode 1: read and write, created when missing, mapped as 4 MiB (the file grows to 4 MiB and
// keeps that size). Mode 2: as mode 1, but the file is cut back on close to the size it had
// when it was opened. A null name opens a new temporary file ("pan..." in the temporary folder)
// that is deleted on close.
//
// Open failures return 0, or, with the throw flag set, raise a `const char*` holding the message
// text: TMemMapFile::szErrCreateFile ("Unable to Create File") when the file does not open,
// TMemMapFile::szErrCreateMap ("Unable to Create File Map") when it cannot be mapped (an empty
// file in mode 0, for one). Catch it as `catch (const char* msg)`.
class TMemMapFile {
public:
    static constexpr const char* szErrCreateFile = "Unable to Create File";
    static constexpr const char* szErrCreateMap = "Unable to Create File Map";
    static constexpr uint32_t kGrowMappingSize = 4194304; // modes 1 and 2

    explicit TMemMapFile(const char* name = nullptr, int nMode = 0, int bThrow = 1);
    TMemMapFile(const std::string& name, int nMode, int bThrow);
    TMemMapFile(const TMemMapFile&) = delete;
    TMemMapFile& operator=(const TMemMapFile&) = delete;
    virtual ~TMemMapFile();

    // Closes what is open, then opens name (null: a temporary file) in mode 0, 1 or 2.
    // Nonzero on success.
    int Open(const char* name, int nMode);
    int Open(const std::string& name, int nMode) { return Open(name.c_str(), nMode); }
    // Unmaps and closes; safe when nothing is open.
    void Close();
    // Sets the throw flag; returns the previous one.
    int SetThrow(int bThrow);

    const std::string& GetName() const { return m_strName; }

    // Read directly by the callers: the size found on opening (0 in mode 1) and the mapped bytes
    // (null when nothing is mapped). Mode 1 and 2 views are m_nMapped (4 MiB) bytes long.
    int32_t m_nSize = 0;
    uint8_t* m_pView = nullptr;
    size_t m_nMapped = 0;

private:
    platform::fs::MapView m_mapping;
    platform::fs::MapFile m_file;
    int m_bThrow = 0;
    int m_bTruncate = 0;
    int m_bDelete = 0;
    std::string m_strName;
};
