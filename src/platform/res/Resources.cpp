// The resource bundle: lookups, and reading and writing its byte layout (res/BundleFormat.h).
#include "platform/res/Resources.h"
#include "platform/fs/WholeFile.h"
#include "platform/Text.h"

#include "platform/res/BundleFormat.h"
#include "platform/res/ByteIO.h"

#include <array>
#include <cctype>

namespace platform::res {

namespace {

// Signature and tags are bare four-byte arrays without a terminator, so they must be compared and
// copied by length, never as C strings.
constexpr char kSignature[4] = {'M', 'F', 'R', 'B'};
constexpr char kTagStrings[4] = {'S', 'T', 'R', 'S'};
constexpr char kTagDialogs[4] = {'D', 'L', 'G', 'S'};
constexpr char kTagBitmaps[4] = {'B', 'M', 'P', 'S'};
constexpr char kTagCustom[4] = {'C', 'U', 'S', 'T'};

bool SameTag(const char* a, const char* b) { return std::equal(a, a + 4, b); }

std::string TagName(const char* tag) { return std::string(tag, 4); }

// The length comes before the payload, so each section is first built in a Writer of its own and
// copied in once its size is known.
void WriteSection(bytes::Writer& w, const char* tag, bytes::Writer& payload) {
    w.Raw(tag, 4);
    w.U32(static_cast<uint32_t>(payload.Size()));
    w.Raw(payload.Bytes().data(), payload.Size());
}

std::string Truncated(const char* tag) { return "resource bundle: section " + TagName(tag) + " is truncated"; }

// Like the three readers after it, this takes a reader limited to one section and fills b,
// stopping at the first failed read. A count larger than the data therefore ends the loop early
// instead of running to the count.
bool ReadStrings(bytes::Reader& r, ResourceBundle& b, std::string& error) {
    uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        UINT id = r.U32();
        std::string text = r.Str();
        // Failed reads give zero and empty values, which must not be stored as if they were a
        // record with id 0.
        if (!r.Ok()) break;
        if (b.Strings().count(id)) {
            error = "resource bundle: string " + std::to_string(id) + " appears twice";
            return false;
        }
        b.AddString(id, std::move(text));
    }
    // Also covers a count that could not be read, when the loop never ran.
    if (!r.Ok()) error = Truncated(kTagStrings);
    return r.Ok();
}

bool ReadDialogs(bytes::Reader& r, ResourceBundle& b, std::string& error) {
    uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        DialogTemplate t;
        t.id = r.I32();
        t.style = r.U32();
        t.exStyle = r.U32();
        t.x = r.I32();
        t.y = r.I32();
        t.cx = r.I32();
        t.cy = r.I32();
        t.caption = r.Str();
        t.fontFace = r.Str();
        t.fontPointSize = r.I32();
        uint32_t items = r.U32();
        // Items are appended one by one, so a huge count in a short bundle fails on the bytes.
        for (uint32_t k = 0; k < items && r.Ok(); ++k) {
            DialogItem it;
            it.className = r.Str();
            it.text = r.Str();
            it.style = r.U32();
            it.exStyle = r.U32();
            it.x = r.I32();
            it.y = r.I32();
            it.cx = r.I32();
            it.cy = r.I32();
            it.id = r.I32();
            // An item cut off midway is dropped here; the check after the loop then gives up the
            // whole template.
            if (r.Ok()) t.items.push_back(std::move(it));
        }
        if (!r.Ok()) break;
        if (b.Dialogs().count(t.id)) {
            error = "resource bundle: dialog " + std::to_string(t.id) + " appears twice";
            return false;
        }
        b.AddDialog(std::move(t));
    }
    if (!r.Ok()) error = Truncated(kTagDialogs);
    return r.Ok();
}

bool ReadBitmaps(bytes::Reader& r, ResourceBundle& b, std::string& error) {
    uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        int id = r.I32();
        std::string file = r.Str();
        if (!r.Ok()) break;
        if (b.Bitmaps().count(id)) {
            error = "resource bundle: bitmap " + std::to_string(id) + " appears twice";
            return false;
        }
        b.AddBitmap(id, std::move(file));
    }
    if (!r.Ok()) error = Truncated(kTagBitmaps);
    return r.Ok();
}

bool ReadCustom(bytes::Reader& r, ResourceBundle& b, std::string& error) {
    uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && r.Ok(); ++i) {
        std::string type = r.Str();
        int id = r.I32();
        std::vector<uint8_t> data = r.Blob();
        if (!r.Ok()) break;
        // FindCustom falls back to a match that ignores case, so two records with the same id
        // whose types differ only in case also count as duplicates.
        if (b.FindCustom(type, id)) {
            error = "resource bundle: custom record " + type + " " + std::to_string(id) + " appears twice";
            return false;
        }
        b.AddCustom(type, id, std::move(data));
    }
    if (!r.Ok()) error = Truncated(kTagCustom);
    return r.Ok();
}

} // namespace

// Works a byte at a time from a table built on the first call. The register starts with all bits
// set and is inverted at the end, so an empty range gives 0.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The polynomial is in its bit-reversed form, so bits leave at the low end and the
            // register shifts right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// On failure the error gets a prefix, and the bundle keeps its former contents, since LoadBytes
// replaces them only at its very end.
bool ResourceBundle::LoadFile(const std::string& hostPath, std::string& error) {
    std::vector<uint8_t> data;
    if (!fs::ReadHostFile(hostPath, data, fs::kMaxWholeFile, &error)) {
        error = "resource bundle: " + error;
        return false;
    }
    if (!LoadBytes(data, error)) {
        error = hostPath + ": " + error;
        return false;
    }
    return true;
}

// Checks run from cheap to costly: signature, version, size, checksum, and only then the sections.
// These are parsed into a local bundle that replaces this one after the last section has passed,
// so a failed load changes nothing but the error text.
bool ResourceBundle::LoadBytes(const std::vector<uint8_t>& data, std::string& error) {
    bytes::Reader r(data.data(), data.size());
    char sig[4] = {};
    if (!r.Raw(sig, 4) || !SameTag(sig, kSignature)) {
        error = "not a resource bundle (signature missing)";
        return false;
    }
    uint32_t version = r.U32();
    uint32_t total = r.U32();
    uint32_t crc = r.U32();
    if (!r.Ok()) {
        error = "resource bundle: header is truncated";
        return false;
    }
    if (version != kBundleVersion) {
        error = "resource bundle version " + std::to_string(version) + " is not supported (this program reads version " +
                std::to_string(kBundleVersion) + ")";
        return false;
    }
    // The size must match exactly, so both a cut-off bundle and one with extra bytes at the end
    // are refused.
    if (total != data.size()) {
        error = "resource bundle: " + std::to_string(data.size()) + " bytes, but its header says " +
                std::to_string(total);
        return false;
    }
    // The subtraction can't wrap, because reading the four header fields has shown that there are
    // at least 16 bytes. The checksum doesn't cover the header itself.
    if (Crc32(data.data() + kBundleHeaderSize, data.size() - kBundleHeaderSize) != crc) {
        error = "resource bundle: checksum mismatch (the file is damaged)";
        return false;
    }

    ResourceBundle b;
    const char* order[] = {kTagStrings, kTagDialogs, kTagBitmaps, kTagCustom};
    int next = 0; // known sections come once each, in order
    while (r.Left() > 0) {
        char tag[4] = {};
        r.Raw(tag, 4);
        uint32_t length = r.U32();
        if (!r.Ok()) {
            error = "resource bundle: section header is truncated";
            return false;
        }
        // Tested before Sub so that the message can name the section.
        if (length > r.Left()) {
            error = "resource bundle: section " + TagName(tag) + " runs past the end";
            return false;
        }
        // The section gets its own reader, so a bad count inside it can't run into the next one. r
        // has already moved past the payload, which is why an unknown tag needs no more than a
        // continue.
        bytes::Reader s = r.Sub(length);
        int known = -1;
        for (int k = 0; k < 4; ++k)
            if (SameTag(tag, order[k])) known = k;
        if (known < 0) continue; // a section a later writer added
        // next is one past the last known section seen. After DLGS (1) it is 2, so STRS (0) or a
        // second DLGS (1) is refused, while CUST (3) passes even without BMPS; a section that is
        // absent just leaves its part empty.
        if (known < next) {
            error = "resource bundle: section " + TagName(tag) + " is repeated or out of order";
            return false;
        }
        next = known + 1;
        bool ok = known == 0 ? ReadStrings(s, b, error)
                  : known == 1 ? ReadDialogs(s, b, error)
                  : known == 2 ? ReadBitmaps(s, b, error)
                               : ReadCustom(s, b, error);
        if (!ok) return false;
        // Bytes beyond the counted records mean that count and length disagree, so the bundle is
        // refused.
        if (s.Left() != 0) {
            error = "resource bundle: section " + TagName(tag) + " has " + std::to_string(s.Left()) +
                    " bytes left over";
            return false;
        }
    }
    *this = std::move(b);
    return true;
}

void ResourceBundle::Clear() {
    m_strings.clear();
    m_dialogs.clear();
    m_bitmaps.clear();
    m_custom.clear();
}

// out is left untouched when the id is unknown.
bool ResourceBundle::LoadString(UINT id, std::string& out) const {
    auto it = m_strings.find(id);
    if (it == m_strings.end()) return false;
    out = it->second;
    return true;
}

// The pointer leads into this bundle's own storage; Clear or a successful load ends its life. The
// same goes for FindCustom.
const DialogTemplate* ResourceBundle::FindDialog(int id) const {
    auto it = m_dialogs.find(id);
    return it == m_dialogs.end() ? nullptr : &it->second;
}

// An unknown id gives an empty string, the same as an entry stored with an empty name.
std::string ResourceBundle::BitmapFile(int id) const {
    auto it = m_bitmaps.find(id);
    return it == m_bitmaps.end() ? std::string() : it->second;
}

// An exact type wins; only when there is none are all records scanned for the same id and a type
// equal but for case.
const std::vector<uint8_t>* ResourceBundle::FindCustom(const std::string& type, int id) const {
    auto exact = m_custom.find({type, id});
    if (exact != m_custom.end()) return &exact->second;
    for (auto& [key, data] : m_custom)
        if (key.second == id && platform::EqualsNoCase(key.first, type)) return &data;
    return nullptr;
}

// Writes the four sections in the order LoadBytes demands, even when they are empty. An empty
// bundle comes to 64 bytes: 16 of header, then four times 8 for tag and length and 4 for a zero
// count.
std::vector<uint8_t> ResourceBundle::Serialize() const {
    bytes::Writer w;
    w.Raw(kSignature, 4);
    w.U32(kBundleVersion);
    w.U32(0); // total size, patched below
    w.U32(0); // checksum, patched below

    bytes::Writer s;
    s.U32(static_cast<uint32_t>(m_strings.size()));
    for (auto& [id, text] : m_strings) {
        s.U32(id);
        s.Str(text);
    }
    WriteSection(w, kTagStrings, s);

    bytes::Writer d;
    d.U32(static_cast<uint32_t>(m_dialogs.size()));
    for (auto& [id, t] : m_dialogs) {
        d.I32(t.id);
        d.U32(t.style);
        d.U32(t.exStyle);
        d.I32(t.x);
        d.I32(t.y);
        d.I32(t.cx);
        d.I32(t.cy);
        d.Str(t.caption);
        d.Str(t.fontFace);
        d.I32(t.fontPointSize);
        d.U32(static_cast<uint32_t>(t.items.size()));
        for (auto& it : t.items) {
            d.Str(it.className);
            d.Str(it.text);
            d.U32(it.style);
            d.U32(it.exStyle);
            d.I32(it.x);
            d.I32(it.y);
            d.I32(it.cx);
            d.I32(it.cy);
            d.I32(it.id);
        }
    }
    WriteSection(w, kTagDialogs, d);

    bytes::Writer bm;
    bm.U32(static_cast<uint32_t>(m_bitmaps.size()));
    for (auto& [id, file] : m_bitmaps) {
        bm.I32(id);
        bm.Str(file);
    }
    WriteSection(w, kTagBitmaps, bm);

    bytes::Writer c;
    c.U32(static_cast<uint32_t>(m_custom.size()));
    for (auto& [key, data] : m_custom) {
        c.Str(key.first);
        c.I32(key.second);
        c.Blob(data);
    }
    WriteSection(w, kTagCustom, c);

    auto& out = w.Bytes();
    // Both patches must wait until the last section is in, since they depend on the final bytes.
    // Their own order doesn't matter, as the checksum starts after the header.
    w.PatchU32(8, static_cast<uint32_t>(out.size()));
    w.PatchU32(kBundleCrcOffset, Crc32(out.data() + kBundleHeaderSize, out.size() - kBundleHeaderSize));
    // out is a reference to the writer's buffer, so without the move the whole bundle would be
    // copied.
    return std::move(out);
}

} // namespace platform::res
