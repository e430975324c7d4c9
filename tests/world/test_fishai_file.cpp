// The behaviour file: tags, the points section, write-then-read, damaged files and the text form.
#include "fishai/lib/BehaviourText.h"
#include "world/test_fishai_util.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using fishtest::Bytes;
using fishtest::Load;
using fishtest::Table;
using platform::ArchiveException;

namespace {

// Writes file bytes by hand, independently of the archive.
struct Raw {
    // The bytes so far. Each method appends and returns the object, so the order of chained calls
    // is the order in the file.
    std::vector<uint8_t> b;
    // Copies exactly 16 bytes with no length in front, so t must point to at least that many.
    Raw& tag(const uint8_t* t) {
        b.insert(b.end(), t, t + 16);
        return *this;
    }
    Raw& i32(int32_t v) {
        // Lowest byte first, whatever the machine's own order. The value is made unsigned before
        // shifting, so -4 becomes FC FF FF FF.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
        return *this;
    }
    // Stores the bit pattern, not a converted number.
    Raw& f32(float v) { return i32(std::bit_cast<int32_t>(v)); }
    Raw& str(const std::string& s) {
        // A name is a 32-bit length and then its characters without a terminator: "kelp" takes 8
        // bytes.
        i32(static_cast<int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The 32-byte record with junk in the two pointer words, which must be ignored.
    Raw& record(int school, int minW, int maxW, float speed, float extra) {
        // Eight words of four bytes. The name and the reactions are not inside the record; callers
        // append them next, with strength, minimum, maximum and falloff for each type in the
        // table.
        return i32(0x11111111).i32(0).i32(0x22222222).i32(school).i32(minW).i32(maxW).f32(speed).f32(extra);
    }
};

// Turns the outcome of a load into a value to compare. A load that succeeds gives none; any
// exception of another kind, such as a failed allocation, passes through and fails the test.
ArchiveException::Cause refusal(CFishAI& ai, const std::vector<uint8_t>& bytes) {
    try {
        Load(ai, bytes);
    } catch (const ArchiveException& e) {
        return e.m_cause;
    }
    return ArchiveException::none;
}

// A table with two types, reactions and points: what a location's file looks like.
CFishAI::behaviourFile Sample() {
    auto f = Table(2);
    f.types[0].type.name = "Calico Bass";
    f.types[0].type.schoolSize = 6;
    f.types[0].type.minWeight = 1;
    f.types[0].type.maxWeight = 8;
    f.types[0].type.speed = 2.5f;
    f.types[0].type.attractions[0] = {0.5f, 0, 6, 1};
    f.types[0].type.attractions[1] = {-5, 2, 50, 1};
    f.types[1].type.name = "croaking";
    f.types[1].type.extra = 0.25f;
    // Neither height is -43, so a comparison after loading shows whether the stored height was
    // replaced.
    f.points = {{1, {10, 5, 20}, 1.5f}, {0, {-30, -100, 40}, 0}};
    return f;
}

void ExpectSameTable(const CFishAI& a, const CFishAI& b) {
    // The sizes must match before the loops, because b is indexed with a's counts. ASSERT leaves
    // only this helper and the calling test goes on. Fish and lifetimes are not compared here, so
    // callers check those themselves.
    ASSERT_EQ(a.GetInteracts().size(), b.GetInteracts().size());
    for (size_t i = 0; i < a.GetInteracts().size(); ++i) {
        const auto& x = a.GetInteracts()[i];
        const auto& y = b.GetInteracts()[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.reserved, y.reserved);
        EXPECT_EQ(x.schoolSize, y.schoolSize);
        EXPECT_EQ(x.minWeight, y.minWeight);
        EXPECT_EQ(x.maxWeight, y.maxWeight);
        EXPECT_EQ(x.speed, y.speed);
        EXPECT_EQ(x.extra, y.extra);
        ASSERT_EQ(x.attractions.size(), y.attractions.size());
        for (size_t j = 0; j < x.attractions.size(); ++j) {
            EXPECT_EQ(x.attractions[j].strength, y.attractions[j].strength);
            EXPECT_EQ(x.attractions[j].minDistance, y.attractions[j].minDistance);
            EXPECT_EQ(x.attractions[j].maxDistance, y.attractions[j].maxDistance);
            EXPECT_EQ(x.attractions[j].falloff, y.attractions[j].falloff);
        }
    }
    ASSERT_EQ(a.GetPoints().size(), b.GetPoints().size());
    for (size_t k = 0; k < a.GetPoints().size(); ++k) {
        EXPECT_EQ(a.GetPoints()[k].type, b.GetPoints()[k].type);
        EXPECT_EQ(a.GetPoints()[k].position, b.GetPoints()[k].position);
        EXPECT_EQ(a.GetPoints()[k].extra, b.GetPoints()[k].extra);
    }
}

// The first argument is taken by value, so one tag can be the start of many byte strings without
// being changed.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(FishAIFile, TagAHasNoPointsSection) {
    Raw raw;
    raw.tag(CFishAI::kTagA).i32(2);
    // With two types each record is followed by two reactions, first toward type 0 and then toward
    // type 1. The first type takes 32 + 4 + 11 + 2 * 16 = 79 bytes.
    raw.record(6, 1, 8, 2.5f, 0.75f).str("Calico Bass").f32(0.5f).f32(0).f32(6).i32(1).f32(-5).f32(2).f32(50).i32(1);
    raw.record(0, 0, 0, 0, 0).str("croaking").f32(0).f32(0).f32(0).i32(0).f32(0).f32(0).f32(0).i32(0);
    CFishAI ai;
    Load(ai, raw.b);
    ASSERT_EQ(ai.GetInteracts().size(), 2u);
    const auto& t = ai.GetInteracts()[0];
    EXPECT_EQ(t.name, "Calico Bass");
    EXPECT_EQ(t.schoolSize, 6);
    EXPECT_EQ(t.minWeight, 1);
    EXPECT_EQ(t.maxWeight, 8);
    EXPECT_EQ(t.speed, 2.5f);
    EXPECT_EQ(t.extra, 0.75f);
    ASSERT_EQ(t.attractions.size(), 2u);
    EXPECT_EQ(t.attractions[1].strength, -5);
    EXPECT_EQ(t.attractions[1].minDistance, 2);
    EXPECT_EQ(t.attractions[1].maxDistance, 50);
    EXPECT_EQ(t.attractions[1].falloff, 1);
    EXPECT_EQ(ai.GetInteracts()[1].name, "croaking");
    // The bytes end right after the last reaction, without even a point count, and this tag
    // accepts that.
    EXPECT_TRUE(ai.GetPoints().empty());
    EXPECT_EQ(ai.FindInteract("CALICO BASS"), 0);
}

TEST(FishAIFile, TagBPutsEveryPointAtDepth43) {
    Raw raw;
    raw.tag(CFishAI::kTagB).i32(1).record(1, 0, 0, 1, 0).str("kelp").f32(0).f32(0).f32(0).i32(0);
    // After the types comes the point count, then 20 bytes for each point: type, x, y, z and
    // extra.
    raw.i32(3);
    raw.i32(0).f32(10).f32(5).f32(20).f32(1.5f);
    raw.i32(0).f32(-30).f32(-100).f32(40).f32(0);
    raw.i32(0).f32(1).f32(-43).f32(2).f32(0);
    CFishAI ai;
    Load(ai, raw.b);
    ASSERT_EQ(ai.GetPoints().size(), 3u);
    // The stored heights 5, -100 and -43 all end up the same; x, z and extra are kept.
    for (const auto& p : ai.GetPoints()) EXPECT_EQ(p.position.y, -43.0f);
    EXPECT_EQ(ai.GetPoints()[0].position.x, 10);
    EXPECT_EQ(ai.GetPoints()[0].position.z, 20);
    EXPECT_EQ(ai.GetPoints()[0].extra, 1.5f);
    EXPECT_EQ(ai.GetPoints()[1].position.x, -30);
    EXPECT_TRUE(ai.GetLifetimes().empty());
}

TEST(FishAIFile, WriteThenReadGivesTheSameTable) {
    CFishAI first;
    Load(first, Sample());
    // At run time the event keeps its height of -4. In the file it becomes a third point, and its
    // lifetime is not written.
    first.AddEvent(1, 3, -4, 5, 150);
    std::vector<uint8_t> bytes;
    {
        platform::Archive ar(bytes, "out.ai");
        first.Serialize(ar);
    }
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::memcmp(bytes.data(), CFishAI::kTagB, 16), 0) << "the game writes tag B";
    CFishAI second;
    Load(second, bytes);
    // The event is written as a point, and read back at depth 43 like every point.
    CFishAI expected;
    Load(expected, Sample());
    // AddEvent does not alter heights, so the expected -43 has to be given by hand, while Sample's
    // own points get theirs from loading.
    expected.AddEvent(1, 3, -43, 5, 150);
    ExpectSameTable(second, expected);
    EXPECT_TRUE(second.GetLifetimes().empty());
}

TEST(FishAIFile, LoadingReplacesFishAndEvents) {
    CFishAI ai;
    Load(ai, Sample());
    fishtest::AddFish(ai, 0, {1, -20, 1});
    ai.AddEvent(1, 0, -5, 0, 150);
    // No Reset comes first: loading by itself must drop the six fish, the fixed points, the event
    // and its lifetime.
    Load(ai, Table(1));
    EXPECT_EQ(ai.GetFishCount(), 0);
    EXPECT_TRUE(ai.GetPoints().empty());
    EXPECT_TRUE(ai.GetLifetimes().empty());
    ASSERT_EQ(ai.GetInteracts().size(), 1u);
}

TEST(FishAIFile, DamagedFilesAreRefusedAndLeaveTheTableAsItWas) {
    CFishAI ai;
    Load(ai, Sample());
    fishtest::AddFish(ai, 0, {1, -20, 1});
    // The count is read back instead of assumed, because type 0 here has a school size of 6 and
    // AddFish spawns the whole school.
    const int fishCount = ai.GetFishCount();
    ai.AddEvent(1, 0, -5, 0, 150);
    CFishAI reference;
    Load(reference, Sample());
    reference.AddEvent(1, 0, -5, 0, 150);

    const std::vector<uint8_t> good = Bytes(Sample());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    // Tries every proper prefix, from the empty file to one byte short, so the data runs out once
    // at each possible place.
    for (size_t n = 0; n < good.size(); ++n)
        bad.push_back({"cut at " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
    std::vector<uint8_t> wrongTag = good;
    // Changes a single bit, so 15 of the 16 tag bytes still match.
    wrongTag[3] ^= 1;
    bad.push_back({"wrong tag", wrongTag});
    const std::vector<uint8_t> tagB(CFishAI::kTagB, CFishAI::kTagB + 16);
    // The count has to be refused as bad data. A reader that first reserved room for two thousand
    // million types could fail with a different exception, which refusal does not catch.
    bad.push_back({"absurd type count", Concat(tagB, Raw().i32(0x7fffffff).b)});
    bad.push_back({"negative type count", Concat(tagB, Raw().i32(-1).b)});
    // Promises three types but holds one record and its name, so the data ends where that type's
    // reactions should begin.
    bad.push_back({"count beyond the file", Concat(tagB, Raw().i32(3).record(1, 0, 0, 0, 0).str("a").b)});
    // The length alone is about 2 GB, while only 20 bytes follow it.
    bad.push_back({"name beyond the file",
                   Concat(tagB, Raw().i32(1).record(1, 0, 0, 0, 0).i32(0x7ffffff0).f32(0).f32(0).f32(0).i32(0).i32(0).b)});
    bad.push_back({"negative name length",
                   Concat(tagB, Raw().i32(1).record(1, 0, 0, 0, 0).i32(-4).f32(0).f32(0).f32(0).i32(0).i32(0).b)});
    // The type part is complete here, so a refusal this late shows that nothing already read has
    // been put in place.
    bad.push_back({"point count beyond the file",
                   Concat(tagB, Raw().i32(1).record(1, 0, 0, 0, 0).str("a").f32(0).f32(0).f32(0).i32(0).i32(1000000).b)});
    bad.push_back({"negative point count",
                   Concat(tagB, Raw().i32(1).record(1, 0, 0, 0, 0).str("a").f32(0).f32(0).f32(0).i32(0).i32(-1).b)});

    for (const auto& [what, bytes] : bad) {
        // All the refused loads go to the same controller, so even a small change left by one of
        // them would show in the comparison after the loop.
        EXPECT_EQ(refusal(ai, bytes), ArchiveException::badClass) << what;
    }
    ExpectSameTable(ai, reference);
    EXPECT_EQ(ai.GetFishCount(), fishCount);
    // Two fixed points and the event, with no time taken off: a refused load does not count as a
    // step.
    EXPECT_EQ(ai.GetLifetimes(), (std::vector<int32_t>{0, 0, 150}));

    // The error names the file.
    try {
        // The loop above has shown that these bytes are refused, so the handler runs. The name is
        // the one the Load helper gives its archive.
        Load(ai, wrongTag);
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.m_strFileName, "test.ai");
    }
}

TEST(FishAIFile, ReadsAFileOnDiscThroughTheBufferedArchive) {
    // Enough types that the file spans several 4096-byte buffers.
    auto table = Table(40);
    // Since 7 and 40 share no factor, each type reacts to a different one, and the values are
    // scattered over the whole file. Type 39 reacts to type 273 % 40 = 33.
    for (int i = 0; i < 40; ++i) table.types[i].type.attractions[(i * 7) % 40] = {float(i), 1, 2, 2};
    testutil::TempDir dir;
    const std::string path = dir.file("big.ai");
    {
        platform::Archive ar(path, platform::Archive::store);
        CFishAI::WriteBehaviourFile(ar, table);
        // Closed before the size is taken and the file is opened again, so that all buffered bytes
        // are on disc.
        ar.Close();
    }
    // Forty types with 40 reactions of 16 bytes each come to about 27,000 bytes, more than the
    // 24,576 of six buffers.
    ASSERT_GT(std::filesystem::file_size(path), 4096u * 6);
    CFishAI ai;
    platform::Archive ar(path, platform::Archive::load);
    ai.Serialize(ar);
    ASSERT_EQ(ai.GetInteracts().size(), 40u);
    // The last type can only come out right if no byte was lost or repeated at any buffer boundary
    // before it.
    EXPECT_EQ(ai.GetInteracts()[39].attractions[(39 * 7) % 40].strength, 39);
    EXPECT_EQ(ai.GetInteracts()[39].name, "t39");
}

// ---------------------------------------------------------------------------------------------
// The text form

namespace {

// A file with everything odd a file may hold, to show that print -> build is exact.
CFishAI::behaviourFile Odd(bool bPoints) {
    auto f = Table(4);
    f.bPoints = bPoints;
    f.types[0].type.name = "Calico Bass";
    f.types[0].type.reserved = -7;
    // The two pointer words mean nothing to a loaded table, but the file form keeps them so that
    // the bytes can be reproduced.
    f.types[0].nNameWord = 0xdeadbeef;
    f.types[0].nAttractionsWord = 1;
    f.types[0].type.speed = 0.1f;
    // Negative zero compares equal to 0 but has its sign bit set, so a printer that leaves out
    // values equal to 0 would lose it.
    f.types[0].type.extra = -0.0f;
    // Written as a difference because 2147483648 does not fit in an int.
    f.types[0].type.minWeight = -2147483647 - 1;
    f.types[0].type.maxWeight = 2147483647;
    f.types[1].type.name = "twin";
    f.types[2].type.name = "twin"; // a duplicate name is referred to by number
    f.types[3].type.name = std::string("q\"uo\\te\x01\xff#", 10);
    // The explicit length covers ten bytes, among them a quote, a backslash, a control byte, a
    // byte above 127 and the sign that starts a comment.
    f.types[0].type.attractions[0] = {1.0f / 3, 0, 1e30f, 1};
    f.types[0].type.attractions[1] = {-0.0f, 0, 0, 0}; // not all-zero bits: must survive
    // A NaN with its own payload bits, which a plain "nan" in the text could not bring back.
    f.types[1].type.attractions[2] = {std::bit_cast<float>(0x7fc01234u), -INFINITY, INFINITY, -5};
    f.types[3].type.attractions[3] = {2, 3, 4, 0};
    f.types[2].type.schoolSize = -3;
    // Types 99 and -1 are not in the table of four, so such points cannot be referred to by name.
    if (bPoints) f.points = {{3, {1, -43, 2}, 0}, {99, {1e-30f, 5, -6}, 0.5f}, {-1, {0, 0, 0}, 0}, {1, {}, 0}};
    return f;
}

} // namespace

TEST(FishAIText, PrintThenBuildGivesTheSameBytes) {
    for (bool bPoints : {true, false}) {
        const auto original = Bytes(Odd(bPoints));
        platform::Archive ar(original.data(), original.size());
        const std::string text = BehaviourToText(CFishAI::ReadBehaviourFile(ar));
        // Comparing bytes and not tables matters here: == would accept a lost sign on zero and
        // would reject a NaN that was kept exactly.
        const auto rebuilt = Bytes(BehaviourFromText(text));
        EXPECT_EQ(rebuilt, original) << text;
        // And the text of the rebuilt file is the same text.
        platform::Archive again(rebuilt.data(), rebuilt.size());
        EXPECT_EQ(BehaviourToText(CFishAI::ReadBehaviourFile(again)), text);
    }
}

TEST(FishAIText, AHandWrittenDescriptionBuildsTheTable) {
    // The first type reacts to croaking before that type is declared, so names can be resolved
    // only once all types are known. Names match without regard to case, and @0 refers to a type
    // by its number.
    const char* text = R"(# a location
behaviour b
type "Calico Bass"      # comments may follow anything
    school 6
    weight 1 8
    speed 2.5
    react croaking -5 2 50 1
    react "calico bass" 0.5 0 6 2
type croaking
    extra 0.25
type "dead fish"
    react @0 -1 0 100 0
point Croaking 10 -43 20
point "dead fish" 1 2 3 4.5
)";
    const auto f = BehaviourFromText(text);
    ASSERT_TRUE(f.bPoints);
    ASSERT_EQ(f.types.size(), 3u);
    const auto& bass = f.types[0].type;
    EXPECT_EQ(bass.name, "Calico Bass");
    EXPECT_EQ(bass.schoolSize, 6);
    EXPECT_EQ(bass.minWeight, 1);
    EXPECT_EQ(bass.maxWeight, 8);
    EXPECT_EQ(bass.speed, 2.5f);
    ASSERT_EQ(bass.attractions.size(), 3u);
    EXPECT_EQ(bass.attractions[1].strength, -5);
    EXPECT_EQ(bass.attractions[1].falloff, 1);
    // This comes from the second react line: the slot is chosen by the type named, not by the
    // order of the lines.
    EXPECT_EQ(bass.attractions[0].falloff, 2);
    EXPECT_EQ(bass.attractions[2].strength, 0) << "left out: no reaction";
    EXPECT_EQ(f.types[1].type.extra, 0.25f);
    // A property left out is 0, including the school size, unlike the 1 that Table sets.
    EXPECT_EQ(f.types[1].type.schoolSize, 0);
    EXPECT_EQ(f.types[2].type.attractions[0].maxDistance, 100);
    ASSERT_EQ(f.points.size(), 2u);
    EXPECT_EQ(f.points[0].type, 1);
    // The fourth number of a point is optional and counts as 0 when missing.
    EXPECT_EQ(f.points[0].extra, 0);
    EXPECT_EQ(f.points[1].type, 2);
    EXPECT_EQ(f.points[1].extra, 4.5f);
}

TEST(FishAIText, FaultsNameTheirLine) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"", "empty"},
        {"type a\n", "line 1"},
        {"behaviour C\n", "line 1"},
        {"behaviour B\nschool 3\n", "line 2"},
        {"behaviour B\ntype a\n  swim 3\n", "line 3"},
        {"behaviour B\ntype a\n  school three\n", "line 3"},
        {"behaviour B\ntype a\n  school 99999999999\n", "line 3"},
        {"behaviour B\ntype a\n  speed 1.5x\n", "line 3"},
        {"behaviour B\ntype a\n  weight 1\n", "line 3"},
        {"behaviour B\ntype a\n  school 1\n  school 2\n", "line 4"},
        {"behaviour B\ntype a\n  react b 1 0 5 0\n", "line 3"},
        {"behaviour B\ntype a\n  react a 1 0 5 0\n  react A 1 0 5 0\n", "line 4"},
        {"behaviour B\ntype a\ntype a\ntype b\n  react a 1 0 5 0\n", "line 5"},
        {"behaviour B\ntype a\n  react @1 1 0 5 0\n", "line 3"},
        {"behaviour A\ntype a\npoint a 1 2 3\n", "line 3"},
        {"behaviour B\ntype \"a\n", "line 2"},
        {"behaviour B\ntype \"a\\q\"\n", "line 2"},
        {"behaviour B\ntype a\n  words 0x100000000 0\n", "line 3"},
    };
    for (const Case& c : cases) {
        try {
            BehaviourFromText(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what() << "\nfor: " << c.text;
        }
    }
}

TEST(FishAIText, TheToolRoundTripsAFileExactly) {
    const std::string tool = std::string(MF_BINARY_DIR) + "/tools/mffishai";
    // The tool is a separate program, so a build without it skips this test instead of failing.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "mffishai is not built";
    testutil::TempDir dir;
    const auto original = Bytes(Odd(true));
    // Built from iterators, so zero bytes in the file do not end the string early.
    dir.write("in.ai", std::string(original.begin(), original.end()));
    const std::string q = "'";
    // Runs the tool through the shell and returns the status, where 0 means success. The single
    // quotes keep a path with spaces in one piece.
    auto run = [&](const std::string& args) { return std::system((q + tool + q + " " + args).c_str()); };
    ASSERT_EQ(run("print " + q + dir.file("in.ai") + q + " " + q + dir.file("in.txt") + q), 0);
    ASSERT_EQ(run("build " + q + dir.file("in.txt") + q + " " + q + dir.file("out.ai") + q), 0);
    EXPECT_EQ(testutil::readFile(dir.file("out.ai")), testutil::readFile(dir.file("in.ai")));

    // A damaged file or a faulty text is an error, and a failed build writes nothing.
    dir.write("bad.ai", "not a behaviour file");
    // The error text is expected here, so it is kept out of the test output.
    EXPECT_NE(run("print " + q + dir.file("bad.ai") + q + " " + q + dir.file("bad.txt") + q + " 2>/dev/null"), 0);
    dir.write("bad.txt", "behaviour B\ntype a\n  react nobody 1 0 5 0\n");
    EXPECT_NE(run("build " + q + dir.file("bad.txt") + q + " " + q + dir.file("bad2.ai") + q + " 2>/dev/null"), 0);
    // The build stops at the unknown name before any output file exists.
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad2.ai")));
}
