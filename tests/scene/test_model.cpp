/*
 * Checks models from their file bytes to the vertices and draw calls made of them. Tests of the
 * format alone turn ModelData into bytes, cut or alter those bytes, and read them back. Tests that
 * load textures or draw set up a Scene first and then build models from the same kind of data. A
 * change such as a new scale leaves a model dirty until Prepare, so the tests call that before
 * they look at the vertex buffer or draw. Models created directly are reference counted and end
 * with Release.
 */
#include "golden/GoldenImage.h"
#include "scene/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace scenetest;

namespace {

// Four animation frames of a one-triangle mesh: frame k has every vertex at x = 10 k.
ModelData AnimatedData() {
    ModelData d;
    d.textureNames = {"rgbFFFFFF"};
    d.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // One texture coordinate is enough because the face leaves its three texCoord indices at 0.
    d.texCoords = {{0, 0}};
    CModel::modelFace f;
    f.vertex[0] = 0, f.vertex[1] = 1, f.vertex[2] = 2;
    d.faces = {f};
    d.hasAnimation = true;
    d.verticesPerFrame = 3;
    // Frames lie one after another in frameVertices, so vertex v of frame k is at 3 * k + v; index
    // 5, for example, is vertex 2 of frame 1.
    for (int k = 0; k < 4; ++k) {
        d.frameNames.push_back("frame" + std::to_string(k));
        for (int v = 0; v < 3; ++v) d.frameVertices.push_back({10.0f * k, static_cast<float>(v), 0});
    }
    return d;
}

// The drawn x of vertex 0 (offset and scale included), after preparing.
float DrawnX(CModel* m) {
    // Prepare comes first so that the latest animation time is blended in. Taking the offset off
    // again leaves the blended x, so the tests can state results straight from the frame positions
    // 0, 10, 20 and 30.
    m->Prepare();
    std::vector<D3DVECTOR> v;
    m->GetVertices(0, 1, v);
    return v.at(0).x - m->GetOffset().x;
}

bool SameData(const ModelData& a, const ModelData& b) {
    auto vecEq = [](const std::vector<D3DVECTOR>& x, const std::vector<D3DVECTOR>& y) {
        // The sizes must agree before the loop, which uses one index for both lists.
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i]) return false;
        return true;
    };
    if (a.textureNames != b.textureNames || !vecEq(a.vertices, b.vertices) || a.texCoords.size() != b.texCoords.size() ||
        a.faces.size() != b.faces.size() || a.hasAnimation != b.hasAnimation || a.frameNames != b.frameNames ||
        !vecEq(a.frameVertices, b.frameVertices))
        return false;
    // The face counts are known to be equal here. Comparing raw bytes relies on modelFace having
    // no padding, whose content could differ between equal faces.
    for (size_t i = 0; i < a.faces.size(); ++i)
        if (std::memcmp(&a.faces[i], &b.faces[i], sizeof(CModel::modelFace)) != 0) return false;
    return true;
}

} // namespace

TEST(ModelFile, WriteThenReadGivesTheSameModel) {
    for (const ModelData& d : {AnimatedData(), BoxData(1, 2, 3, {"a.bmp", "b", "c", "d", "e", "f"}, true)}) {
        std::vector<uint8_t> bytes = WriteModelFile(d);
        ModelData back;
        ASSERT_EQ(ReadModelFile(bytes.data(), bytes.size(), back), ModelReadResult::Ok);
        EXPECT_TRUE(SameData(d, back));
    }
    // The byte layout: tag, then T = 1 and the name "rgbFFFFFF" as length and bytes.
    std::vector<uint8_t> bytes = WriteModelFile(AnimatedData());
    // Numbers are stored with the low byte first, so a small one can be read from a single byte:
    // the count at 16, the name length at 20, and the nine characters from 24 up to 33.
    EXPECT_EQ(bytes[0], 0xa0);
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[20], 9);
    EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 33), "rgbFFFFFF");
    // 16 + 4 + 13 + 4 + 36 + 4 + 8 + 4 + 28 + 16 + 8 + 4 * (4 + 6 + 36)
    EXPECT_EQ(bytes.size(), 141u + 4 * 46u);
}

TEST(ModelFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = WriteModelFile(AnimatedData());
    // Taken off the end are the animation tag (16), the two frame counts (8) and four frames of 46
    // bytes, which leaves 325 - 208 = 117 bytes of mesh.
    const size_t meshEnd = good.size() - (16 + 8 + 4 * 46);
    // Every cut: within the mesh it is damage; right after the faces it is a mesh without
    // frames; within the frames it is damage again.
    for (size_t n = 0; n < good.size(); ++n) {
        ModelData d;
        ModelReadResult r = ReadModelFile(good.data(), n, d);
        // A tag cut short cannot announce frames, so up to 15 bytes of it still read as a static
        // mesh. From meshEnd + 16 on the tag is complete, and the counts and frames it promises
        // must follow in full.
        if (n == meshEnd || (n > meshEnd && n < meshEnd + 16))
            EXPECT_EQ(r, ModelReadResult::Ok) << n;
        else
            EXPECT_EQ(r, ModelReadResult::Damaged) << n;
    }
    // The writer stores indices without checking them, so a bad face can be set in ModelData and
    // still be turned into bytes.
    auto withFace = [](int corner, int value, bool texCoord) {
        ModelData d = AnimatedData();
        (texCoord ? d.faces[0].texCoord : d.faces[0].vertex)[corner] = value;
        return WriteModelFile(d);
    };
    // The mesh has three vertices and one texture coordinate, so vertex 3 and texture coordinate 1
    // are the first indices past the end; the other two cases are negative.
    for (auto bytes : {withFace(0, 3, false), withFace(2, -1, false), withFace(1, 1, true), withFace(0, -5, true)}) {
        ModelData d;
        EXPECT_EQ(ReadModelFile(bytes.data(), bytes.size(), d), ModelReadResult::Damaged);
    }
    // Frames with fewer vertices than the mesh; a negative texture index; a huge count.
    ModelData fewer = AnimatedData();
    // Eight positions are four frames of two, so the file agrees with its own counts and the only
    // thing wrong is that the mesh has three vertices.
    fewer.verticesPerFrame = 2;
    fewer.frameVertices.resize(8);
    ModelData negative = AnimatedData();
    negative.faces[0].texture = -1;
    for (const ModelData& m : {fewer, negative}) {
        std::vector<uint8_t> bytes = WriteModelFile(m);
        ModelData d;
        EXPECT_EQ(ReadModelFile(bytes.data(), bytes.size(), d), ModelReadResult::Damaged);
    }
    // Positions no game file has: not a number, or beyond a million units, in the mesh or a frame.
    for (float bad : {std::nanf(""), INFINITY, -2e6f, 3.4e38f})
        for (bool inFrame : {false, true}) {
            // One bad coordinate is enough, and it sits neither in the first vertex nor always in
            // x, so a check of only the first position would miss it.
            ModelData m = AnimatedData();
            (inFrame ? m.frameVertices[5].z : m.vertices[1].x) = bad;
            std::vector<uint8_t> bytes = WriteModelFile(m);
            ModelData d;
            EXPECT_EQ(ReadModelFile(bytes.data(), bytes.size(), d), ModelReadResult::Damaged) << bad << " " << inFrame;
        }
    // The limit itself is allowed: exactly a million units, here on the negative side, still
    // loads.
    ModelData edge = AnimatedData();
    edge.vertices[0].y = -1e6f;
    std::vector<uint8_t> edgeBytes = WriteModelFile(edge);
    ModelData edgeRead;
    EXPECT_EQ(ReadModelFile(edgeBytes.data(), edgeBytes.size(), edgeRead), ModelReadResult::Ok);
    std::vector<uint8_t> huge = good;
    // The texture count becomes 0x7FFFFFFF, far more names than the remaining bytes could hold.
    huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;
    ModelData d;
    EXPECT_EQ(ReadModelFile(huge.data(), huge.size(), d), ModelReadResult::Damaged);
    // Frame counts whose byte total wraps past 64 bits: 2^30 frames of 1431655765 vertices are
    // exactly 2^64 bytes.
    std::vector<uint8_t> wraps(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(meshEnd) + 16);
    // Each frame takes 4 bytes for its name length and 12 for each vertex: 4 + 12 * 1431655765 =
    // 2^34. Times 2^30 frames this is 2^64, which is 0 in 64-bit arithmetic, so a size check that
    // simply multiplies would let the file through.
    for (uint32_t v : {0x40000000u, 1431655765u})
        for (int i = 0; i < 4; ++i) wraps.push_back(static_cast<uint8_t>(v >> (8 * i)));
    EXPECT_EQ(ReadModelFile(wraps.data(), wraps.size(), d), ModelReadResult::Damaged);

    // A wrong mesh tag is not damage but an empty model; a wrong animation tag a static one.
    std::vector<uint8_t> noMesh = good;
    noMesh[3] ^= 1;
    EXPECT_EQ(ReadModelFile(noMesh.data(), noMesh.size(), d), ModelReadResult::NotAMesh);
    std::vector<uint8_t> noAnim = good;
    // The counts and frames after the altered tag are still there, but they are ignored and do not
    // make the file damaged.
    noAnim[meshEnd] ^= 1;
    ASSERT_EQ(ReadModelFile(noAnim.data(), noAnim.size(), d), ModelReadResult::Ok);
    EXPECT_FALSE(d.hasAnimation);
    EXPECT_EQ(d.faces.size(), 1u);
}

TEST(ModelFile, LoadingThroughTheEngine) {
    Scene s;
    testutil::TempDir dir;
    // The engine gets bare names such as "fish" and finds fish.model through the working
    // directory. Declared after dir, cwd is destroyed before it.
    testutil::ScopedCwd cwd(dir.path());
    WriteModel(dir.file("fish.model"), AnimatedData());
    ModelData empty = AnimatedData();
    empty.frameNames.clear();
    empty.frameVertices.clear();
    WriteModel(dir.file("still.model"), empty); // N = 0 frames
    std::vector<uint8_t> broken = WriteModelFile(AnimatedData());
    // Five bytes short, the file breaks off inside the last vertex of the last frame, so
    // everything before it reads well.
    broken.resize(broken.size() - 5);
    std::ofstream(dir.file("broken.model"), std::ios::binary).write(reinterpret_cast<const char*>(broken.data()), broken.size());
    ModelData missingTexture = AnimatedData();
    missingTexture.textureNames = {"missing"};
    WriteModel(dir.file("notex.model"), missingTexture);

    CFrame* fish = s.engine->CreateModelFrame("fish");
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->GetModel()->GetFrameCount(), 4);
    EXPECT_EQ(fish->GetModel()->GetFrameNames()[3], "frame3");
    CFrame* still = s.engine->CreateModelFrame("still");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetModel()->GetFrameCount(), 0);
    EXPECT_EQ(still->GetModel()->GetFaceCount(), 1);

    // Counted after the two good loads, so any frame or model left over from a failed load shows
    // up as a difference.
    const size_t frames = CFrame::LiveCount(), models = CModel::LiveCount();
    EXPECT_EQ(s.engine->CreateModelFrame("broken"), nullptr);
    EXPECT_EQ(s.engine->CreateModelFrame("nowhere"), nullptr);
    EXPECT_EQ(s.engine->CreateModelFrame("notex"), nullptr);
    EXPECT_EQ(CFrame::LiveCount(), frames);
    EXPECT_EQ(CModel::LiveCount(), models);
    CFrame f;
    // Loading into an existing frame reports failure with 0 and leaves the frame without a model.
    EXPECT_EQ(s.engine->LoadModel(&f, "broken"), 0);
    EXPECT_FALSE(f.HasModel());
    // The test owns the frames that CreateModelFrame returned and deletes them while the Scene
    // still exists.
    delete fish;
    delete still;
}

TEST(Model, FaceOrderAndTextureRuns) {
    Scene s;
    // One texture: the file order stays. Several: faces grouped by texture.
    ModelData one = BoxData(1, 1, 1, {"rgbFF0000"}, false);
    // Textures alternate 0, 3, 0, 3. Sorting would bring two faces with texture 0 to the front, so
    // a 3 in second place shows that the file order was kept.
    for (size_t i = 0; i < one.faces.size(); ++i) one.faces[i].texture = (i % 2) ? 3 : 0;
    CModel* m1 = ModelFrom(one);
    m1->Prepare();
    std::vector<CModel::modelFace> faces;
    m1->GetModelFaces(0, m1->GetFaceCount(), faces);
    EXPECT_EQ(faces[0].texture, 0);
    EXPECT_EQ(faces[1].texture, 3);

    // Faces on textures 0 and 2 only: two runs and one empty draw for texture 1.
    ModelData two = BoxData(1, 1, 1, {"rgbFF0000", "rgb00FF00", "rgb0000FF"}, false);
    // Of the 12 faces, 0, 3, 6 and 9 get texture 2 and the other eight texture 0, so the file
    // order is not yet grouped.
    for (size_t i = 0; i < two.faces.size(); ++i) two.faces[i].texture = (i % 3 == 0) ? 2 : 0;
    CModel* m2 = ModelFrom(two);
    m2->Prepare();
    m2->GetModelFaces(0, m2->GetFaceCount(), faces);
    for (size_t i = 1; i < faces.size(); ++i) EXPECT_LE(faces[i - 1].texture, faces[i].texture);

    s.dev()->SetCurrentViewport(s.d3d->GetViewport());
    s.dev()->ResetStats();
    s.dev()->BeginScene();
    // The current texture is remembered across models. Forgetting it makes the first texture set
    // count as a change, whatever was drawn before.
    CModel::ResetCurrentTexture();
    m2->Draw(s.dev());
    const platform::RasterStats st = s.dev()->Stats();
    s.dev()->EndScene();
    // There is one draw call for each of the three textures, the empty one included, but only
    // textures 0 and 2 are set.
    EXPECT_EQ(st.drawCalls, 3u);
    EXPECT_EQ(st.trianglesIn, 12u);
    EXPECT_EQ(st.textureChanges, 2u);
    EXPECT_EQ(s.dev()->GetTexture(), m2->GetTexture(2));

    // Consecutive models on the same texture set it once.
    CModel* m3 = ModelFrom(BoxData(2, 2, 2, {"rgbFF0000"}, false));
    m3->Prepare();
    s.dev()->ResetStats();
    s.dev()->BeginScene();
    CModel::ResetCurrentTexture();
    // Both models name the same colour, and the cache gives them the same texture, so the second
    // draw finds it already set.
    m1->Draw(s.dev());
    m3->Draw(s.dev());
    s.dev()->EndScene();
    EXPECT_EQ(s.dev()->Stats().textureChanges, 1u);
    EXPECT_EQ(s.dev()->Stats().drawCalls, 2u);
    m3->Release();
    m1->Release();
    m2->Release();
}

TEST(Model, AnimationBlending) {
    Scene s;
    CModel* m = ModelFrom(AnimatedData());
    // No range: time 3.5 blends frame 3 and frame 0 half and half.
    EXPECT_FLOAT_EQ(m->SetAnimationTime(3.5f), 3.5f);
    EXPECT_NEAR(DrawnX(m), 0.5f * 30 + 0.5f * 0, 1e-4f);
    // Times wrap over the four frames: -0.5 + 4 = 3.5.
    EXPECT_FLOAT_EQ(m->SetAnimationTime(-0.5f), 3.5f);
    EXPECT_FLOAT_EQ(m->SetAnimationTime(1.25f), 1.25f);
    // Three quarters of frame 1 and one quarter of frame 2: 0.75 * 10 + 0.25 * 20 = 12.5.
    EXPECT_NEAR(DrawnX(m), 12.5f, 1e-4f);

    // One target frame: from the range end (0 here) toward frame 2, with the time's fraction.
    m->SetAnimationRange(2, 2);
    // The model keeps its state from step to step, and a new range blends out of the one before
    // it, so the order of these blocks matters.
    m->SetAnimationTime(0.25f);
    EXPECT_NEAR(DrawnX(m), 0.25f * 20, 1e-4f);
    // The whole part of the time is dropped, so 1.75 gives 0.75 of the way to frame 2, which is
    // 15.
    m->SetAnimationTime(1.75f);
    EXPECT_NEAR(DrawnX(m), 0.75f * 20, 1e-4f);

    // Back again: from frame 2 toward the range start, until the time passes 1.0.
    m->SetAnimationRange(0, 3);
    m->SetAnimationTime(0.5f);
    EXPECT_NEAR(DrawnX(m), 0.5f * 20 + 0.5f * 0, 1e-4f);
    // Time 1.5 now lies halfway between frames 1 and 2, at 10 and 20.
    m->SetAnimationTime(1.5f); // the blend back is done: the loop 0..3 again
    EXPECT_NEAR(DrawnX(m), 15.0f, 1e-4f);

    // A range with a start: frames 1..2 loop, 2 closing back onto 1.
    m->SetAnimationRange(1, 2);
    m->SetAnimationTime(1.5f);
    EXPECT_NEAR(DrawnX(m), 0.5f * 20 + 0.5f * 10, 1e-4f);
    // Ranges beyond the frames wrap instead of reading past them.
    m->SetAnimationRange(6, 9);
    // With four frames, 6 wraps to frame 2, where time 0 starts, at x = 20.
    m->SetAnimationTime(0.0f);
    EXPECT_NEAR(DrawnX(m), 20.0f, 1e-4f);
    m->Release();
}

TEST(Model, OffsetsScaleAndBox) {
    Scene s;
    ModelData d = BoxData(1, 2, 3, {"rgbFFFFFF"}, false);
    // In the file x now runs from 9 to 11, yet the box below is centred on 0, because the model
    // shifts its mesh to the middle.
    for (D3DVECTOR& v : d.vertices) v = v + D3DVECTOR{10, 5, 0}; // not centred in the file
    CModel* m = ModelFrom(d);
    D3DVECTOR mn, mx;
    m->GetBoundingBox(mn, mx);
    EXPECT_EQ(mn, (D3DVECTOR{-1, -2, -3}));
    EXPECT_EQ(mx, (D3DVECTOR{1, 2, 3}));
    m->AlignTop(0);
    m->GetBoundingBox(mn, mx);
    EXPECT_FLOAT_EQ(mx.y, 0);
    EXPECT_FLOAT_EQ(mn.y, -4);
    m->AlignBottom(1);
    // Scaling acts on the aligned box, offset included: the bottom goes from 1 to 2 and the right
    // side from 1 to 2.
    m->SetScale(2);
    m->GetBoundingBox(mn, mx);
    EXPECT_FLOAT_EQ(mn.y, 2);
    EXPECT_FLOAT_EQ(mx.x, 2);
    EXPECT_TRUE(m->IsDirty());
    m->Prepare();
    EXPECT_FALSE(m->IsDirty());
    EXPECT_FLOAT_EQ(m->GetVertexBuffer()[0].y, 2); // the lowest corner, scaled
    // Copies outside the model copy nothing.
    std::vector<D3DVECTOR> out{{7, 7, 7}};
    // A refused copy leaves the output vector as it was, in size and content, instead of clearing
    // it.
    m->GetVertices(6, 3, out);
    EXPECT_EQ(out.size(), 1u);
    m->GetVertices(-1, 1, out);
    EXPECT_EQ(out[0], (D3DVECTOR{7, 7, 7}));
    m->Release();
}

TEST(Model, HideTextureAndSubstitution) {
    Scene s;
    // The substitution has to be in place before the model is built, because that is when its
    // textures are loaded. The model still reports the name from its file.
    CModel::SetTextureSubstitution("b.bmp", "rgb00FF00");
    ModelData d = BoxData(1, 1, 1, {"a.bmp", "Icewater.BMP", "b.bmp"}, false);
    // Each of the three textures gets four of the twelve faces, so hiding one leaves eight.
    for (size_t i = 0; i < d.faces.size(); ++i) d.faces[i].texture = static_cast<int32_t>(i % 3);
    CModel* m = ModelFrom(d);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"a.bmp", "Icewater.BMP", "rgb00FF00"}));
    EXPECT_EQ(m->GetTextureNames()[2], "b.bmp");
    m->AlignTop(0);
    m->HideTexture("icewater.bmp");
    EXPECT_EQ(m->GetFaceCount(), 8);
    std::vector<CModel::modelFace> faces;
    m->GetModelFaces(0, m->GetFaceCount(), faces);
    for (const CModel::modelFace& f : faces) EXPECT_NE(f.texture, 1);
    m->HideTexture("nothing.bmp");
    EXPECT_EQ(m->GetFaceCount(), 8);
    m->Prepare();
    // The buffer follows the faces that are left, corner by corner.
    m->GetModelFaces(0, m->GetFaceCount(), faces);
    std::vector<D3DVECTOR> drawn;
    m->GetDrawnVertices(drawn);
    // Eight faces with three corners each need 24 entries; the buffer may hold more.
    ASSERT_GE(m->GetVertexBuffer().size(), 24u);
    for (size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            // The buffer has no index list: corner k of face f is entry 3 * f + k, with shared
            // vertices repeated.
            const D3DLVERTEX& v = m->GetVertexBuffer()[3 * f + static_cast<size_t>(k)];
            EXPECT_EQ((D3DVECTOR{v.x, v.y, v.z}), drawn.at(static_cast<size_t>(faces[f].vertex[k]))) << f;
        }
    m->Release();
}

TEST(Model, DynamicMeshesAreValidated) {
    Scene s;
    auto* m = new CModelDynamic;
    EXPECT_TRUE(m->IsTranslucent());
    std::vector<CModel::textureCoords> tc{{0, 0}, {1, 0}, {1, 1}};
    std::vector<D3DVECTOR> v{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    CModel::modelFace f;
    f.vertex[0] = f.texCoord[0] = 0, f.vertex[1] = f.texCoord[1] = 1, f.vertex[2] = f.texCoord[2] = 2;
    EXPECT_NE(m->SetMesh({"rgbFFFFFF"}, tc, v, {f}), 0);
    m->Prepare();
    // The top byte is the alpha, 0x99 = 153 of 255 or 60 percent, which makes the mesh
    // translucent.
    EXPECT_EQ(m->GetVertexBuffer()[0].color, 0x99FFFFFFu);
    CModel::modelFace bad = f;
    bad.texture = 1;
    EXPECT_EQ(m->SetMesh({"rgbFFFFFF"}, tc, v, {bad}), 0);
    // A refused mesh also removes the valid one set before it, so no old faces are left to draw.
    EXPECT_EQ(m->GetFaceCount(), 0);
    bad = f;
    bad.vertex[2] = 3;
    EXPECT_EQ(m->SetMesh({"rgbFFFFFF"}, tc, v, {bad}), 0);
    bad = f;
    // As with the vertices, three texture coordinates make 3 the first index out of range.
    bad.texCoord[1] = 3;
    EXPECT_EQ(m->SetMesh({"rgbFFFFFF"}, tc, v, {bad}), 0);
    m->Release();
}

TEST(TextureCache, NamesLoadOnceIgnoringCase) {
    Scene s;
    // The first spelling asked for is the one loaded. Case is ignored but the extension counts, so
    // "Coral" is an entry of its own.
    platform::RasterTexture* a = texturecache::Find("Coral.bmp").texture;
    EXPECT_EQ(texturecache::Find("CORAL.BMP").texture, a);
    EXPECT_NE(texturecache::Find("Coral").texture, nullptr);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Coral.bmp", "Coral"}));
    EXPECT_EQ(texturecache::Count(), 2u);
    // A name without a texture is remembered too, and a model asking for it raises.
    EXPECT_EQ(texturecache::Find("missing").texture, nullptr);
    EXPECT_EQ(texturecache::Find("missing").texture, nullptr);
    // The second request for the missing name is answered from the cache, so it adds only one load
    // to the two before.
    EXPECT_EQ(LoadedNames().size(), 3u);
    auto* m = new CModelDynamic;
    EXPECT_THROW(m->LoadTextures({"Coral.bmp", "missing"}), CAutoRelease<platform::RasterTexture>::error);
    m->Release();
}

// The fuzz target's seed corpus is written by the model writer; with MF_UPDATE_GOLDEN=1 it is
// written again.
TEST(ModelFile, FuzzSeedsAreCurrent) {
    ModelData plain = BoxData(1, 1, 1, {}, false);
    ModelData still = BoxData(2, 1, 3, {"a.bmp"}, false);
    still.hasAnimation = true; // N = 0 frames
    ModelData grid;
    grid.textureNames = {"sand.bmp", "icewater.bmp"};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // Heights come from whole-number arithmetic and run from 0 to 3, so the seed bytes are
            // the same on every run.
            grid.vertices.push_back({i * 2.0f, static_cast<float>((i * 7 + j * 3) % 4), j * 2.0f});
            grid.texCoords.push_back({i * 0.5f, j * 0.5f});
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Vertex k is a corner of the cell, k + 1 its neighbour in the row and k + 5 the one
            // in the next row. For i = 3, j = 2 the triangles are 17, 18, 22 and 18, 23, 22.
            // Stopping at 4 keeps k + 6 within the 25 vertices.
            const int k = 5 * i + j;
            CModel::modelFace a, b;
            a.vertex[0] = a.texCoord[0] = k, a.vertex[1] = a.texCoord[1] = k + 1, a.vertex[2] = a.texCoord[2] = k + 5;
            b.vertex[0] = b.texCoord[0] = k + 1, b.vertex[1] = b.texCoord[1] = k + 6, b.vertex[2] = b.texCoord[2] = k + 5;
            a.texture = b.texture = (i == 3) ? 1 : 0;
            grid.faces.push_back(a);
            grid.faces.push_back(b);
        }
    const std::pair<const char*, ModelData> seeds[] = {{"animated.model", AnimatedData()},
                                                       {"box6.model", BoxData(1, 2, 3, {"a", "b", "c", "d", "e", "f"}, true)},
                                                       {"plain.model", plain},
                                                       {"still.model", still},
                                                       {"grid.model", grid}};
    const std::string dir = std::string(MF_SOURCE_DIR) + "/fuzz/corpus/fuzz_model/";
    for (const auto& [name, data] : seeds) {
        const std::vector<uint8_t> bytes = WriteModelFile(data);
        // When an update is asked for, the seeds are only written, not compared.
        if (golden::UpdateRequested()) {
            std::ofstream(dir + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            continue;
        }
        const std::string stored = testutil::readFile(dir + name);
        // A mismatch means that the writer or the data built here has changed since the seeds were
        // stored.
        EXPECT_EQ(stored, std::string(bytes.begin(), bytes.end())) << name;
        ModelData back;
        EXPECT_EQ(ReadModelFile(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), back), ModelReadResult::Ok);
    }
}
