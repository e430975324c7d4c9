// The fish behaviour controller: a data-driven force model. Each location's behaviour file
// defines a set of types (species, lures, "dead fish", other influences) and, for every ordered
// pair of types, how the first is pushed from or pulled toward the second. Once per dive step
// Update sums for every fish the forces of the other fish, of the points of interest, of the
// anchor at the origin and of the surface, and hands the result to the update callback.
#pragma once

#include "platform/Math3DTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Archive;
}
class CAnimatingFish;

class CFishAI {
public:
    // How a type reacts to one other type. strength > 0 pushes away, < 0 pulls toward.
    // falloff: 0 constant, 1 inverse, 2 inverse square root, anything else no force.
    struct attraction {
        float strength = 0;
        float minDistance = 0;
        float maxDistance = 0;
        int32_t falloff = 0;
    };

    // One type of the table; attractions has one entry per type, in type order.
    struct interact {
        std::string name; // compared ignoring case
        int32_t reserved = 0;
        std::vector<attraction> attractions;
        int32_t schoolSize = 0; // fish per school; <= 0 counts as 1
        int32_t minWeight = 0;  // pounds
        int32_t maxWeight = 0;
        float speed = 0;
        float extra = 0;
    };

    // One fish. Its address stays the same until Reset or a new behaviour file: the creature
    // that owns it keeps a pointer to it.
    struct fish {
        int32_t type = 0;
        D3DVECTOR position;
        D3DVECTOR direction;
        float speed = 0;
        float targetSpeed = 0;
        float radius = 0;
        float extra = 0;
        CAnimatingFish* owner = nullptr; // opaque here
    };

    // A point of interest: fixed from the file, or a timed event.
    struct terrain {
        int32_t type = 0;
        D3DVECTOR position;
        float extra = 0;
    };

    // The behaviour file as it stands on disc, words the game ignores included, so that the
    // content tools can print and rebuild a file byte for byte.
    struct fileType {
        interact type;
        uint32_t nNameWord = 0;        // the record's name word (ignored when read)
        uint32_t nAttractionsWord = 0; // the record's attractions word (ignored when read)
    };
    struct behaviourFile {
        bool bPoints = true; // tag B (with points) or tag A (without)
        std::vector<fileType> types;
        std::vector<terrain> points; // as in the file, heights untouched
    };

    // (creation info, new record) -> the creature that owns the record.
    using SpawnCallback = std::function<CAnimatingFish*(void* pInfo, fish* pRecord)>;
    // (record, steering force of length at most 1).
    using UpdateCallback = std::function<void(fish* pRecord, const D3DVECTOR& force)>;

    static constexpr int kFishGrowBy = 100;
    static constexpr float kPointHeight = -43.0f; // where the game puts every file point
    static constexpr int kTagSize = 16;
    static const uint8_t kTagA[kTagSize]; // no points section
    static const uint8_t kTagB[kTagSize]; // with points section

    CFishAI();
    ~CFishAI();
    CFishAI(const CFishAI&) = delete;
    CFishAI& operator=(const CFishAI&) = delete;

    // Empties types, fish, points and lifetimes.
    void Reset();

    // Reading: the behaviour file replaces types and points and empties fish and events. An
    // unknown tag or damaged contents raise platform::ArchiveException(badClass) and change
    // nothing. Writing: tag B with the current types and points.
    void Serialize(platform::Archive& ar);

    const std::vector<interact>& GetInteracts() const { return m_interacts; }
    const std::vector<terrain>& GetPoints() const { return m_points; }
    const std::vector<int32_t>& GetLifetimes() const { return m_lifetimes; }
    // The index of the type with this name ignoring case, searched from the last; -1 if none.
    int FindInteract(std::string_view name) const;

    int GetFishCount() const { return m_nFish; }
    int GetFishCapacity() const { return static_cast<int>(m_fish.size()) * kFishGrowBy; }
    fish& GetFish(int i) { return m_fish[i / kFishGrowBy][i % kFishGrowBy]; }
    const fish& GetFish(int i) const { return m_fish[i / kFishGrowBy][i % kFishGrowBy]; }
    const fish& GetAnchor() const { return m_anchor; }

    // Appends one school of the type (schoolSize fish, at least one) around a random start,
    // calling the spawn callback for each record. A type outside the table does nothing.
    void SpawnSchool(int type, void* pInfo);
    // Appends a timed point of interest that takes part in lifetime - 1 updates.
    void AddEvent(int type, float x, float y, float z, int lifetime);

    void SetSpawnCallback(SpawnCallback fn) { m_pfnSpawn = std::move(fn); }
    void SetUpdateCallback(UpdateCallback fn) { m_pfnUpdate = std::move(fn); }
    void SetCeiling(float height) { m_fCeiling = height; }
    float GetCeiling() const { return m_fCeiling; }

    // A weight in [minWeight, maxWeight]; 0 when the two are equal.
    float RandomWeight(int type) const;
    // Replaces a type's school size (the level caps absurd ones); a type outside the table does
    // nothing.
    void SetSchoolSize(int type, int32_t size) {
        if (type >= 0 && type < static_cast<int>(m_interacts.size())) m_interacts[static_cast<size_t>(type)].schoolSize = size;
    }
    void GetWeightRange(int type, float& fMin, float& fMax) const;

    // One behaviour step for all fish, all seeing the positions as they were at its start.
    void Update();

    static D3DVECTOR AttractionForce(const fish& record, const attraction& a, const D3DVECTOR& other);
    // The push of sphere (a, ra) away from sphere (b, rb) while they overlap.
    static D3DVECTOR Separation(const D3DVECTOR& a, float ra, const D3DVECTOR& b, float rb);

    // The file layer. Reading raises ArchiveException(badClass) for an unknown tag and for any
    // damage (counts or lengths beyond the file); writing raises std::invalid_argument for a
    // table that cannot be written (attraction rows of the wrong length, points in a tag A file).
    static behaviourFile ReadBehaviourFile(platform::Archive& ar);
    static void WriteBehaviourFile(platform::Archive& ar, const behaviourFile& file);

private:
    fish& appendFish();
    void clearFish();

    std::vector<interact> m_interacts;
    std::vector<std::unique_ptr<fish[]>> m_fish; // blocks of kFishGrowBy records
    int m_nFish = 0;
    std::vector<terrain> m_points;
    std::vector<int32_t> m_lifetimes;
    fish m_anchor;
    SpawnCallback m_pfnSpawn;
    UpdateCallback m_pfnUpdate;
    float m_fCeiling = 0;

    // Update's snapshot of the fish, kept between steps to avoid allocating.
    std::vector<D3DVECTOR> m_snapPosition;
    std::vector<float> m_snapRadius;
    std::vector<int32_t> m_snapType;
    std::vector<D3DVECTOR> m_forces;
};
