/*
 * Steers the fish by summing forces and loads the table of types behind those forces from a binary
 * file. Serialize fills the types and points, SpawnSchool then makes records for a type, and
 * Update steps all records together. Update works in two passes: it computes the forces from a
 * snapshot, then hands them to the update callback or moves the fish itself. Records live in fixed
 * blocks so that their addresses hold, and m_lifetimes runs beside m_points by index. A type is an
 * index into m_interacts, so the methods check it before using it.
 */
#include "world/FishAI.h"

#include "platform/Text.h"
#include "platform/fs/Archive.h"
#include "platform/Crt.h"
#include "platform/GlobalPtr.h"
#include "scene/Math3D.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

using platform::Archive;
using platform::ArchiveException;

const uint8_t CFishAI::kTagA[kTagSize] = {0x00, 0x66, 0x98, 0x7e, 0x0b, 0x2a, 0xd3, 0x11,
                                          0xa7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xc2, 0x50};
const uint8_t CFishAI::kTagB[kTagSize] = {0xc0, 0xd5, 0xa1, 0x9b, 0xf6, 0x3d, 0xd3, 0x11,
                                          0xa7, 0x65, 0x00, 0x60, 0x97, 0x07, 0xc2, 0x50};

namespace {

// The force of attraction a on a fish displaced by d (squared length d2) from the other.
inline D3DVECTOR attract(const CFishAI::attraction& a, const D3DVECTOR& d, float d2) {
    if (a.strength == 0) return {};
    const float dist = std::sqrt(d2);
    // The minimum itself is excluded, which keeps dist - minDistance above zero for the two
    // falloffs that divide by it.
    if (dist <= a.minDistance || dist > a.maxDistance) return {};
    // Coincident positions (possible only with a negative minDistance) give no direction.
    const D3DVECTOR u = dist > 0 ? d / dist : D3DVECTOR{};
    // The vector u points from the other to the fish, so a negative strength pulls. With strength
    // -5, minDistance 10 and falloff 1, a fish 20 away gets -0.5 / 10, a pull of 0.05.
    switch (a.falloff) {
    case 0: return u * (0.1f * a.strength);
    case 1: return u * (0.1f * a.strength) / (dist - a.minDistance);
    case 2: return u * (0.1f * a.strength) / std::sqrt(dist - a.minDistance);
    default: return {};
    }
}

// The separation push for a displacement d (squared length d2) between spheres ra and rb.
inline D3DVECTOR separate(const D3DVECTOR& d, float d2, float ra, float rb) {
    // The spheres overlap only while the centres are closer than the sum of the radii; comparing
    // squares avoids the root for the pairs that are apart.
    const float R = ra + rb;
    if (R * R <= d2) return {};
    const float dist = std::sqrt(d2);
    // Two centres in the same place have no direction to push along: no push rather than NaN.
    if (!(dist > 0)) return {};
    // The deeper the overlap, the smaller k and the stronger the push, held between 2 and 20. With
    // both radii 4 and the centres 0.4 apart, k is 4 - 7.6 / 2 = 0.2 and the push is 5; at 7.2
    // apart k is cut to 0.5 and the push is 2.
    const float k = std::clamp(ra - (R - dist) / 2, 0.05f, 0.5f);
    return (1.0f / k) * (d / dist);
}

// All damage is raised with the same cause, so a caller has one case to handle for a bad file.
[[noreturn]] void damaged(const Archive& ar) { throw ArchiveException(ArchiveException::badClass, ar.GetFileName()); }

} // namespace

CFishAI::CFishAI() {
    // The anchor counts as type 0, which is why Update applies the first attraction of a fish's
    // row to it.
    m_anchor.type = 0;
    m_anchor.direction = {0, -1, 0};
    GlobalPtr<CFishAI>::Register(this);
}

CFishAI::~CFishAI() { GlobalPtr<CFishAI>::Unregister(this); }

void CFishAI::clearFish() {
    m_fish.clear();
    m_nFish = 0;
}

CFishAI::fish& CFishAI::appendFish() {
    // A full set of blocks gets one more block of kFishGrowBy records. Growing m_fish moves only
    // the pointers to the blocks, so record addresses held by creatures stay valid. Record 250 is
    // entry 50 of block 2.
    if (m_nFish == GetFishCapacity()) m_fish.push_back(std::make_unique<fish[]>(kFishGrowBy));
    fish& f = GetFish(m_nFish++);
    f = fish{};
    return f;
}

void CFishAI::Reset() {
    m_interacts.clear();
    clearFish();
    m_points.clear();
    m_lifetimes.clear();
}

int CFishAI::FindInteract(std::string_view name) const {
    // Searching from the end means that the later of two types with the same name wins.
    for (int i = static_cast<int>(m_interacts.size()) - 1; i >= 0; --i)
        if (platform::EqualsNoCase(m_interacts[i].name, name)) return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Behaviour step

D3DVECTOR CFishAI::AttractionForce(const fish& record, const attraction& a, const D3DVECTOR& other) {
    const D3DVECTOR d = record.position - other;
    return attract(a, d, SquareMagnitude(d));
}

D3DVECTOR CFishAI::Separation(const D3DVECTOR& a, float ra, const D3DVECTOR& b, float rb) {
    const D3DVECTOR d = a - b;
    return separate(d, SquareMagnitude(d), ra, rb);
}

void CFishAI::Update() {
    // Timed events: a lifetime that reaches 0 takes its point with it. Fixed points (0) go
    // below zero and stay there.
    for (int k = static_cast<int>(m_lifetimes.size()) - 1; k >= 0; --k) {
        int32_t& life = m_lifetimes[k];
        // Stopping at INT32_MIN keeps the endless countdown of a fixed point from overflowing.
        if (life != INT32_MIN) --life;
        if (life == 0) {
            m_lifetimes.erase(m_lifetimes.begin() + k);
            if (k < static_cast<int>(m_points.size())) m_points.erase(m_points.begin() + k);
        }
    }

    const int n = m_nFish;
    const int nTypes = static_cast<int>(m_interacts.size());
    m_snapPosition.resize(n);
    m_snapRadius.resize(n);
    m_snapType.resize(n);
    m_forces.resize(n);
    // All forces are computed from this copy. The update callback may change a record's position,
    // type or radius, and those changes count from the next step on, whatever the order of the
    // fish.
    for (int i = 0; i < n; ++i) {
        const fish& f = GetFish(i);
        m_snapPosition[i] = f.position;
        m_snapRadius[i] = f.radius;
        m_snapType[i] = f.type;
    }
    const D3DVECTOR* pos = m_snapPosition.data();
    const float* radius = m_snapRadius.data();
    const int32_t* type = m_snapType.data();

    for (int i = n - 1; i >= 0; --i) {
        fish& rec = GetFish(i);
        const D3DVECTOR p = pos[i];
        const float r = radius[i];
        // Fish keep apart at four times their radius: two fish of radius 1 start to push each
        // other when their centres are less than 8 apart.
        const float r4 = 4 * r;
        // A type outside the table (or a reaction to one) has no attractions.
        const attraction* A = nullptr;
        int nA = 0;
        if (type[i] >= 0 && type[i] < nTypes) {
            A = m_interacts[type[i]].attractions.data();
            nA = static_cast<int>(m_interacts[type[i]].attractions.size());
        }
        D3DVECTOR F{};

        for (int j = n - 1; j >= 0; --j) {
            if (j == i) continue;
            const D3DVECTOR d = p - pos[j];
            const float d2 = SquareMagnitude(d);
            const int tj = type[j];
            // The row of the fish being steered is indexed by the type of the other one, so the
            // reactions of a pair need not be equal. Separation applies to every pair, also when a
            // type is unknown.
            const D3DVECTOR a = (tj >= 0 && tj < nA) ? attract(A[tj], d, d2) : D3DVECTOR{};
            F += a + separate(d, d2, r4, 4 * radius[j]);
        }

        for (int k = static_cast<int>(m_points.size()) - 1; k >= 0; --k) {
            const int tk = m_points[k].type;
            if (tk < 0 || tk >= nA) continue;
            const D3DVECTOR d = p - m_points[k].position;
            F += attract(A[tk], d, SquareMagnitude(d));
        }

        // The surface pushes a fish down by at least 1 once it is closer than its radius.
        const float e = m_fCeiling - p.y;
        // With the ceiling at 0 and radius 2, a fish at y -1.5 has e - r = -0.5 and gets the full
        // -1; one at y 3, above the surface, gets -5.
        if (e < r) F.y += std::min(e - r, -1.0f);

        {
            const D3DVECTOR d = p - m_anchor.position;
            const float d2 = SquareMagnitude(d);
            const D3DVECTOR a = nA > 0 ? attract(A[0], d, d2) : D3DVECTOR{};
            // The anchor acts as a sphere of radius 30, so a fish of radius 1 is pushed away from
            // it within 34 units.
            F += a + separate(d, d2, r4, 30.0f);
        }

        const float m = Magnitude(F);
        // Only forces longer than 1 are shortened; weaker ones keep their length, so a gentle pull
        // stays gentle.
        if (m > 1) F = F / m;

        // The force is added to the velocity, and the sum is split into heading and speed again. A
        // record with speed 0 keeps its heading here, but its force is still stored for the second
        // pass.
        if (rec.speed != 0) {
            const D3DVECTOR w = rec.speed * rec.direction + F;
            const float wm = Magnitude(w);
            if (wm > 0) rec.direction = w / wm; // a zero sum keeps the old heading
            rec.speed = wm;
        }
        m_forces[i] = F;
    }

    // Movement waits until every force is known. With a callback set, it takes over the movement
    // entirely and the code below it is not reached.
    for (int i = n - 1; i >= 0; --i) {
        fish& rec = GetFish(i);
        if (m_pfnUpdate) {
            m_pfnUpdate(&rec, m_forces[i]);
            continue;
        }
        const float t = rec.targetSpeed;
        // The speed is kept between half and one and a half times the target, then eased by one
        // percent toward it when more than a tenth off. With target 10, a speed of 18 becomes 15
        // and then 14.85, and the fish moves 1.485 along its direction; height is left alone.
        rec.speed = std::min(std::max(rec.speed, 0.5f * t), 1.5f * t);
        if (rec.speed > 1.1f * t) rec.speed *= 0.99f;
        if (rec.speed < 0.9f * t) rec.speed *= 1.01f;
        rec.position.x += rec.direction.x * rec.speed * 0.1f;
        rec.position.z += rec.direction.z * rec.speed * 0.1f;
    }
}

void CFishAI::SpawnSchool(int type, void* pInfo) {
    if (type < 0 || type >= static_cast<int>(m_interacts.size())) return;
    const float speed = m_interacts[type].speed;
    const float extra = m_interacts[type].extra;
    // A school size of zero or less still gives one fish.
    const int count = std::max(1, static_cast<int>(m_interacts[type].schoolSize));

    D3DVECTOR point;
    point.x = crt::uniform(-100, 100);
    point.y = -12;
    point.z = crt::uniform(-100, 100);
    const float a = crt::uniform(-2, 2);
    const float b = crt::uniform(-2, 2);
    const D3DVECTOR direction = Normalize(D3DVECTOR{a, b, 0});

    // The fish share one heading, and each starts up to 10 units in x and z from the one before,
    // so the school is a random trail rather than a disc around the start.
    for (int s = 0; s < count; ++s) {
        fish& rec = appendFish();
        rec.type = type;
        rec.position = point;
        rec.direction = direction;
        rec.speed = speed;
        rec.targetSpeed = speed;
        rec.extra = extra;
        if (m_pfnSpawn) {
            // The record is filled in before the callback sees it, but its owner is set only after
            // the callback returns. The callback must not rely on owner.
            CAnimatingFish* owner = m_pfnSpawn(pInfo, &rec);
            rec.owner = owner;
        }
        point.x += crt::uniform(-10, 10);
        point.z += crt::uniform(-10, 10);
    }
}

void CFishAI::AddEvent(int type, float x, float y, float z, int lifetime) {
    // A lure whose type the file does not define has nothing to attract: no event.
    if (type < 0 || type >= static_cast<int>(m_interacts.size())) return;
    m_points.push_back(terrain{type, {x, y, z}, m_interacts[type].extra});
    const size_t index = m_points.size() - 1;
    // Points from the file have no lifetimes until the first event comes. With three file points
    // and none stored, the list grows to four entries, the first three 0, so that the new lifetime
    // lands on its own point.
    if (m_lifetimes.size() < index + 1) m_lifetimes.resize(index + 1, 0);
    m_lifetimes[index] = lifetime;
}

float CFishAI::RandomWeight(int type) const {
    if (type < 0 || type >= static_cast<int>(m_interacts.size())) return 0;
    const interact& t = m_interacts[type];
    if (t.minWeight == t.maxWeight) return 0;
    // The difference is taken in double because two int32 limits can lie further apart than an
    // int32 holds. A draw of 0 gives minWeight and one of 32767 gives maxWeight.
    const double span = static_cast<double>(t.maxWeight) - static_cast<double>(t.minWeight);
    return static_cast<float>(t.minWeight + crt::rand() * span / 32767.0);
}

void CFishAI::GetWeightRange(int type, float& fMin, float& fMax) const {
    if (type < 0 || type >= static_cast<int>(m_interacts.size())) {
        fMin = fMax = 0;
        return;
    }
    fMin = static_cast<float>(m_interacts[type].minWeight);
    fMax = static_cast<float>(m_interacts[type].maxWeight);
}

// ---------------------------------------------------------------------------------------------
// The behaviour file

CFishAI::behaviourFile CFishAI::ReadBehaviourFile(Archive& ar) {
    behaviourFile file;
    try {
        uint8_t tag[kTagSize];
        ar.Read(tag, kTagSize);
        if (std::memcmp(tag, kTagA, kTagSize) == 0)
            file.bPoints = false;
        else if (std::memcmp(tag, kTagB, kTagSize) == 0)
            file.bPoints = true;
        else
            damaged(ar);

        const int32_t count = ar.ReadInt32();
        if (count < 0) damaged(ar);
        // Each type takes 36 bytes of its own and 16 per attraction: refuse a count the file
        // cannot hold before allocating for it.
        const uint64_t n = static_cast<uint64_t>(count);
        const uint64_t left = ar.BytesLeft();
        // The first two tests bound n so that the sum in the third cannot overflow, and n > 0
        // guards the division. Three types need at least 3 * 36 + 16 * 9 = 252 bytes.
        if (n > 0 && (n > left / 36 || 16 * n > left / n || 36 * n + 16 * n * n > left)) damaged(ar);

        file.types.resize(n);
        for (fileType& ft : file.types) {
            interact& t = ft.type;
            ft.nNameWord = ar.ReadUInt32();
            t.reserved = ar.ReadInt32();
            ft.nAttractionsWord = ar.ReadUInt32();
            t.schoolSize = ar.ReadInt32();
            t.minWeight = ar.ReadInt32();
            t.maxWeight = ar.ReadInt32();
            t.speed = ar.ReadFloat();
            t.extra = ar.ReadFloat();
            const int32_t length = ar.ReadInt32();
            if (length < 0) damaged(ar);
            t.name = ar.ReadBytes(static_cast<uint64_t>(length));
            // The name just read may have used up bytes that the first check counted on, so the
            // row is checked again before it is allocated.
            if (16 * n > ar.BytesLeft()) damaged(ar);
            t.attractions.resize(n);
            for (attraction& a : t.attractions) {
                a.strength = ar.ReadFloat();
                a.minDistance = ar.ReadFloat();
                a.maxDistance = ar.ReadFloat();
                a.falloff = ar.ReadInt32();
            }
        }

        if (file.bPoints) {
            const int32_t points = ar.ReadInt32();
            // A point takes five words of 4 bytes, hence 20. The count is compared by division,
            // before any memory is taken.
            if (points < 0 || static_cast<uint64_t>(points) > ar.BytesLeft() / 20) damaged(ar);
            file.points.resize(static_cast<size_t>(points));
            for (terrain& p : file.points) {
                p.type = ar.ReadInt32();
                p.position.x = ar.ReadFloat();
                p.position.y = ar.ReadFloat();
                p.position.z = ar.ReadFloat();
                p.extra = ar.ReadFloat();
            }
        }
    } catch (const ArchiveException& e) {
        // A file that ends early is damaged, like one with a wrong tag.
        if (e.m_cause == ArchiveException::endOfFile) damaged(ar);
        throw;
    }
    return file;
}

void CFishAI::WriteBehaviourFile(Archive& ar, const behaviourFile& file) {
    const size_t n = file.types.size();
    if (n > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument("too many behaviour types");
    // Every check comes before the first write, so a refused table writes nothing. Rows carry no
    // length of their own in the file: the reader expects exactly n attractions per type.
    for (const fileType& ft : file.types) {
        if (ft.type.attractions.size() != n)
            throw std::invalid_argument("behaviour type \"" + ft.type.name + "\" needs one attraction per type");
        if (ft.type.name.size() > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument("behaviour type name too long");
    }
    if (!file.bPoints && !file.points.empty())
        throw std::invalid_argument("a behaviour file without a points section cannot hold points");
    if (file.points.size() > static_cast<size_t>(INT32_MAX)) throw std::invalid_argument("too many points");

    ar.Write(file.bPoints ? kTagB : kTagA, kTagSize);
    ar.WriteInt32(static_cast<int32_t>(n));
    for (const fileType& ft : file.types) {
        const interact& t = ft.type;
        ar.WriteUInt32(ft.nNameWord);
        ar.WriteInt32(t.reserved);
        ar.WriteUInt32(ft.nAttractionsWord);
        ar.WriteInt32(t.schoolSize);
        ar.WriteInt32(t.minWeight);
        ar.WriteInt32(t.maxWeight);
        ar.WriteFloat(t.speed);
        ar.WriteFloat(t.extra);
        ar.WriteInt32(static_cast<int32_t>(t.name.size()));
        ar.WriteBytes(t.name);
        for (const attraction& a : t.attractions) {
            ar.WriteFloat(a.strength);
            ar.WriteFloat(a.minDistance);
            ar.WriteFloat(a.maxDistance);
            ar.WriteInt32(a.falloff);
        }
    }
    if (file.bPoints) {
        ar.WriteInt32(static_cast<int32_t>(file.points.size()));
        for (const terrain& p : file.points) {
            ar.WriteInt32(p.type);
            ar.WriteFloat(p.position.x);
            ar.WriteFloat(p.position.y);
            ar.WriteFloat(p.position.z);
            ar.WriteFloat(p.extra);
        }
    }
}

void CFishAI::Serialize(Archive& ar) {
    if (ar.IsStoring()) {
        // The two pointer words of each record are written as 0.
        behaviourFile file;
        file.bPoints = true;
        file.types.reserve(m_interacts.size());
        for (const interact& t : m_interacts) file.types.push_back(fileType{t, 0, 0});
        // Lifetimes are not stored, so an event still running is written as a plain point.
        file.points = m_points;
        WriteBehaviourFile(ar, file);
        return;
    }

    // Everything is read into temporaries first: a refused file leaves the tables as they were.
    behaviourFile file = ReadBehaviourFile(ar);
    std::vector<interact> interacts;
    interacts.reserve(file.types.size());
    for (fileType& ft : file.types) interacts.push_back(std::move(ft.type));
    for (terrain& p : file.points) p.position.y = kPointHeight;

    // Nothing from here on can fail. Clearing the lifetimes makes all loaded points fixed, and
    // clearing the fish frees their records, so creatures must not use their record pointers
    // afterwards.
    m_interacts.swap(interacts);
    m_points.swap(file.points);
    m_lifetimes.clear();
    clearFish();
}
