/*
 * Finds data files by trying a list of registered folders, and maps files into memory. The folder
 * list is a static shared by the whole process, not a member, so it outlives any one CMgrFile.
 * TMemMapFile::Open sets the flags that tell Close whether to cut the file back or delete it, and
 * Close undoes the steps in reverse order.
 */
#include "files/MgrFile.h"

#include "platform/fs/Files.h"

#include <cctype>
#include <cstdint>

namespace {

std::vector<std::string>& searchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

} // namespace

CMgrFile::CMgrFile() {
    GlobalPtr<CMgrFile>::Register(this);
}

CMgrFile::~CMgrFile() {
    GlobalPtr<CMgrFile>::Unregister(this);
}

// Lower-casing first lets the duplicate test be a plain comparison: "D:\Data" and "d:\data\" both
// become "d:\data\". A folder added again keeps its old place in the search order.
void CMgrFile::AddPath(const std::string& path) {
    std::string p = path;
    // Bytes of multibyte characters (0x80 and up) are left as they are.
    for (char& c : p)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (p.empty() || p.back() != '\\') p += '\\';
    auto& paths = searchPaths();
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        if (*it == p) return;
    paths.push_back(std::move(p));
}

std::string CMgrFile::FindFile(const std::string& name) {
    namespace fs = platform::fs;
    if (fs::GetFileAttributes(name) != fs::INVALID_FILE_ATTRIBUTES) return name;
    size_t slash = name.rfind('\\');
    // Only the last component is looked for in the folders: "Maps\Reef.bmp" is tried as "d:\data\"
    // + "Reef.bmp".
    const std::string reduced = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto& paths = searchPaths();
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        std::string candidate = *it + reduced;
        if (fs::GetFileAttributes(candidate) != fs::INVALID_FILE_ATTRIBUTES) return candidate;
    }
    return {};
}

const std::vector<std::string>& CMgrFile::GetPaths() {
    return searchPaths();
}

void CMgrFile::ResetPaths() {
    searchPaths().clear();
}

void RegisterDataPaths(CMgrFile& mgr, const std::string& workingFolder) {
    namespace fs = platform::fs;
    static const char* const kFolders[] = {
        "Terrain\\",           "data\\", "MenuData\\", "Sounds\\", "Sounds\\surface sounds\\",
        "Sounds\\underwater\\"};
    const uint32_t drives = fs::GetLogicalDrives();
    // Bit i of the mask stands for the drive letter 'a' + i, so bit 3 gives "d:\".
    for (int i = 0; i < 26; ++i) {
        if (!(drives & (1u << i))) continue;
        std::string root = std::string(1, static_cast<char>('a' + i)) + ":\\";
        if (fs::GetDriveType(root) != fs::DRIVE_CDROM) continue;
        // Exactly a plain folder: a drive without a disc reports failure and is skipped.
        if (fs::GetFileAttributes(root) != fs::FILE_ATTRIBUTE_DIRECTORY) continue;
        for (const char* f : kFolders)
            mgr.AddPath(root + f);
    }
    for (const char* f : kFolders)
        mgr.AddPath(workingFolder + "\\" + f);
}

// ---- TMemMapFile ----

TMemMapFile::TMemMapFile(const char* name, int nMode, int bThrow) : m_bThrow(bThrow) {
    if (name) Open(name, nMode);
}

TMemMapFile::TMemMapFile(const std::string& name, int nMode, int bThrow) : m_bThrow(bThrow) {
    Open(name.c_str(), nMode);
}

TMemMapFile::~TMemMapFile() {
    Close();
}

int TMemMapFile::SetThrow(int bThrow) {
    int old = m_bThrow;
    m_bThrow = bThrow;
    return old;
}

// Closes the previous file before resetting the flags, because Close still needs the old ones to
// finish that file. A failure leaves the name and flags set, and the next Close clears up from
// them.
int TMemMapFile::Open(const char* name, int nMode) {
    namespace fs = platform::fs;
    Close();
    m_bTruncate = 0;
    m_bDelete = 0;
    m_nSize = 0;

    if (!name) {
        m_strName = fs::GetTempFileName(fs::GetTempPath(), "pan");
        m_bDelete = 1;
    } else {
        m_strName = name;
    }

    // What is thrown is a pointer to a static string, so it stays valid after this object is gone.
    auto failOpen = [&]() -> int {
        if (m_bThrow) throw szErrCreateFile;
        return 0;
    };
    auto failMap = [&]() -> int {
        if (m_bThrow) throw szErrCreateMap;
        return 0;
    };

    if (nMode < 0 || nMode > 2 || m_strName.empty()) return failOpen();
    const bool readOnly = nMode == 0;
    if (!m_file.Open(m_strName, readOnly ? fs::MapAccess::Read : fs::MapAccess::ReadWrite))
        return failOpen();

    if (nMode != 1) {
        // The size must be read before mapping, since mapping in mode 2 can grow the file to 4
        // MiB.
        int64_t size = m_file.Size();
        // The size is a 32-bit count; a larger file is not mapped.
        if (size < 0 || size > INT32_MAX) return failMap();
        m_nSize = static_cast<int32_t>(size);
        // Set only once m_nSize holds the real size. Had the size check failed with the flag
        // already set, Close would cut the file to 0 bytes.
        if (nMode == 2) m_bTruncate = 1;
    }

    // Mode 0 passes 0 to map the file at its own length; the writing modes ask for the fixed 4
    // MiB.
    if (!m_mapping.Map(m_file, readOnly ? 0 : kGrowMappingSize)) return failMap();
    m_pView = m_mapping.Data();
    m_nMapped = m_mapping.Length();
    return m_pView != nullptr;
}

// The view goes first, then the file is cut to its old size while still open, and deletion comes
// after closing. The name is cleared last because the deletion needs it. A second call finds
// nothing open and no flag to act on.
void TMemMapFile::Close() {
    m_mapping.Unmap();
    m_pView = nullptr;
    m_nMapped = 0;
    if (m_file.IsOpen()) {
        if (m_bTruncate) m_file.Truncate(m_nSize);
        m_file.Close();
    }
    if (m_bDelete && !m_strName.empty()) platform::fs::DeleteFile(m_strName);
    m_bDelete = 0;
    m_strName.clear();
}
