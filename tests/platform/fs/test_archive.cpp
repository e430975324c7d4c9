/*
 * Runs Archive in both directions over a file, a block of memory and a growing byte vector. Values
 * are stored little-endian one after another with nothing between them, so they must be read in
 * the order and sizes they were written. Failures arrive as ArchiveException, which causeOf turns
 * into a cause to compare. A file being written is closed, or its archive destroyed, before the
 * test reads it back.
 */
#include "platform/fs/Archive.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using platform::Archive;
using platform::ArchiveException;

namespace {

// Gives none when fn does not throw. An exception of another type is not caught and fails the
// test.
ArchiveException::Cause causeOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ArchiveException& e) {
        return e.m_cause;
    }
    return ArchiveException::none;
}

} // namespace

TEST(Archive, WritesLittleEndianAndReadsBackAcrossBufferBoundaries) {
    testutil::TempDir dir;
    const std::string path = dir.file("data.bin");
    {
        // A tiny buffer makes every value straddle a refill.
        Archive ar(path, Archive::store, 3);
        ar.WriteInt32(0x01020304);
        ar.WriteFloat(1.0f);
        ar.WriteInt32(-2);
        ar.WriteBytes("fish");
        // The unsigned product wraps at 32 bits and spreads the values over all four bytes, so a
        // byte lost or swapped at a buffer edge shows. The reader computes the same sequence.
        for (int i = 0; i < 3000; ++i) ar.WriteUInt32(static_cast<uint32_t>(i) * 2654435761u);
        ar.WriteUInt8(0xab);
        EXPECT_EQ(ar.GetPosition(), 16u + 3000u * 4u + 1u);
        ar.Close();
    }
    const std::string bytes = testutil::readFile(path);
    ASSERT_EQ(bytes.size(), 12017u);
    // The length is given because the text contains zero bytes, which would otherwise end it
    // early.
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x04\x03\x02\x01\x00\x00\x80\x3f\xfe\xff\xff\xff"
                                               "fish",
                                               16));

    // The buffer size is no part of the format: a file written with 3 reads back with any size
    // tried here.
    for (size_t bufferSize : {size_t(3), Archive::kDefaultBufferSize}) {
        Archive ar(path, Archive::load, bufferSize);
        EXPECT_EQ(ar.BytesLeft(), 12017u);
        EXPECT_EQ(ar.ReadInt32(), 0x01020304);
        EXPECT_EQ(ar.ReadFloat(), 1.0f);
        EXPECT_EQ(ar.ReadInt32(), -2);
        EXPECT_EQ(ar.ReadBytes(4), "fish");
        for (int i = 0; i < 3000; ++i) ASSERT_EQ(ar.ReadUInt32(), static_cast<uint32_t>(i) * 2654435761u);
        EXPECT_EQ(ar.BytesLeft(), 1u);
        EXPECT_EQ(ar.ReadUInt8(), 0xab);
        EXPECT_EQ(ar.BytesLeft(), 0u);
        EXPECT_EQ(causeOf([&] { ar.ReadUInt8(); }), ArchiveException::endOfFile);
    }
}

TEST(Archive, ReadsPastTheEndAreErrorsNotOverruns) {
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    {
        Archive ar(data, 3, "three.bin");
        EXPECT_EQ(ar.BytesLeft(), 3u);
        try {
            ar.ReadInt32();
            ADD_FAILURE() << "read past the end";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.m_cause, ArchiveException::endOfFile);
            EXPECT_EQ(e.m_strFileName, "three.bin");
            EXPECT_NE(std::string(e.what()).find("three.bin"), std::string::npos);
        }
    }
    {
        // A length far beyond the input is refused before anything is allocated for it.
        Archive ar(data, sizeof data);
        EXPECT_EQ(causeOf([&] { ar.ReadBytes(uint64_t(1) << 40); }), ArchiveException::endOfFile);
        // The refused read must not have used up any input, so all six bytes are still there.
        EXPECT_EQ(ar.ReadBytes(6), std::string("\x01\x02\x03\x04\x05\x06", 6));
    }
    {
        Archive ar(nullptr, 0);
        EXPECT_EQ(causeOf([&] { ar.ReadUInt8(); }), ArchiveException::endOfFile);
    }
    testutil::TempDir dir;
    dir.write("short.bin", std::string("\x01\x02", 2));
    Archive ar(dir.file("short.bin"), Archive::load);
    EXPECT_EQ(causeOf([&] { ar.ReadUInt32(); }), ArchiveException::endOfFile);
}

TEST(Archive, WrongDirectionAndMissingFilesRaise) {
    testutil::TempDir dir;
    EXPECT_EQ(causeOf([&] { Archive ar(dir.file("missing.bin"), Archive::load); }), ArchiveException::generic);
    EXPECT_EQ(causeOf([&] { Archive ar(dir.str(), Archive::load); }), ArchiveException::generic); // a folder

    const uint8_t data[4] = {};
    Archive in(data, sizeof data);
    EXPECT_EQ(causeOf([&] { in.WriteInt32(1); }), ArchiveException::readOnly);

    std::vector<uint8_t> sink;
    Archive out(sink);
    out.WriteInt32(7);
    EXPECT_EQ(causeOf([&] { out.ReadInt32(); }), ArchiveException::writeOnly);
    // Bytes reach the vector without a Close, and the refused read left nothing in it.
    EXPECT_EQ(sink, (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST(Archive, DestructorFlushesAFileBeingWritten) {
    testutil::TempDir dir;
    {
        Archive ar(dir.file("f.bin"), Archive::store);
        // There is no Close here; leaving the scope has to write the buffered bytes.
        ar.WriteBytes("abc");
    }
    EXPECT_EQ(testutil::readFile(dir.file("f.bin")), "abc");
}
